#pragma once

#include <functional>

namespace testsupport {

// Processes events until the condition holds or the deadline passes; returns the condition's last value.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 5000);

// Processes events for the given time, for tests that must show that something does NOT happen.
void processEventsFor(int ms);

}
