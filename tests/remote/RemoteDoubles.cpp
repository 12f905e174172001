#include "tests/remote/RemoteDoubles.h"

#include <utility>

// Updates the index as well, so a later TabIndex sees the newly selected tab.
void FakeMainWindow::SetTabIndex(int index)
{
    m_log.calls << QStringLiteral("SetTabIndex %1").arg(index);
    tabIndex = index;
}

void FakeMainWindow::Action_ChangeMode()
{
    m_log.calls << QStringLiteral("Action_ChangeMode");
}

void FakeMainWindow::Action_UpdateUI()
{
    m_log.calls << QStringLiteral("Action_UpdateUI");
}

// Replaces all three texts together, so empty arguments clear an earlier error. It leaves no log
// entry.
void FakeMainWindow::SetRemoteReply(const narrowtext::Text &reply, const narrowtext::Text &errorCode,
                                    const narrowtext::Text &errorText)
{
    stored = {reply, errorCode, errorText};
}

// The hook runs before `band` is handed over, so it may still change what is told.
void FakeMainWindow::ReadBand(std::function<void(const BandReading &band)> told)
{
    m_log.calls << QStringLiteral("ReadBand");
    if (whileReadingBand)
        whileReadingBand();
    told(band);
}

FakeSetPanel::FakeSetPanel(CallLog &log, FakeMainWindow &mainWindow)
    : m_log(log)
    , m_mainWindow(mainWindow)
{
    // The mode is read when Go runs, so SetRemoteInputs must come first: CwlFwhm gives "SETC OK",
    // otherwise "SETR OK".
    onGo = [this] {
        m_mainWindow.SetRemoteReply(mode == InputMode::CwlFwhm ? "SETC OK" : "SETR OK", {}, {});
    };
    onReset = [this] { m_mainWindow.SetRemoteReply("RESET OK", {}, {}); };
}

void FakeSetPanel::SetRemoteInputs(InputMode newMode, const narrowtext::Text &newText1, const narrowtext::Text &newText2)
{
    m_log.calls << QStringLiteral("set.SetRemoteInputs %1").arg(static_cast<int>(newMode));
    mode = newMode;
    text1 = newText1;
    text2 = newText2;
}

void FakeSetPanel::Action_RemoteControl_Reset(RemoteDone done)
{
    m_log.calls << QStringLiteral("set.Reset");
    // If the behaviour throws, `answer` is skipped and the callback is not called from here.
    onReset();    answer(std::move(done));
}

void FakeSetPanel::Action_RemoteControl_Go(RemoteDone done)
{
    m_log.calls << QStringLiteral("set.Go");
    onGo();    answer(std::move(done));
}

void FakeSetPanel::Action_RemoteControl_Enable()
{
    m_log.calls << QStringLiteral("set.Enable");
    remoteShown = true;
}

void FakeSetPanel::Action_RemoteControl_Disable()
{
    m_log.calls << QStringLiteral("set.Disable");
    remoteShown = false;
}

// Ends in the same state as Disable; the log entry tells them apart.
void FakeSetPanel::Action_RemoteControl_Refuse()
{
    m_log.calls << QStringLiteral("set.Refuse");
    remoteShown = false;
}

FakeScanPanel::FakeScanPanel(CallLog &log, FakeMainWindow &mainWindow)
    : m_log(log)
    , m_mainWindow(mainWindow)
{
    onScan = [this] {
        running = true;
        m_mainWindow.SetRemoteReply("SCAN OK", {}, {});
    };
    onReset = [this] { m_mainWindow.SetRemoteReply("RESET OK", {}, {}); };
    // The flag decides the reply, so a second stop in a row gets "STOP FAIL".
    onStop = [this] {
        if (!running) {
            m_mainWindow.SetRemoteReply("STOP FAIL", "NONE", "No Scan.");
            return;
        }
        running = false;
        m_mainWindow.SetRemoteReply("STOP OK", {}, {});
    };
}

// Does not look at the flag first and logs nothing, so a test can call it at any moment.
void FakeScanPanel::finishScan()
{
    running = false;
    m_mainWindow.SetRemoteReply("SCAN SUCCESS", "NONE", "Scan successful.");
}

void FakeScanPanel::SetScanInputs(const narrowtext::Text &start, const narrowtext::Text &end,
                                  const narrowtext::Text &fwhm, const narrowtext::Text &step,
                                  const narrowtext::Text &timeDelay)
{
    m_log.calls << QStringLiteral("scan.SetScanInputs");
    // Kept in the order of the parameters, as raw text.
    inputs = {start, end, fwhm, step, timeDelay};
}

void FakeScanPanel::Action_RemoteControl_Reset(RemoteDone done)
{
    m_log.calls << QStringLiteral("scan.Reset");
    onReset();    answer(std::move(done));
}

void FakeScanPanel::Action_RemoteControl_Scan(RemoteDone done)
{
    m_log.calls << QStringLiteral("scan.Scan");
    onScan();    answer(std::move(done));
}

void FakeScanPanel::Action_RemoteControl_Stop(RemoteDone done)
{
    m_log.calls << QStringLiteral("scan.Stop");
    onStop();    answer(std::move(done));
}

void FakeScanPanel::Action_RemoteControl_Enable()
{
    m_log.calls << QStringLiteral("scan.Enable");
    remoteShown = true;
}

void FakeScanPanel::Action_RemoteControl_Disable()
{
    m_log.calls << QStringLiteral("scan.Disable");
    remoteShown = false;
}

void FakeScanPanel::Action_RemoteControl_Refuse()
{
    m_log.calls << QStringLiteral("scan.Refuse");
    remoteShown = false;
}
