#pragma once

#include "common/MainServices.h"
#include "common/RemoteTargets.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace testsupport {

// The main window's services as the panels and their rules see them: answers as the test sets
// them, keeps the busy flag the way the main window does, and records every call in order.
// Showing a message lets pending events run, as the real message bar does.
class FakeMainServices : public MainServices {
public:
    struct StatusMessage {
        narrowtext::Text text;
        QRgb colour = 0;
    };
    struct Move {
        double cwl = 0.0;
        double fwhm = 0.0;
        qint64 atMs = 0;
    };

    FakeMainServices();

    bool deviceOpen = true;
    bool remoteActive = false;
    bool refreshSucceeds = true;
    bool homeSucceeds = true;
    bool busy = false;
    bool commandInFlight = false;
    QString productLabel = QStringLiteral("TF-1000 [500.0 - 600.5 nm]");
    // Whether the instrument confirms a move; asked only while it is open.
    std::function<bool(double cwl, double fwhm)> moveAnswer = [](double, double) { return true; };
    // Runs inside ShowStatusMessage, before the events it lets through.
    std::function<void(const narrowtext::Text &)> onStatusMessage;

    QStringList calls;
    QList<StatusMessage> messages;
    QList<RemoteReply> replies;
    QList<Move> moves;
    QList<bool> bkenCalls;
    QList<MoveRecordEntry> records;
    int homeCount = 0;
    int refreshCount = 0;
    int deviceCloseCount = 0;

    StatusMessage lastMessage() const;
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
    QElapsedTimer m_clock;
};

}
