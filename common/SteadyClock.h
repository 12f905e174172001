#pragma once

#include <chrono>
#include <cstdint>

// The clock that waits are measured on: one that neither jumps nor is set, as microseconds from
// an arbitrary start. A timer may fire a little before its time (Windows and Wine count timers in
// ticks of their own), so a wait that must not end early asks the timer again when it fires,
// until this clock has passed the wait's end.
namespace steadyclock {

inline std::int64_t nowUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// The interval to ask of a timer for a wait ending at endUs: whole milliseconds rounded up, none
// once the end has passed.
inline int msUntil(std::int64_t endUs)
{
    const std::int64_t leftUs = endUs - nowUs();
    return leftUs <= 0 ? 0 : int((leftUs + 999) / 1000);
}

}
