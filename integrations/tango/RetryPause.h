#pragma once

#include <chrono>

namespace zotango {

// The pause before the next connection attempt: short after a session ended, doubling with
// every failed attempt up to a ceiling, so a program that is away for long is not hammered and
// one that comes back is found again within the ceiling.
class RetryPause {
public:
    using Duration = std::chrono::milliseconds;

    RetryPause(Duration first, Duration ceiling);

    // The pause to wait now; the one after it is longer.
    Duration next();
    // A session was established: the next failure starts over from the first pause.
    void reset();

private:
    Duration m_first;
    Duration m_ceiling;
    Duration m_coming;
};

}
