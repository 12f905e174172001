#pragma once

#include "common/InstrumentHolder.h"
#include "common/MoveRecordEntry.h"
#include "common/MoveResult.h"
#include "common/NarrowText.h"

#include <QRgb>

// What the set and scan flows, their rules, the scan step and the list of bands may ask of the
// main window. The main window is the only implementation in the program; tests implement it in a
// few lines so the flows and rules run without one.
//
// The commands that drive the instrument wait their turn on the serial line and tell their
// outcome through the callback once the instrument answered; the caller continues from there.
// A command that cannot be sent at all is told before the call returns.
class MainServices {
public:
    virtual ~MainServices() = default;

    // Shows the narrow message text in the message bar and draws it at once; no other event
    // runs meanwhile.
    virtual void ShowStatusMessage(const narrowtext::Text &text, QRgb colour) = 0;

    virtual bool IsDeviceOpen() const = 0;
    // Someone (a flow, a scan, a run, the connection steps) holds the instrument.
    virtual bool IsDeviceBusy() const = 0;
    // Takes the open instrument for the holder; false when none is open or someone holds it.
    virtual bool TryBeginDeviceOperation(InstrumentHolder holder = InstrumentHolder::Flow) = 0;
    // Gives back what a flow, a scan or a run took.
    virtual bool EndDeviceOperation() = 0;
    virtual void RefreshDevicePosition(CommandDone done) = 0;
    virtual bool IsRemoteControlActive() const = 0;
    virtual QString ProductLabelText() const = 0;
    virtual void HomeDevice(CommandDone done) = 0;
    virtual void MoveToSetting(double cwl, double fwhm, MoveDone done) = 0;
    virtual void SetBkenMode(bool on, CommandDone done) = 0;
    // How long the filter is left to settle after every confirmed move before the move is
    // answered or held, in milliseconds.
    virtual int SettleMs() const = 0;
    virtual void SetSettleMs(int milliseconds) = 0;
    // Appends the move to the record; a record that cannot be written never fails the caller.
    virtual void RecordMove(const MoveRecordEntry &entry) = 0;

    // The main window's own actions that the panels execute.
    virtual void Action_DeviceClose() = 0;
    virtual void Action_UpdateUI() = 0;
};
