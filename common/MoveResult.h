#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

// Three motor positions, first to third motor, as they travel in a GO line.
using MotorPositionTriple = std::array<std::int32_t, 3>;

// How a move to a band ended: whether the instrument confirmed it, and the positions of the GO
// line that went out for it (none when no line went out: no table, no such cell, no port).
struct MoveResult {
    bool confirmed = false;
    std::optional<MotorPositionTriple> sent;
};

// What a caller of the instrument is told once its command has an outcome.
using CommandDone = std::function<void(bool succeeded)>;
using MoveDone = std::function<void(const MoveResult &result)>;
