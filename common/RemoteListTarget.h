#pragma once

#include "common/BandListEntry.h"
#include "common/CheckResult.h"
#include "common/CodedFailure.h"
#include "common/InputMode.h"
#include "common/MoveRecordEntry.h"
#include "common/MoveResult.h"
#include "common/NarrowText.h"
#include "common/RemoteTargets.h"

#include <QList>
#include <QStringView>

#include <functional>
#include <optional>

// What the remote-control server drives of the list of bands: its entries, one-move steps for a
// camera, and a timed run. As with the panels, the server only hands over the client's texts and
// turns the outcomes into replies; the list checks, moves and records. Entries are numbered from 1.

// How an edit of the list ended: the number the entry has (or would have had) and, when refused,
// the failure.
struct ListEditOutcome {
    bool accepted = false;
    int index = 0;
    CodedFailure failure;
};

// The entry the instrument confirmed last, with the positions it reported.
struct ListPosition {
    int index = 0;
    BandValues band;
    MotorPositionTriple positions{};
};

// How a step, or the start of a run, ended.
struct ListStepOutcome {
    enum class Kind {
        Moved,   // the instrument confirmed the move to `reached`
        Started, // a run started
        End,     // the last entry was passed: nothing moved, the next step begins the list again
        Refused, // `failure` says why; `index` names the entry concerned, 0 when none is
    };
    Kind kind = Kind::Refused;
    int index = 0;
    ListPosition reached;
    CodedFailure failure;
};

using ListStepTold = std::function<void(const ListStepOutcome &outcome)>;

// The list as the operator's window and the remote words both use it; a run's progress, stop and
// end are the sequence's (RemoteSequenceTarget).
class RemoteListTarget {
public:
    virtual ~RemoteListTarget() = default;

    // Refused while a run runs.
    virtual ListEditOutcome clear(MoveSource source) = 0;
    // The band texts as SETC (CwlFwhm) or SETR (SwLw) take them, the dwell in seconds.
    virtual ListEditOutcome add(MoveSource source, InputMode mode, QStringView first, QStringView second,
                                QStringView dwellSeconds) = 0;
    virtual QList<BandListEntry> ListEntries() const = 0;
    virtual std::optional<ListPosition> CurrentListEntry() const = 0;

    // Told once the instrument confirmed the move and it settled, or why there was none. During
    // a run it ends the current hold and tells the move to the next entry.
    virtual void step(MoveSource source, ListStepTold told) = 0;
    // Told at once whether the run started; its end goes to the sequence's end sink.
    virtual void run(MoveSource source, ListStepTold told) = 0;

    // The settle time after every move, for the list window and the remote word alike.
    virtual int SettleMs() const = 0;
    virtual CheckResult<int> setSettle(QStringView milliseconds) = 0;
};
