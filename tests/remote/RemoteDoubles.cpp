/*
 * Plays the main window and the two flows for the remote tests: the commands they receive are
 * written to a shared log, and the flows' replies come from hooks a test can replace. A flow
 * action logs itself, then goes through act(), which runs its hook, hands the end of the action to
 * `answer` and passes on whatever reply was made. finishScan() reports a scan's end on a path of
 * its own, through the sink that RemoteDoubles connects to the reply store.
 */
#include "tests/remote/RemoteDoubles.h"

#include <utility>

void FakeMainWindow::SelectTab(int index)
{
    m_log.calls << QStringLiteral("SelectTab %1").arg(index);
    tabIndex = index;
}

void FakeMainWindow::ReadBand(std::function<void(const BandReading &band)> told)
{
    m_log.calls << QStringLiteral("ReadBand");
    if (whileReadingBand)
        whileReadingBand();
    // The band is read only now, so a change whileReadingBand makes to it reaches the caller.
    told(band);
}

void FakeFlowActions::act(const std::function<void()> &hook, RemoteTold told)
{
    // Drops a reply left from an earlier action, so a hook that makes nothing ends in an empty
    // outcome.
    m_made.reset();
    hook();
    // `answer` may keep this callback and call it later, and makes() still counts until then. The
    // exchange empties m_made as the reply is told.
    answer([this, told = std::move(told)] { told(std::exchange(m_made, std::nullopt)); });
}

FakeSetFlow::FakeSetFlow(CallLog &log) : m_log(log)
{
    // mode is read when Go runs, so the reply follows the last SetRemoteInputs or a test's own
    // setting.
    onGo = [this] { makes({mode == InputMode::CwlFwhm ? "SETC OK" : "SETR OK", {}, {}}); };
    onReset = [this] { makes({"RESET OK", {}, {}}); };
}

void FakeSetFlow::SetRemoteInputs(InputMode newMode, const narrowtext::Text &newText1, const narrowtext::Text &newText2)
{
    m_log.calls << QStringLiteral("set.SetRemoteInputs %1").arg(static_cast<int>(newMode));
    mode = newMode;
    text1 = newText1;
    text2 = newText2;
}

void FakeSetFlow::Action_RemoteControl_Reset(RemoteTold told)
{
    m_log.calls << QStringLiteral("set.Reset");
    act(onReset, std::move(told));
}

void FakeSetFlow::Action_RemoteControl_Go(RemoteTold told)
{
    m_log.calls << QStringLiteral("set.Go");
    act(onGo, std::move(told));
}

void FakeSetFlow::Action_RemoteControl_Enable()
{
    m_log.calls << QStringLiteral("set.Enable");
    remoteShown = true;
}

void FakeSetFlow::Action_RemoteControl_Disable()
{
    m_log.calls << QStringLiteral("set.Disable");
    remoteShown = false;
}

void FakeSetFlow::Action_RemoteControl_Refuse()
{
    m_log.calls << QStringLiteral("set.Refuse");
    remoteShown = false;
}

FakeScanFlow::FakeScanFlow(CallLog &log) : m_log(log)
{
    onScan = [this] {
        running = true;
        makes({"SCAN OK", {}, {}});
    };
    onReset = [this] { makes({"RESET OK", {}, {}}); };
    onStop = [this] {
        if (!running) {
            makes({"STOP FAIL", "NONE", "No Scan."});
            return;
        }
        running = false;
        makes({"STOP OK", {}, {}});
    };
}

void FakeScanFlow::finishScan()
{
    // Cleared before the report, so a receiver that asks Running() finds no scan.
    running = false;
    if (m_endSink)
        m_endSink({"SCAN SUCCESS", "NONE", "Scan successful."});
}

void FakeScanFlow::SetScanInputs(const narrowtext::Text &start, const narrowtext::Text &end,
                                 const narrowtext::Text &fwhm, const narrowtext::Text &step,
                                 const narrowtext::Text &timeDelay)
{
    m_log.calls << QStringLiteral("scan.SetScanInputs");
    inputs = {start, end, fwhm, step, timeDelay};
}

void FakeScanFlow::Action_RemoteControl_Reset(RemoteTold told)
{
    m_log.calls << QStringLiteral("scan.Reset");
    act(onReset, std::move(told));
}

void FakeScanFlow::Action_RemoteControl_Scan(RemoteTold told)
{
    m_log.calls << QStringLiteral("scan.Scan");
    act(onScan, std::move(told));
}

void FakeScanFlow::Action_RemoteControl_Stop(RemoteTold told)
{
    m_log.calls << QStringLiteral("scan.Stop");
    act(onStop, std::move(told));
}

void FakeScanFlow::Action_RemoteControl_Enable()
{
    m_log.calls << QStringLiteral("scan.Enable");
    remoteShown = true;
}

void FakeScanFlow::Action_RemoteControl_Disable()
{
    m_log.calls << QStringLiteral("scan.Disable");
    remoteShown = false;
}

void FakeScanFlow::Action_RemoteControl_Refuse()
{
    m_log.calls << QStringLiteral("scan.Refuse");
    remoteShown = false;
}

RemoteDoubles::RemoteDoubles()
{
    scanFlow.TellEndsTo([this](const RemoteReply &reply) { replies.SetRemoteReply(reply); });
}
