#pragma once

#include "common/BandValues.h"
#include "common/MoveResult.h"
#include "common/NarrowText.h"

#include <cstdint>
#include <optional>

// One move for the record of every move: what the panel or the scan asked for, the positions
// that went out for it and how it ended. The main window adds the time, the instrument and the
// table.

enum class MoveSource { Operator, Remote };

enum class MoveAction { Set, Reset, ScanStart, ScanStep, ScanEnd, ListStep, RunStart, RunStep, RunEnd };

struct MoveRecordEntry {
    MoveSource source = MoveSource::Operator;
    MoveAction action = MoveAction::Set;
    // As the request was read: CWL and FWHM rounded to one decimal, SW and LW to two.
    std::optional<BandValues> band;
    // The positions of the GO line that went to the instrument for this entry; none when no
    // line went out.
    std::optional<MotorPositionTriple> sentPositions;
    // Empty when the instrument confirmed the move; otherwise the error code ("NONE" for a
    // refusal without a numbered code).
    narrowtext::Text errorCode;
    narrowtext::Text message;
    // A step's number in its scan or run, or an entry's number in its list, from 1.
    std::optional<int> index;
    // When the GO line was written, when the instrument's confirmation was judged and when the
    // settle time after it had passed and the move was answered, in microseconds of the wall
    // clock; none where that did not happen.
    std::optional<std::int64_t> sentAtUs;
    std::optional<std::int64_t> confirmedAtUs;
    std::optional<std::int64_t> settledAtUs;
    // The positions the instrument reported with its confirmation; none without one.
    std::optional<MotorPositionTriple> reportedPositions;
    // Not confirmed in time, and the instrument may still confirm it late: the record writes
    // the entry once that wait is over, with the late confirmation if one came.
    bool lateReplyAwaited = false;

    // Takes what went out for the move and when, and when and where it was confirmed and settled.
    void takeMove(const MoveResult &result)
    {
        sentPositions = result.sent;
        sentAtUs = result.sentAtUs;
        confirmedAtUs = result.confirmed ? result.answeredAtUs : std::nullopt;
        settledAtUs = result.confirmed ? result.settledAtUs : std::nullopt;
        reportedPositions = result.confirmed ? result.reached : std::nullopt;
        lateReplyAwaited = result.lateReplyAwaited;
    }

    // The instrument confirmed the move after its time ran out; the outcome stays the failure.
    void takeLateConfirmation(const LateConfirmation &late)
    {
        confirmedAtUs = late.confirmedAtUs;
        reportedPositions = late.reached;
    }

    // A move as the flow making it names it; its outcome is filled in once known.
    static MoveRecordEntry asked(MoveSource source, MoveAction action, std::optional<BandValues> band = std::nullopt)
    {
        MoveRecordEntry entry;
        entry.source = source;
        entry.action = action;
        entry.band = band;
        return entry;
    }
};
