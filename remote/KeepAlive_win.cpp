#include "remote/KeepAlive.h"

#include <winsock2.h>
#include <mstcpip.h>

namespace remote {

// Windows takes the idle time and the interval in one control call; the number of probes is the
// system's own (ten since Windows Vista), and the tool chain knows no option to change it.
bool enableKeepAlive(qintptr descriptor, const KeepAliveTimings &timings)
{
    tcp_keepalive values{};
    values.onoff = 1;
    values.keepalivetime = ULONG(timings.idleSeconds) * 1000;
    values.keepaliveinterval = ULONG(timings.intervalSeconds) * 1000;
    DWORD returned = 0;
    return ::WSAIoctl(SOCKET(descriptor), SIO_KEEPALIVE_VALS, &values, sizeof values, nullptr, 0, &returned,
                      nullptr, nullptr)
        == 0;
}

}
