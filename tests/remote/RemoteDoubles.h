#pragma once

#include "common/RemoteTargets.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Stand-ins for the main window and the two panels, as the remote server sees them. They share
// one log of calls, so a test can check the order across all three, and the panels store their
// replies in the main window's store as the real ones do.
struct CallLog {
    QStringList calls;
};

class FakeMainWindow : public RemoteMainWindow {
public:
    explicit FakeMainWindow(CallLog &log) : m_log(log) {}

    int tabIndex = 0;
    bool deviceOpen = true;
    RemoteReply stored;
    BandReading band;
    // The band by the confirmed positions, and what a command sent now would meet.
    BandReading confirmedBand;
    ProgramCondition condition = ProgramCondition::Ready;
    std::optional<CalibrationGrid> grid;
    InstrumentIdentity identity;
    // Runs inside ReadBand, before the band is told.
    std::function<void()> whileReadingBand;

    int TabIndex() const override { return tabIndex; }
    void SetTabIndex(int index) override;
    void Action_ChangeMode() override;
    void Action_UpdateUI() override;
    bool IsDeviceOpen() const override { return deviceOpen; }
    void SetRemoteReply(const narrowtext::Text &reply, const narrowtext::Text &errorCode,
                        const narrowtext::Text &errorText) override;
    RemoteReply StoredRemoteReply() const override { return stored; }
    void ReadBand(std::function<void(const BandReading &band)> told) override;
    BandReading ConfirmedBand() const override { return confirmedBand; }
    ProgramCondition Condition() const override { return condition; }
    std::optional<CalibrationGrid> TableGrid() const override { return grid; }
    InstrumentIdentity Identity() const override { return identity; }

private:
    CallLog &m_log;
};

// By default Go stores "SETC OK" or "SETR OK" and Reset "RESET OK"; a test replaces the
// behaviour to make a panel fail, store nothing or throw. Each action is over once `answer`
// lets it be, at once unless a test makes it wait as an instrument would.
class FakeSetPanel : public RemoteSetTarget {
public:
    FakeSetPanel(CallLog &log, FakeMainWindow &mainWindow);

    InputMode mode = InputMode::CwlFwhm;
    QByteArray text1;
    QByteArray text2;
    bool remoteShown = false;
    std::function<void()> onGo;
    std::function<void()> onReset;
    std::function<void(RemoteDone)> answer = [](const RemoteDone &done) { done(); };

    void SetRemoteInputs(InputMode mode, const narrowtext::Text &text1, const narrowtext::Text &text2) override;
    void Action_RemoteControl_Reset(RemoteDone done) override;
    void Action_RemoteControl_Go(RemoteDone done) override;
    void Action_RemoteControl_Enable() override;
    void Action_RemoteControl_Disable() override;
    void Action_RemoteControl_Refuse() override;

private:
    CallLog &m_log;
    FakeMainWindow &m_mainWindow;
};

// By default Scan starts a scan that runs until finishScan() or Stop, storing "SCAN OK", and
// Stop behaves as the real stop: "STOP OK" after a running scan, "STOP FAIL" / "No Scan." without.
class FakeScanPanel : public RemoteScanTarget {
public:
    FakeScanPanel(CallLog &log, FakeMainWindow &mainWindow);

    QList<QByteArray> inputs;
    bool running = false;
    ScanProgress progress;
    bool remoteShown = false;
    std::function<void()> onScan;
    std::function<void()> onReset;
    std::function<void()> onStop;
    std::function<void(RemoteDone)> answer = [](const RemoteDone &done) { done(); };

    // Ends the running scan the way the supervision timer reports a successful one.
    void finishScan();

    void SetScanInputs(const narrowtext::Text &start, const narrowtext::Text &end, const narrowtext::Text &fwhm,
                       const narrowtext::Text &step, const narrowtext::Text &timeDelay) override;
    void Action_RemoteControl_Reset(RemoteDone done) override;
    void Action_RemoteControl_Scan(RemoteDone done) override;
    void Action_RemoteControl_Stop(RemoteDone done) override;
    void Action_RemoteControl_Enable() override;
    void Action_RemoteControl_Disable() override;
    void Action_RemoteControl_Refuse() override;
    bool ScanRunning() const override { return running; }
    ScanProgress Progress() const override { return progress; }

private:
    CallLog &m_log;
    FakeMainWindow &m_mainWindow;
};

// The three stand-ins wired together.
struct RemoteDoubles {
    CallLog log;
    FakeMainWindow mainWindow{log};
    FakeSetPanel setPanel{log, mainWindow};
    FakeScanPanel scanPanel{log, mainWindow};
};
