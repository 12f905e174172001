#pragma once

#include "common/BandListEntry.h"
#include "common/CheckResult.h"
#include "common/CodedFailure.h"
#include "common/InputMode.h"
#include "common/MoveResult.h"
#include "common/NarrowText.h"
#include "common/RemoteTargets.h"

#include <QList>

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

// A running timed run: the entry being moved to or held, how many there are, its band, and the
// holds left (the current one's rest and each later dwell with its settle time; a band held until
// the next step is asked for counts nothing).
struct ListProgress {
    bool running = false;
    int entry = 0;
    int entryCount = 0;
    double cwl = 0.0;
    double fwhm = 0.0;
    double secondsLeft = 0.0;
};

using ListStepTold = std::function<void(const ListStepOutcome &outcome)>;

class RemoteListTarget {
public:
    virtual ~RemoteListTarget() = default;

    // A timed run has started and not ended.
    virtual bool ListRunning() const = 0;
    virtual ListProgress RunProgress() const = 0;

    // Refused while a run runs.
    virtual ListEditOutcome ClearList() = 0;
    // The band texts as SETC (CwlFwhm) or SETR (SwLw) take them, the dwell in seconds.
    virtual ListEditOutcome AddListEntry(InputMode mode, const narrowtext::Text &first, const narrowtext::Text &second,
                                         const narrowtext::Text &dwellSeconds) = 0;
    virtual QList<BandListEntry> ListEntries() const = 0;
    virtual std::optional<ListPosition> CurrentListEntry() const = 0;

    // Told once the instrument confirmed the move, or why there was none. During a run it ends
    // the current hold and tells the move to the next entry.
    virtual void StepList(ListStepTold told) = 0;
    // Told at once whether the run started; its end goes to the sink of TellRunEndsTo.
    virtual void RunList(ListStepTold told) = 0;
    virtual void TellRunEndsTo(RemoteEndSink sink) = 0;
    // Told once the run has ended (true) or after its deadline passed without an end (false).
    virtual void StopList(std::function<void(bool ended)> told) = 0;

    virtual int SettleMs() const = 0;
    // Kept for the next runs; a run keeps the settle time it started with.
    virtual CheckResult<int> SetSettle(const narrowtext::Text &milliseconds) = 0;
};
