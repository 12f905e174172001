#include "RemoteDoubles.h"

void FakeMainWindow::SetTabIndex(int index)
{
    log_.calls << QStringLiteral("SetTabIndex %1").arg(index);
    tabIndex = index;
}

void FakeMainWindow::Action_ChangeMode()
{
    log_.calls << QStringLiteral("Action_ChangeMode");
}

void FakeMainWindow::Action_UpdateUI()
{
    log_.calls << QStringLiteral("Action_UpdateUI");
}

void FakeMainWindow::SetRemoteReply(const narrowtext::Text &reply, const narrowtext::Text &errorCode,
                                    const narrowtext::Text &errorText)
{
    stored = {reply, errorCode, errorText};
}

BandReading FakeMainWindow::ReadBand()
{
    log_.calls << QStringLiteral("ReadBand");
    if (whileReadingBand)
        whileReadingBand();
    return band;
}

FakeSetPanel::FakeSetPanel(CallLog &log, FakeMainWindow &mainWindow)
    : log_(log)
    , mainWindow_(mainWindow)
{
    onGo = [this] {
        mainWindow_.SetRemoteReply(mode == InputMode::CwlFwhm ? "SETC OK" : "SETR OK", {}, {});
    };
    onReset = [this] { mainWindow_.SetRemoteReply("RESET OK", {}, {}); };
}

void FakeSetPanel::SetRemoteInputs(InputMode newMode, const narrowtext::Text &newText1, const narrowtext::Text &newText2)
{
    log_.calls << QStringLiteral("set.SetRemoteInputs %1").arg(static_cast<int>(newMode));
    mode = newMode;
    text1 = newText1;
    text2 = newText2;
}

void FakeSetPanel::Action_RemoteControl_Reset()
{
    log_.calls << QStringLiteral("set.Reset");
    onReset();
}

void FakeSetPanel::Action_RemoteControl_Go()
{
    log_.calls << QStringLiteral("set.Go");
    onGo();
}

void FakeSetPanel::Action_RemoteControl_Enable()
{
    log_.calls << QStringLiteral("set.Enable");
    remoteShown = true;
}

void FakeSetPanel::Action_RemoteControl_Disable()
{
    log_.calls << QStringLiteral("set.Disable");
    remoteShown = false;
}

void FakeSetPanel::Action_RemoteControl_Refuse()
{
    log_.calls << QStringLiteral("set.Refuse");
    remoteShown = false;
}

FakeScanPanel::FakeScanPanel(CallLog &log, FakeMainWindow &mainWindow)
    : log_(log)
    , mainWindow_(mainWindow)
{
    onScan = [this] {
        running = true;
        mainWindow_.SetRemoteReply("SCAN OK", {}, {});
    };
    onReset = [this] { mainWindow_.SetRemoteReply("RESET OK", {}, {}); };
    onStop = [this] {
        if (!running) {
            mainWindow_.SetRemoteReply("STOP FAIL", "NONE", "No Scan.");
            return;
        }
        running = false;
        mainWindow_.SetRemoteReply("STOP OK", {}, {});
    };
}

void FakeScanPanel::finishScan()
{
    running = false;
    mainWindow_.SetRemoteReply("SCAN SUCCESS", "NONE", "Scan successful.");
}

void FakeScanPanel::SetScanInputs(const narrowtext::Text &start, const narrowtext::Text &end,
                                  const narrowtext::Text &fwhm, const narrowtext::Text &step,
                                  const narrowtext::Text &timeDelay)
{
    log_.calls << QStringLiteral("scan.SetScanInputs");
    inputs = {start, end, fwhm, step, timeDelay};
}

void FakeScanPanel::Action_RemoteControl_Reset()
{
    log_.calls << QStringLiteral("scan.Reset");
    onReset();
}

void FakeScanPanel::Action_RemoteControl_Scan()
{
    log_.calls << QStringLiteral("scan.Scan");
    onScan();
}

void FakeScanPanel::Action_RemoteControl_Stop()
{
    log_.calls << QStringLiteral("scan.Stop");
    onStop();
}

void FakeScanPanel::Action_RemoteControl_Enable()
{
    log_.calls << QStringLiteral("scan.Enable");
    remoteShown = true;
}

void FakeScanPanel::Action_RemoteControl_Disable()
{
    log_.calls << QStringLiteral("scan.Disable");
    remoteShown = false;
}

void FakeScanPanel::Action_RemoteControl_Refuse()
{
    log_.calls << QStringLiteral("scan.Refuse");
    remoteShown = false;
}
