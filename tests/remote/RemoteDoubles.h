#pragma once

#include "common/RemoteTargets.h"
#include "remote/RemoteCommands.h"
#include "remote/RemoteReplyStore.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Stand-ins for the main window and the two flows, as the remote server sees them. They share
// one log of calls, so a test can check the order across all three. Each flow's action makes
// the reply its test asks for and tells it once `answer` lets the action be over.
struct CallLog {
    QStringList calls;
};

class FakeMainWindow : public RemoteMainWindow {
public:
    explicit FakeMainWindow(CallLog &log) : m_log(log) {}

    int tabIndex = 0;
    bool deviceOpen = true;
    BandReading band;
    // The band by the confirmed positions, and what a command sent now would meet.
    BandReading confirmedBand;
    ProgramCondition condition = ProgramCondition::Ready;
    std::optional<CalibrationGrid> grid;
    InstrumentIdentity identity;
    QString runRecordPath;
    // Runs inside ReadBand, before the band is told.
    std::function<void()> whileReadingBand;

    int TabIndex() const override { return tabIndex; }
    void SelectTab(int index) override;
    bool IsDeviceOpen() const override { return deviceOpen; }
    void ReadBand(std::function<void(const BandReading &band)> told) override;
    BandReading ConfirmedBand() const override { return confirmedBand; }
    ProgramCondition Condition() const override { return condition; }
    std::optional<CalibrationGrid> TableGrid() const override { return grid; }
    InstrumentIdentity Identity() const override { return identity; }
    QString RunRecordPath() const override { return runRecordPath; }

private:
    CallLog &m_log;
};

// What both stand-in flows share: the reply the running action makes, and when it is over.
class FakeFlowActions {
public:
    // Lets an action be over, at once unless a test makes it wait as an instrument would.
    std::function<void(RemoteDone over)> answer = [](const RemoteDone &over) { over(); };

    // The reply the running action tells once it is over; none unless its hook makes one.
    void makes(const RemoteReply &reply) { m_made = reply; }
    void makes(const narrowtext::Text &reply, const narrowtext::Text &errorCode, const narrowtext::Text &errorText)
    {
        m_made = RemoteReply{reply, errorCode, errorText};
    }

protected:
    // Runs the action's hook, then tells what it made once `answer` lets the action be over.
    void act(const std::function<void()> &hook, RemoteTold told);

private:
    RemoteOutcome m_made;
};

// By default Go makes "SETC OK" or "SETR OK" and Reset "RESET OK"; a test replaces the hook to
// make a flow fail, make nothing or throw.
class FakeSetFlow : public RemoteSetTarget, public FakeFlowActions {
public:
    explicit FakeSetFlow(CallLog &log);

    InputMode mode = InputMode::CwlFwhm;
    QByteArray text1;
    QByteArray text2;
    bool remoteShown = false;
    std::function<void()> onGo;
    std::function<void()> onReset;

    void SetRemoteInputs(InputMode mode, const narrowtext::Text &text1, const narrowtext::Text &text2) override;
    void Action_RemoteControl_Reset(RemoteTold told) override;
    void Action_RemoteControl_Go(RemoteTold told) override;
    void Action_RemoteControl_Enable() override;
    void Action_RemoteControl_Disable() override;
    void Action_RemoteControl_Refuse() override;

private:
    CallLog &m_log;
};

// By default Scan starts a scan that runs until finishScan() or Stop, making "SCAN OK". The stand-in
// plays the sequence the scan runs on too: Stop behaves as the real stop, "STOP OK" after a
// running scan, "STOP FAIL" / "No Scan." without.
class FakeScanFlow : public RemoteScanTarget, public RemoteSequenceTarget, public FakeFlowActions {
public:
    explicit FakeScanFlow(CallLog &log);

    QList<QByteArray> inputs;
    bool running = false;
    SequenceProgress progress;
    bool remoteShown = false;
    std::function<void()> onScan;
    std::function<void()> onReset;
    std::function<void()> onStop;

    // Ends the running scan the way the supervision reports a successful one.
    void finishScan();

    void SetScanInputs(const narrowtext::Text &start, const narrowtext::Text &end, const narrowtext::Text &fwhm,
                       const narrowtext::Text &step, const narrowtext::Text &timeDelay) override;
    void Action_RemoteControl_Reset(RemoteTold told) override;
    void Action_RemoteControl_Scan(RemoteTold told) override;
    void Action_RemoteControl_Stop(RemoteTold told) override;
    void TellEndsTo(RemoteEndSink sink) override { m_endSink = std::move(sink); }
    void Action_RemoteControl_Enable() override;
    void Action_RemoteControl_Disable() override;
    void Action_RemoteControl_Refuse() override;
    std::optional<SequenceProgress::Kind> Running() const override
    {
        return running ? std::optional(SequenceProgress::Kind::Scan) : std::nullopt;
    }
    SequenceProgress Progress() const override { return progress; }

private:
    CallLog &m_log;
    RemoteEndSink m_endSink;
};

// The three stand-ins wired together, with a reply store that takes the scans' ends as the
// server's does (a server made over them takes the ends into its own).
struct RemoteDoubles {
    RemoteDoubles();

    CallLog log;
    FakeMainWindow mainWindow{log};
    FakeSetFlow setFlow{log};
    FakeScanFlow scanFlow{log};
    RemoteReplyStore replies;
};
