#pragma once

#include "common/BandValues.h"
#include "common/InstrumentReadings.h"
#include "common/MoveRecordEntry.h"

#include <QList>
#include <QtGlobal>

#include <optional>

// A sequence of bands as the engine (scan/SequenceEngine.h) moves through it, and how far one
// has come.
namespace sequence {

// One band of a sequence and how long it is held once reached; none holds it until the next
// step is asked for.
struct Step {
    BandValues band;
    std::optional<qint64> holdMs;
};

// Where a hold is counted from.
enum class HoldFrom {
    // The scan's dwell: from the beginning of the step, its move included, and never ending
    // before the move has settled.
    StepBeginning,
    // The list's dwell: from the instrument's confirmation of the move.
    Confirmation,
};

enum class End { Succeeded, Aborted, Failed };

// The words a face reports its end with: the reply stored for each end and the texts of a
// success and an abort. A failure is the failed step's ERRDV05 for every face; the run's reply
// names the step after a comma.
struct EndWords {
    const char *succeededReply;
    const char *succeededText;
    const char *abortedReply;
    const char *abortedText;
    const char *failedReply;
    bool failedReplyNamesStep;
};

// How the end is reported: by the face's own supervision (the scan's once-a-second look), or
// as soon as the sequence comes to it.
enum class Report { BySupervision, AtOnce };

struct Sequence {
    SequenceProgress::Kind kind = SequenceProgress::Kind::Scan;
    MoveSource source = MoveSource::Operator;
    QList<Step> steps;
    HoldFrom holdFrom = HoldFrom::StepBeginning;
    int settleMs = 0;
    MoveAction stepAction = MoveAction::ScanStep;
    MoveAction endAction = MoveAction::ScanEnd;
    EndWords words{};
    Report report = Report::AtOnce;
};

// How far a sequence of these steps has come: `stepsDone` counts the step being made or held
// (0 before the first), `currentLeftMs` is what is left of that step's hold. The time left holds
// each later step for its whole hold. The result says running; whether it runs is the caller's
// to know.
SequenceProgress progressOf(SequenceProgress::Kind kind, const QList<Step> &steps, int stepsDone,
                            qint64 currentLeftMs);

}
