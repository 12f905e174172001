#pragma once

#include "common/MoveRecordEntry.h"
#include "common/NarrowText.h"

#include <QRgb>

// What the panels, their rules, the scan step and the remote protocol may ask of the main
// window. The main window is the only implementation in the program; tests implement it in a
// few lines so the panels and rules run without one.
class MainServices {
public:
    virtual ~MainServices() = default;

    // Shows the narrow message text in the message bar and lets it be drawn at once.
    virtual void ShowStatusMessage(const narrowtext::Text &text, QRgb colour) = 0;

    virtual bool IsDeviceOpen() const = 0;
    virtual bool TryBeginDeviceOperation() = 0;
    virtual bool EndDeviceOperation() = 0;
    virtual bool RefreshDevicePosition() = 0;
    // A command has been sent and its reply is not in yet: the instrument has not confirmed it.
    virtual bool IsDeviceCommandInFlight() const = 0;
    virtual bool IsRemoteControlActive() const = 0;
    virtual void SetRemoteReply(const narrowtext::Text &reply, const narrowtext::Text &errorCode,
                                const narrowtext::Text &errorText) = 0;
    virtual QString ProductLabelText() const = 0;
    virtual bool HomeDevice() = 0;
    virtual bool MoveToSetting(double cwl, double fwhm) = 0;
    virtual bool SetBkenMode(bool on) = 0;
    // Appends the move to the record; a record that cannot be written never fails the caller.
    virtual void RecordMove(const MoveRecordEntry &entry) = 0;

    // The main window's own actions that the panels execute.
    virtual void Action_DeviceClose() = 0;
    virtual void Action_UpdateUI() = 0;
};
