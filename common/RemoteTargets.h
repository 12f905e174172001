#pragma once

#include "common/InputMode.h"
#include "common/InstrumentReadings.h"
#include "common/NarrowText.h"
#include "common/ProgramCondition.h"

#include <QString>

#include <functional>
#include <optional>

// What the remote-control server drives: the set and scan flows' remote actions, the tab row and
// what a lab script may read back. The server only hands over the client's texts and executes
// actions; the flows run the same logic as the operator's buttons and tell the reply they made
// once they are over. Values travel as the narrow text the client sent, unparsed.

// A reply: only its text is sent to the client; the code and the text wait for ECODE and ETEXT.
struct RemoteReply {
    narrowtext::Text reply;
    narrowtext::Text errorCode;
    narrowtext::Text errorText;

    friend bool operator==(const RemoteReply &, const RemoteReply &) = default;
};

// The reply a remote action made of its request; none when it ended without making one (the
// instrument was lost, another flow held it, a scan started meanwhile).
using RemoteOutcome = std::optional<RemoteReply>;

// Runs once when a remote action is over.
using RemoteTold = std::function<void(const RemoteOutcome &outcome)>;

// Where a reply made outside any request goes: the end of a scan or of a timed run, whenever
// that happens.
using RemoteEndSink = std::function<void(const RemoteReply &reply)>;

// Who has the instrument: the operator, a remote client (the operator's controls are locked), or
// the operator after taking it back (clients are turned away).
enum class RemoteMode { Operator, Serving, Refusing };

// The main window as the remote server sees it: its tab row and what a lab script may read back.
class RemoteMainWindow {
public:
    virtual ~RemoteMainWindow() = default;

    // Tab 0 shows the set panel, tab 1 the scan panel, tab 2 the help panel.
    virtual int TabIndex() const = 0;
    // Shows the tab's panel as a click on the tab would, whatever holds the instrument.
    virtual void SelectTab(int index) = 0;

    virtual bool IsDeviceOpen() const = 0;

    // Where the filter is, told once known. Asks the instrument for its positions in its turn on
    // the line; while a scan holds the instrument, answers from the positions it confirmed
    // last. An instrument that no longer answers is closed, as the panels' probe does.
    virtual void ReadBand(std::function<void(const BandReading &band)> told) = 0;
    // Where the filter is by the positions the instrument confirmed last; never asks the
    // instrument. Fails while no instrument is connected or its connection steps run.
    virtual BandReading ConfirmedBand() const = 0;
    // What a command sent now would meet, from what the program knows; never asks the instrument.
    virtual ProgramCondition Condition() const = 0;
    // The loaded table's grid; nothing while no table is loaded.
    virtual std::optional<CalibrationGrid> TableGrid() const = 0;
    virtual InstrumentIdentity Identity() const = 0;
    // The run record being written, or the one written last; empty before the first run or scan
    // and when no records are kept.
    virtual QString RunRecordPath() const = 0;
};

// Both flows show who has the instrument.
class RemoteModeTarget {
public:
    virtual ~RemoteModeTarget() = default;

    // Remote mode: the marker reads "Remote" and the operator's controls are locked.
    virtual void Action_RemoteControl_Enable() = 0;
    // Operator control; remote clients are served.
    virtual void Action_RemoteControl_Disable() = 0;
    // Operator control after the operator took the instrument back; clients are turned away
    // and the marker says so.
    virtual void Action_RemoteControl_Refuse() = 0;
};

// The set flow as the remote server sees it.
class RemoteSetTarget : public virtual RemoteModeTarget {
public:
    // In CwlFwhm mode text1 is the CWL and text2 the FWHM, in SwLw mode the two edges.
    virtual void SetRemoteInputs(InputMode mode, const narrowtext::Text &text1, const narrowtext::Text &text2) = 0;
    virtual void Action_RemoteControl_Reset(RemoteTold told) = 0;
    virtual void Action_RemoteControl_Go(RemoteTold told) = 0;
};

// The scan flow as the remote server sees it.
class RemoteScanTarget : public virtual RemoteModeTarget {
public:
    virtual void SetScanInputs(const narrowtext::Text &start, const narrowtext::Text &end,
                               const narrowtext::Text &fwhm, const narrowtext::Text &step,
                               const narrowtext::Text &timeDelay) = 0;
    virtual void Action_RemoteControl_Reset(RemoteTold told) = 0;
    virtual void Action_RemoteControl_Scan(RemoteTold told) = 0;
};

// The scan or the timed run of the list that holds the instrument, as the remote server sees it:
// one engine moves through both.
class RemoteSequenceTarget {
public:
    virtual ~RemoteSequenceTarget() = default;

    // Which runs, a scan or a run, from its start until its end has been reported; none otherwise.
    virtual std::optional<SequenceProgress::Kind> Running() const = 0;
    // How far it has come; not running once its end is being told.
    virtual SequenceProgress Progress() const = 0;
    // Told once the scan or run has ended or the stop deadline passed.
    virtual void Action_RemoteControl_Stop(RemoteTold told) = 0;
    // Where the outcome of each scan and run goes when it ends.
    virtual void TellEndsTo(RemoteEndSink sink) = 0;
};
