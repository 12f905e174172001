#pragma once

#include "MainServices.h"
#include "RemoteTargets.h"

#include <QElapsedTimer>

#include <functional>
#include <vector>

namespace scantest {

// The time is in milliseconds since the services object was built, so the pause between two moves
// is the difference of their times.
struct RecordedMove {
    double cwl;
    double fwhm;
    qint64 atMs;
};

struct RecordedMessage {
    narrowtext::Text text;
    QRgb colour;
};

// The main window's services as the panels see them, recording what they are asked and
// answering as the test tells them. Showing a message lets pending events run, as the real
// message bar does.
class RecordingServices : public MainServices {
public:
    RecordingServices();

    bool deviceOpen = true;
    bool remoteActive = false;
    bool refreshSucceeds = true;
    bool homeSucceeds = true;
    // Set and cleared by the begin and end calls; a test may set it beforehand to make the next
    // begin fail.
    bool busy = false;
    bool commandInFlight = false;
    // Called without a check, so a replacement must not be empty. The default accepts each move.
    std::function<bool(double cwl, double fwhm)> moveAnswer = [](double, double) { return true; };
    // May stay empty. It runs after the message is recorded and before pending events do.
    std::function<void(const narrowtext::Text &)> onStatusMessage;

    // The lists grow in call order and are not cleared by the class; moves and BKEN calls are kept
    // even when the answer is false.
    std::vector<RecordedMove> moves;
    std::vector<RecordedMessage> messages;
    std::vector<RemoteReply> replies;
    std::vector<bool> bkenCalls;
    std::vector<MoveRecordEntry> records;
    int homeCount = 0;
    int refreshCount = 0;
    int deviceCloseCount = 0;

    RecordedMessage lastMessage() const;
    RemoteReply lastReply() const;

    void ShowStatusMessage(const narrowtext::Text &text, QRgb colour) override;
    bool IsDeviceOpen() const override;
    bool TryBeginDeviceOperation() override;
    bool EndDeviceOperation() override;
    bool RefreshDevicePosition() override;
    bool IsDeviceCommandInFlight() const override;
    bool IsRemoteControlActive() const override;
    void SetRemoteReply(const narrowtext::Text &reply, const narrowtext::Text &errorCode,
                        const narrowtext::Text &errorText) override;
    QString ProductLabelText() const override;
    bool HomeDevice() override;
    bool MoveToSetting(double cwl, double fwhm) override;
    bool SetBkenMode(bool on) override;
    void RecordMove(const MoveRecordEntry &entry) override;
    void Action_DeviceClose() override;
    void Action_UpdateUI() override;

private:
    // Started in the constructor and not restarted.
    QElapsedTimer m_clock;
};

}
