#pragma once

#include "common/CodedFailure.h"

// The outcome of testing an operator's or a client's input against the rules: what was read,
// and, when a test failed, the first failing test's coded failure. Every rule set answers in
// this one shape, so the panels report any of them the same way.
template <typename Value>
struct CheckResult {
    bool passed = false;
    Value value{};
    CodedFailure failure;

    static CheckResult pass(const Value &value) { return {true, value, {}}; }
    static CheckResult fail(const CodedFailure &failure, const Value &value = {}) { return {false, value, failure}; }
};
