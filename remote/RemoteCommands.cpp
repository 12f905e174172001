#include "remote/RemoteCommands.h"

#include "remote/QueryReplies.h"
#include "remote/RemoteProtocol.h"

#include <memory>
#include <utility>

namespace remote {

RemoteCommands::RemoteCommands(RemoteMainWindow &mainWindow, RemoteSetTarget &setPanel,
                               RemoteScanTarget &scanPanel)
    : m_mainWindow(mainWindow)
    , m_setPanel(setPanel)
    , m_scanPanel(scanPanel)
{
}

// A command answered at once leaves `done` to be run here; one that waits for the instrument
// takes it along and runs it when it is over.
void RemoteCommands::execute(const QList<QByteArray> &fields, RemoteDone done)
{
    try {
        switch (fields.size()) {
        case kWordFields:
            executeWord(fields.at(0), done);
            break;
        case kBandFields:
            executeBand(fields, done);
            break;
        case kScanFields:
            executeScan(fields, done);
            break;
        default:
            storeUnknownCommand();
            break;
        }
    } catch (...) {
        store(kUnknownError, devicetext::kNoErrorCode, kUnknownErrorText);
    }
    if (done)
        done();
}

void RemoteCommands::executeWord(const QByteArray &command, RemoteDone &done)
{
    if (command == kVer)
        store(kVersionReply);
    else if (command == kReset)
        reset(done);
    else if (command == kStop)
        stop(done);
    else if (command == kState)
        store(m_scanPanel.ScanRunning() ? kStateScanning : kStateIdle);
    else if (command == kEcode)
        storeKeepingError(m_mainWindow.StoredRemoteReply().errorCode);
    else if (command == kEtext)
        storeKeepingError(m_mainWindow.StoredRemoteReply().errorText);
    else if (command == kEclear)
        store(kClearedReply);
    else if (command == kGetBand)
        readBand(done);
    else if (command == kGetProgress)
        storeKeepingError(progressReply(m_scanPanel.Progress()));
    else if (command == kGetGrid)
        readGrid();
    else if (command == kIdentify)
        storeKeepingError(identityReply(m_mainWindow.Identity()));
    else if (command == kGetCondition)
        storeKeepingError(conditionReply(m_mainWindow.Condition()));
    else if (command == kGetConfirmedBand)
        readConfirmedBand();
    else
        storeUnknownCommand();
}

void RemoteCommands::executeBand(const QList<QByteArray> &fields, RemoteDone &done)
{
    const QByteArray &command = fields.at(0);
    const bool cwlFwhm = command == kSetc;
    if (!cwlFwhm && command != kSetr) {
        storeUnknownCommand();
        return;
    }
    const char *failReply = cwlFwhm ? kSetcFail : kSetrFail;
    if (m_scanPanel.ScanRunning()) {
        store(failReply, devicetext::kNoErrorCode, kNowScanningText);
        return;
    }
    selectTab(kSetTab);
    m_setPanel.SetRemoteInputs(cwlFwhm ? InputMode::CwlFwhm : InputMode::SwLw, fields.at(1), fields.at(2));
    runAnswered(failReply, [this](RemoteDone actionDone) { m_setPanel.Action_RemoteControl_Go(std::move(actionDone)); },
                done);
}

void RemoteCommands::executeScan(const QList<QByteArray> &fields, RemoteDone &done)
{
    if (fields.at(0) != kScan) {
        storeUnknownCommand();
        return;
    }
    if (m_scanPanel.ScanRunning()) {
        store(kScanFail, devicetext::kNoErrorCode, kNowScanningText);
        return;
    }
    selectTab(kScanTab);
    m_scanPanel.SetScanInputs(fields.at(1), fields.at(2), fields.at(3), fields.at(4), fields.at(5));
    runAnswered(kScanFail, [this](RemoteDone actionDone) { m_scanPanel.Action_RemoteControl_Scan(std::move(actionDone)); },
                done);
}

void RemoteCommands::reset(RemoteDone &done)
{
    if (m_scanPanel.ScanRunning()) {
        store(devicetext::kResetFailReply, devicetext::kNoErrorCode, kNowScanningText);
        return;
    }
    const auto scanReset = [this](RemoteDone actionDone) { m_scanPanel.Action_RemoteControl_Reset(std::move(actionDone)); };
    const auto setReset = [this](RemoteDone actionDone) { m_setPanel.Action_RemoteControl_Reset(std::move(actionDone)); };
    switch (m_mainWindow.TabIndex()) {
    case kScanTab:
        runAnswered(devicetext::kResetFailReply, scanReset, done);
        break;
    case kSetTab:
        runAnswered(devicetext::kResetFailReply, setReset, done);
        break;
    default:
        selectTab(kSetTab);
        runAnswered(devicetext::kResetFailReply, setReset, done);
        break;
    }
}

void RemoteCommands::stop(RemoteDone &done)
{
    if (!m_scanPanel.ScanRunning()) {
        store(kStopFail, devicetext::kNoErrorCode, kNoScanText);
        return;
    }
    selectTab(kScanTab);
    handOver(done, [this](RemoteDone actionDone) { m_scanPanel.Action_RemoteControl_Stop(std::move(actionDone)); });
}

void RemoteCommands::storeKeepingError(const narrowtext::Text &replyText)
{
    const RemoteReply stored = m_mainWindow.StoredRemoteReply();
    store(replyText, stored.errorCode, stored.errorText);
}

void RemoteCommands::readBand(RemoteDone &done)
{
    handOver(done, [this](RemoteDone readDone) {
        m_mainWindow.ReadBand([this, readDone = std::move(readDone)](const BandReading &band) {
            storeBand(band, bandReply(band));
            readDone();
        });
    });
}

void RemoteCommands::readConfirmedBand()
{
    const BandReading band = m_mainWindow.ConfirmedBand();
    storeBand(band, confirmedBandReply(band));
}

// A query that succeeds keeps the stored code and text, so a script can still read those of
// an earlier failure; one that fails stores its own like any command.
void RemoteCommands::storeBand(const BandReading &band, const narrowtext::Text &replyText)
{
    if (band.kind == BandReading::Kind::Failed)
        store(replyText, band.errorCode, band.errorText);
    else
        storeKeepingError(replyText);
}

void RemoteCommands::readGrid()
{
    if (const std::optional<CalibrationGrid> grid = m_mainWindow.TableGrid())
        storeKeepingError(gridReply(*grid));
    else if (!m_mainWindow.IsDeviceOpen())
        store(kGridFail, devicetext::kNoErrorCode, devicetext::kDeviceNotReady);
    else
        store(kGridFail, kNoTableCode, kNoTableText);
}

void RemoteCommands::selectTab(int index)
{
    m_mainWindow.SetTabIndex(index);
    m_mainWindow.Action_ChangeMode();
    m_mainWindow.Action_UpdateUI();
}

void RemoteCommands::store(const narrowtext::Text &reply, const narrowtext::Text &errorCode,
                           const narrowtext::Text &errorText)
{
    m_mainWindow.SetRemoteReply(reply, errorCode, errorText);
}

void RemoteCommands::storeUnknownCommand()
{
    store(kUnknownCommand, devicetext::kNoErrorCode, kUnknownCommandText);
}

// A panel's remote action stores nothing when the position probe finds the instrument gone
// (the device is closed then), when another operation holds the device, or when a scan started
// meanwhile. A client must still get a line it can act on, so the busy answer is stored first
// (no panel stores that text) and turned into the lost-connection or scanning answer when the
// state after the action shows that was the cause.
void RemoteCommands::runAnswered(const char *failReply, const std::function<void(RemoteDone)> &action,
                                 RemoteDone &done)
{
    const RemoteReply busy{failReply, devicetext::kNoErrorCode, kDeviceBusyText};
    store(busy.reply, busy.errorCode, busy.errorText);
    handOver(done, [this, failReply, busy, &action](RemoteDone actionDone) {
        action([this, failReply, busy, actionDone = std::move(actionDone)] {
            if (m_mainWindow.StoredRemoteReply() == busy) {
                if (!m_mainWindow.IsDeviceOpen())
                    store(failReply, devicetext::kConnectionLostCode, devicetext::kConnectionLostText);
                else if (m_scanPanel.ScanRunning())
                    store(failReply, devicetext::kNoErrorCode, kNowScanningText);
            }
            actionDone();
        });
    });
}

// The request's end goes with the action; an action that throws before it tells gives it back,
// so the request is still answered, with the failure execute() stores.
void RemoteCommands::handOver(RemoteDone &done, const std::function<void(RemoteDone)> &action)
{
    const auto pending = std::make_shared<RemoteDone>(std::exchange(done, nullptr));
    try {
        action([pending] {
            if (*pending)
                std::exchange(*pending, nullptr)();
        });
    } catch (...) {
        done = std::exchange(*pending, nullptr);
        throw;
    }
}

}
