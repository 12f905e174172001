#include "remote/KeepAlive.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace remote {

namespace {

bool setOption(qintptr descriptor, int level, int name, int value)
{
    return ::setsockopt(int(descriptor), level, name, &value, sizeof value) == 0;
}

}

bool enableKeepAlive(qintptr descriptor, const KeepAliveTimings &timings)
{
    bool set = setOption(descriptor, SOL_SOCKET, SO_KEEPALIVE, 1);
    set = setOption(descriptor, IPPROTO_TCP, TCP_KEEPIDLE, timings.idleSeconds) && set;
    set = setOption(descriptor, IPPROTO_TCP, TCP_KEEPINTVL, timings.intervalSeconds) && set;
    set = setOption(descriptor, IPPROTO_TCP, TCP_KEEPCNT, timings.probes) && set;
#ifdef TCP_USER_TIMEOUT
    // Keepalive stays silent while a reply waits for its acknowledgement; without this the
    // retransmissions would hold the slot for a quarter of an hour.
    const int deadlineMs = 1000 * (timings.idleSeconds + timings.intervalSeconds * timings.probes);
    set = setOption(descriptor, IPPROTO_TCP, TCP_USER_TIMEOUT, deadlineMs) && set;
#endif
    return set;
}

}
