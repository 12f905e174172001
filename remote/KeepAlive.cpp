#include "remote/KeepAlive.h"

#ifdef Q_OS_WIN
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

namespace remote {

namespace {

bool setOption(qintptr descriptor, int level, int name, int value)
{
#ifdef Q_OS_WIN
    return ::setsockopt(SOCKET(descriptor), level, name, reinterpret_cast<const char *>(&value), sizeof value) == 0;
#else
    return ::setsockopt(int(descriptor), level, name, &value, sizeof value) == 0;
#endif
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
