#pragma once

#include <chrono>
#include <cstdint>

// The one clock that moves are stamped with: the system clock, as microseconds since
// 1970-01-01 UTC. The simulated instrument traces what it receives on the same clock, so the
// program's stamps and the instrument's can be compared directly.
namespace wallclock {

inline std::int64_t nowUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// A stamp of whole milliseconds since 1970 UTC, as Qt's date and time give it.
inline std::int64_t fromMs(std::int64_t ms)
{
    return ms * 1000;
}

// Whole milliseconds of a stamp, rounded down, as the records write them.
inline std::int64_t toMs(std::int64_t us)
{
    return us >= 0 ? us / 1000 : -((-us + 999) / 1000);
}

}
