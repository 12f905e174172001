/*
 * Stands in for the main window in tests: the code under test calls it through the MainServices
 * interface, and the test reads back what was asked of it. Methods that act log their name in
 * calls, and some also append their arguments to a list of their own. The public flags are read at
 * the moment of the call, so a test may change them between two calls.
 */
#pragma once

#include "MainServices.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The main window as the set rules and panel see it: answers as the test sets them, keeps the
// busy flag the way the main window does, and records every call in order.
class FakeMainServices : public MainServices {
public:
    struct StatusMessage {
        narrowtext::Text text;
        QRgb colour;
    };
    struct RemoteReply {
        narrowtext::Text reply;
        narrowtext::Text errorCode;
        narrowtext::Text errorText;
    };
    struct Move {
        double cwl;
        double fwhm;
    };

    bool deviceOpen = true;
    bool remoteActive = false;
    bool refreshSucceeds = true;
    bool homeSucceeds = true;
    bool moveSucceeds = true;
    bool busy = false;
    QString productLabel = QStringLiteral("VD-100 / SN 0042 / 500.0 - 600.5 nm");

    // Runs inside ShowStatusMessage, where the real message bar lets other events run.
    std::function<void()> whileShowingMessage;

    // Keeps the order across the lists below, which by themselves cannot tell whether a reply came
    // before a message. The const queries add nothing here.
    QStringList calls;
    QList<StatusMessage> messages;
    QList<RemoteReply> replies;
    QList<Move> moves;
    QList<MoveRecordEntry> records;

    void ShowStatusMessage(const narrowtext::Text &text, QRgb colour) override
    {
        calls << QStringLiteral("ShowStatusMessage");
        messages.append({text, colour});
        // The message is stored before the hook runs, so the hook already finds it in messages. A
        // hook that shows a message itself re-enters here and is run again, so it must stop on its
        // own.
        if (whileShowingMessage)
            whileShowingMessage();
    }
    bool IsDeviceOpen() const override { return deviceOpen; }
    bool TryBeginDeviceOperation() override
    {
        calls << QStringLiteral("TryBeginDeviceOperation");
        // The call is logged even when refused: with the device open, two begins in a row give two
        // entries, the first answered true and the second false.
        if (!deviceOpen || busy)
            return false;
        busy = true;
        return true;
    }
    bool EndDeviceOperation() override
    {
        calls << QStringLiteral("EndDeviceOperation");
        if (!deviceOpen || !busy)
            return false;
        busy = false;
        return true;
    }
    bool RefreshDevicePosition() override
    {
        calls << QStringLiteral("RefreshDevicePosition");
        return refreshSucceeds;
    }
    bool IsDeviceCommandInFlight() const override { return false; }
    bool IsRemoteControlActive() const override { return remoteActive; }
    void SetRemoteReply(const narrowtext::Text &reply, const narrowtext::Text &errorCode,
                        const narrowtext::Text &errorText) override
    {
        calls << QStringLiteral("SetRemoteReply");
        replies.append({reply, errorCode, errorText});
    }
    QString ProductLabelText() const override { return productLabel; }
    bool HomeDevice() override
    {
        calls << QStringLiteral("HomeDevice");
        return homeSucceeds;
    }
    bool MoveToSetting(double cwl, double fwhm) override
    {
        calls << QStringLiteral("MoveToSetting");
        // Stored before the answer, so moves also holds a request that moveSucceeds turns down.
        moves.append({cwl, fwhm});
        return moveSucceeds;
    }
    bool SetBkenMode(bool) override
    {
        calls << QStringLiteral("SetBkenMode");
        return true;
    }
    void RecordMove(const MoveRecordEntry &entry) override
    {
        calls << QStringLiteral("RecordMove");
        records.append(entry);
    }
    void Action_DeviceClose() override
    {
        calls << QStringLiteral("Action_DeviceClose");
        deviceOpen = false;
        // Closing drops a running operation too, so an EndDeviceOperation that follows returns
        // false.
        busy = false;
    }
    void Action_UpdateUI() override { calls << QStringLiteral("Action_UpdateUI"); }
};
