#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

// Three motor positions, first to third motor, as they travel in a GO line.
using MotorPositionTriple = std::array<std::int32_t, 3>;

// How a move to a band ended: whether the instrument confirmed it, and the positions of the GO
// line that went out for it (none when no line went out: no table, no such cell, no port).
// When a line went out, also when it was written and when its reply was judged (or its time ran
// out), in microseconds of the wall clock (common/WallClock.h), and with a confirmation the
// positions the instrument reported reaching. A confirmed move is told once the settle time after
// it has passed, with when that was.
struct MoveResult {
    bool confirmed = false;
    // Not confirmed in time, and the instrument may still confirm it: the line is kept for its
    // late reply, whose outcome the instrument session tells when that wait ends.
    bool lateReplyAwaited = false;
    std::optional<MotorPositionTriple> sent;
    std::optional<std::int64_t> sentAtUs;
    std::optional<std::int64_t> answeredAtUs;
    std::optional<MotorPositionTriple> reached;
    std::optional<std::int64_t> settledAtUs;
};

// A move whose time ran out, confirmed by the instrument before its late wait ended: when its
// reply was judged, in microseconds of the wall clock, and the positions it reported.
struct LateConfirmation {
    std::int64_t confirmedAtUs = 0;
    MotorPositionTriple reached{};
};

// What a caller of the instrument is told once its command has an outcome.
using CommandDone = std::function<void(bool succeeded)>;
using MoveDone = std::function<void(const MoveResult &result)>;
