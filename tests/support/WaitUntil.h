#pragma once

#include <functional>
#include <optional>

namespace testsupport {

// Processes events until the condition holds or the deadline passes; returns the condition's last value.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 5000);

// Processes events for the given time, for tests that must show that something does NOT happen.
void processEventsFor(int ms);

// Starts something that tells its outcome through the callback it is given, and processes
// events until it did; the outcome, or a default value when none came in time.
template <typename Outcome, typename Start>
Outcome outcomeOf(Start start, int timeoutMs = 60000)
{
    std::optional<Outcome> outcome;
    start([&outcome](const Outcome &told) { outcome = told; });
    waitUntil([&] { return outcome.has_value(); }, timeoutMs);
    return outcome.value_or(Outcome{});
}

}
