#pragma once

#include <exception>

// Runs one step of an action the way every action runs: a failure inside ends the step and is
// reported as false, never as an exception that would leave the handler.
template <typename Step>
bool runGuarded(Step &&step) noexcept
{
    try {
        step();
        return true;
    } catch (...) {
        return false;
    }
}
