#pragma once

#include "common/BandValues.h"
#include "common/MoveResult.h"
#include "common/NarrowText.h"

#include <optional>

// One move for the record of every move: what the panel or the scan asked for, the positions
// that went out for it and how it ended. The main window adds the time, the instrument and the
// table.

enum class MoveSource { Operator, Remote };

enum class MoveAction { Set, Reset, ScanStart, ScanStep, ScanEnd };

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
