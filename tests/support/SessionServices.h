/*
 * Lets flows run against an InstrumentSession without a main window. Device commands, busy state
 * and settle time pass straight to the session, which calls the completion callbacks itself, so
 * timing and results are the session's own. Status messages and move records stay here in plain
 * lists for a test to read.
 */
#pragma once

#include "common/MainServices.h"
#include "session/InstrumentSession.h"

#include <QList>

namespace testsupport {

// The main window's services over a real session and no window: the instrument's commands go to
// the session as the main window sends them; the message bar and the record are lists here.
class SessionServices : public MainServices {
public:
    // Only a reference is kept, so the session must outlive this object.
    explicit SessionServices(InstrumentSession &session) : m_session(session) {}

    struct StatusMessage {
        narrowtext::Text text;
        QRgb colour = 0;
    };
    QList<StatusMessage> messages;
    QList<MoveRecordEntry> records;
    // Starts as true, unlike in FakeMainServices; a test that acts as the operator has to clear it
    // first.
    bool remoteActive = true;

    void ShowStatusMessage(const narrowtext::Text &text, QRgb colour) override { messages.append({text, colour}); }
    bool IsDeviceOpen() const override { return m_session.IsDeviceOpen(); }
    bool IsDeviceBusy() const override { return m_session.IsBusy(); }
    bool TryBeginDeviceOperation(InstrumentHolder holder = InstrumentHolder::Flow) override
    {
        return m_session.TryBeginDeviceOperation(holder);
    }
    bool EndDeviceOperation() override { return m_session.EndDeviceOperation(); }
    void RefreshDevicePosition(CommandDone done) override { m_session.RefreshDevicePosition(std::move(done)); }
    bool IsRemoteControlActive() const override { return remoteActive; }
    QString ProductLabelText() const override { return {}; }
    void HomeDevice(CommandDone done) override { m_session.HomeDevice(std::move(done)); }
    void MoveToSetting(double cwl, double fwhm, MoveDone done) override
    {
        m_session.MoveToSetting(cwl, fwhm, std::move(done));
    }
    void SetBkenMode(bool on, CommandDone done) override { m_session.SetBkenMode(on, std::move(done)); }
    int SettleMs() const override { return m_session.SettleMs(); }
    void SetSettleMs(int milliseconds) override { m_session.SetSettleMs(milliseconds); }
    void RecordMove(const MoveRecordEntry &entry) override { records.append(entry); }
    void Action_DeviceClose() override { m_session.Close(); }
    // There is no window to redraw, so the request ends here.
    void Action_UpdateUI() override {}

private:
    InstrumentSession &m_session;
};

}
