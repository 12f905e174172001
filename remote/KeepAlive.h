#pragma once

#include <QtGlobal>

namespace remote {

// How soon a connection whose peer vanished without a word (a pulled cable, a sleeping laptop)
// is reported broken.
struct KeepAliveTimings {
    int idleSeconds;
    int intervalSeconds;
    int probes;
};

// Turns keepalive probes on for a connected socket with these timings, and gives a reply that
// the peer never acknowledges the same time before the connection is reported broken. False
// when the system refused an option.
bool enableKeepAlive(qintptr descriptor, const KeepAliveTimings &timings);

}
