#pragma once

#include "common/InputMode.h"
#include "common/InstrumentReadings.h"
#include "common/NarrowText.h"
#include "common/ProgramCondition.h"

#include <functional>
#include <optional>

// What the remote-control server drives: the main window's tab row and reply store, and the
// set and scan panels' remote actions. The server only fills inputs and executes actions; the
// panels run their usual logic and store the outcome with SetRemoteReply. Values travel as the
// narrow text the client sent, unparsed. An action tells through its callback when it is over;
// the request it serves is answered then.

// Runs once when a remote action is over, whether it stored a reply or not.
using RemoteDone = std::function<void()>;

// The outcome of the last remote command: only the reply text is sent to the client; the code
// and the text wait for ECODE and ETEXT.
struct RemoteReply {
    narrowtext::Text reply;
    narrowtext::Text errorCode;
    narrowtext::Text errorText;

    friend bool operator==(const RemoteReply &, const RemoteReply &) = default;
};

// The main window as the remote server sees it.
class RemoteMainWindow {
public:
    virtual ~RemoteMainWindow() = default;

    // Tab 0 shows the set panel, tab 1 the scan panel, tab 2 the help panel.
    virtual int TabIndex() const = 0;
    virtual void SetTabIndex(int index) = 0;
    virtual void Action_ChangeMode() = 0;
    virtual void Action_UpdateUI() = 0;

    virtual bool IsDeviceOpen() const = 0;

    // The reply store: set as a whole, read as a whole.
    virtual void SetRemoteReply(const narrowtext::Text &reply, const narrowtext::Text &errorCode,
                                const narrowtext::Text &errorText) = 0;
    virtual RemoteReply StoredRemoteReply() const = 0;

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
};

// The set panel as the remote server sees it.
class RemoteSetTarget {
public:
    virtual ~RemoteSetTarget() = default;

    // In CwlFwhm mode text1 is the CWL and text2 the FWHM, in SwLw mode the two edges.
    virtual void SetRemoteInputs(InputMode mode, const narrowtext::Text &text1, const narrowtext::Text &text2) = 0;
    virtual void Action_RemoteControl_Reset(RemoteDone done) = 0;
    virtual void Action_RemoteControl_Go(RemoteDone done) = 0;
    // Remote mode: the marker reads "Remote" and the operator's controls are locked.
    virtual void Action_RemoteControl_Enable() = 0;
    // Operator control; remote clients are served.
    virtual void Action_RemoteControl_Disable() = 0;
    // Operator control after the operator took the instrument back; clients are turned away
    // and the marker says so.
    virtual void Action_RemoteControl_Refuse() = 0;
};

// The scan panel as the remote server sees it.
class RemoteScanTarget {
public:
    virtual ~RemoteScanTarget() = default;

    virtual void SetScanInputs(const narrowtext::Text &start, const narrowtext::Text &end,
                               const narrowtext::Text &fwhm, const narrowtext::Text &step,
                               const narrowtext::Text &timeDelay) = 0;
    virtual void Action_RemoteControl_Reset(RemoteDone done) = 0;
    virtual void Action_RemoteControl_Scan(RemoteDone done) = 0;
    // Done once the scan has ended or the stop deadline passed.
    virtual void Action_RemoteControl_Stop(RemoteDone done) = 0;
    // Remote mode: the marker reads "Remote" and the operator's controls are locked.
    virtual void Action_RemoteControl_Enable() = 0;
    // Operator control; remote clients are served.
    virtual void Action_RemoteControl_Disable() = 0;
    // Operator control after the operator took the instrument back; clients are turned away
    // and the marker says so.
    virtual void Action_RemoteControl_Refuse() = 0;

    // A scan has been started and its end not yet reported.
    virtual bool ScanRunning() const = 0;
    // How far the running scan has come; not running while ScanRunning() is false.
    virtual ScanProgress Progress() const = 0;
};
