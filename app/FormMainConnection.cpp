// The connection workflow: the search of the serial ports, the identified instrument's
// settling, its information and calibration table, BKEN off and the first home. Each step goes
// on from the instrument's answer or the operator's file choice; the closing window stops it
// between two steps.
#include "app/Unit_FormMain.h"

#include "app/AppTexts.h"
#include "app/CalibrationFileDialog.h"
#include "app/DeviceInformation.h"
#include "app/ExceptionGuard.h"
#include "calibration/CalibrationFile.h"
#include "calibration/CalibrationTexts.h"
#include "common/CodedFailure.h"
#include "common/DeviceMessages.h"
#include "common/PanelFlow.h"
#include "common/StatusColors.h"
#include "scan/SequenceEngine.h"
#include "settings/Unit_setupwaveselector.h"

#include <QLabel>
#include <QTimer>

#include <memory>

namespace {

constexpr int kSearchTimeOutMs = 500;
// The instrument needs a moment after it has been identified before it takes commands.
constexpr int kSettleMs = 5000;

}

void TForm_Main::Timer_AutoOpenTimer()
{
    Timer_AutoOpen->stop();
    if (m_closing) {
        Action_DeviceClose();
        return;
    }
    if (m_session->IsDeviceOpen()) {
        // For a port layer that noticed the loss without reporting it.
        if (m_session->IsLineLost())
            panelflow::closeLostInstrument(*this);
        Timer_AutoOpen->start();
        return;
    }
    Action_DeviceOpen();
}

// An unplugged instrument is told and closed as one that stopped answering once everything that
// used it has failed, whatever holds it, so the search for it starts on the timer's next tick.
void TForm_Main::watchInstrumentLine()
{
    connect(m_session.get(), &InstrumentSession::lineLost, this, [this] {
        if (m_session->IsDeviceOpen())
            panelflow::closeLostInstrument(*this);
    });
    connect(m_session.get(), &InstrumentSession::lateReplyAwaited, this, &TForm_Main::showNotices);
    connect(m_session.get(), &InstrumentSession::lateReplyWaitEnded, this,
            [this](const std::optional<LateConfirmation> &confirmed) {
                releaseHeldRecordRows(confirmed);
                showNotices();
            });
}

void TForm_Main::Action_RefreshPortList()
{
    m_portList.clear();
    for (const QString &name : m_session->AvailablePorts())
        m_portList.add(name);
    m_portNotice = m_session->PortPermissionNotice();
    showNotices();
}

// The late wait is told here rather than in the message bar, which could not hold it beside the
// failure that began it.
void TForm_Main::showNotices()
{
    QStringList notices;
    if (m_session->IsAwaitingLateReply()) {
        const int boundSeconds = (m_session->LateReplyWaitMs() + 999) / 1000;
        notices << QString::fromLatin1(apptext::kAwaitingLateReply).arg(boundSeconds);
    }
    for (const QString &notice : {m_portNotice, m_recordNotice})
        if (!notice.isEmpty())
            notices << notice;
    Label_PortNotice->setText(notices.join(u'\n'));
}

// One attempt at a time; the connection timer waits for its end.
void TForm_Main::Action_DeviceOpen()
{
    if (m_closing || m_session->IsDeviceOpen() || m_connectionAttempt)
        return;
    m_connectionAttempt = true;
    Timer_AutoOpen->stop();
    if (!runGuarded([this] { tryPortAtIndex(); }))
        endAttempt(AttemptEnd::Searching);
}

void TForm_Main::endAttempt(AttemptEnd end)
{
    m_connectionAttempt = false;
    if (end == AttemptEnd::Searching)
        Action_UpdateUI();
    if (m_closing) {
        Action_DeviceClose();
        return;
    }
    Timer_AutoOpen->start();
}

void TForm_Main::tryPortAtIndex()
{
    if (m_portIndex >= m_portList.count()) {
        Action_RefreshPortList();
        m_portIndex = 0;
    }
    if (m_portList.count() == 0) {
        ShowStatusMessage(apptext::kDeviceNotFound, statuscolor::kError);
        endAttempt(AttemptEnd::Searching);
        return;
    }
    ShowStatusMessage(apptext::kSearchingDevice, statuscolor::kProgress);
    const QString portName = m_portList.at(m_portIndex);
    if (!m_session->OpenPort(portName, kSearchTimeOutMs)) {
        tryNextPort();
        return;
    }
    m_session->QueryIdentity([this, portName](bool answered) {
        if (m_closing) {
            endAttempt(AttemptEnd::Stopped);
            return;
        }
        if (answered && m_session->IdentityMatches(m_setup->Info)) {
            connectIdentifiedDevice(portName);
            return;
        }
        m_session->Close();
        tryNextPort();
    });
}

void TForm_Main::tryNextPort()
{
    ++m_portIndex;
    ShowStatusMessage(apptext::kSearchingDevice, statuscolor::kProgress);
    endAttempt(AttemptEnd::Searching);
}

void TForm_Main::connectIdentifiedDevice(const QString &portName)
{
    m_session->AcceptIdentifiedDevice();
    ShowStatusMessage(apptext::kDeviceFound, statuscolor::kProgress);
    QTimer::singleShot(kSettleMs, this, [this, portName] {
        if (m_closing || !m_session->IsDeviceOpen()) {
            endAttempt(AttemptEnd::Stopped);
            return;
        }
        m_session->SetConnectedPort(portName, m_setup->TimeOut);
        m_setup->PortName = portName;
        ShowStatusMessage(apptext::kReadingInformation, statuscolor::kProgress);
        Action_DeviceUpdateInfo([this] { readTableOfConnectedDevice(); });
    });
}

void TForm_Main::readTableOfConnectedDevice()
{
    if (m_closing) {
        endAttempt(AttemptEnd::Stopped);
        return;
    }
    ShowStatusMessage(apptext::kReadingCalibration, statuscolor::kProgress);
    Action_DeviceReadCalDataFromFile([this] {
        SetBkenMode(false, [this](bool) {
            if (m_session->InformationValid() && m_session->CalibrationValid())
                finishConnection([this] { endConnectionSteps(); });
            else
                endConnectionSteps();
        });
    });
}

void TForm_Main::endConnectionSteps()
{
    Action_UpdateUI();
    m_session->EndConnectionSteps();
    endAttempt(AttemptEnd::Stopped);
}

// Only a confirmed home makes the instrument ready; otherwise the operator's Reset can try the
// home again.
void TForm_Main::finishConnection(std::function<void()> then)
{
    HomeDevice([this, then = std::move(then)](bool homed) {
        if (!homed) {
            // The panels' Reset reports the same failure.
            ShowStatusMessage(CodedFailure{devicetext::kResetFailedCode, devicetext::kResetFailedText}.message(),
                              statuscolor::kError);
        } else {
            ShowStatusMessage(apptext::kDeviceReady, statuscolor::kSuccess);
        }
        then();
    });
}

void TForm_Main::Action_DeviceUpdateInfo(std::function<void()> then)
{
    auto reading = std::make_shared<InformationReading>();
    reading->information.identity = m_session->Identity();
    reading->then = std::move(then);
    readInfoSlot(reading, 0);
}

// Each slot is read only when the one before was; the closing window stops the reading between
// two commands. The position is asked for whatever the slots gave.
void TForm_Main::readInfoSlot(const std::shared_ptr<InformationReading> &reading, int slot)
{
    if (m_closing) {
        storeInformation(*reading, false);
        return;
    }
    if (slot == kInformationSlots || !reading->valid) {
        readPositionAfterInformation(reading);
        return;
    }
    m_session->ReadInfoSlot(slot, [this, reading, slot](bool read, const QString &value) {
        QString *fields[kInformationSlots] = {&reading->information.model, &reading->information.serial,
                                              &reading->information.rangeText};
        *fields[slot] = value;
        reading->valid = read;
        readInfoSlot(reading, slot + 1);
    });
}

void TForm_Main::readPositionAfterInformation(const std::shared_ptr<InformationReading> &reading)
{
    if (reading->valid) {
        const deviceinfo::WavelengthRange range = deviceinfo::parseRangeText(reading->information.rangeText);
        reading->information.rangeMinimum = range.minimum;
        reading->information.rangeMaximum = range.maximum;
        reading->valid = range.valid;
    }
    m_session->RefreshDevicePosition([this, reading](bool answered) {
        if (m_closing) {
            storeInformation(*reading, false);
            return;
        }
        storeInformation(*reading, reading->valid && answered);
    });
}

void TForm_Main::storeInformation(InformationReading &reading, bool valid)
{
    m_session->StoreInformation(reading.information, valid);
    if (!m_closing && !m_session->InformationValid())
        ShowStatusMessage(calibration::kDeviceMightBeProblem, statuscolor::kError);
    reading.then();
}

// A scan or a run waiting between its moves ends as failed: its instrument is gone, and the next
// one found must not get its moves.
void TForm_Main::Action_DeviceClose()
{
    runGuarded([this] {
        m_session->Close();
        m_sequence->instrumentLost();
        Action_RefreshPortList();
        m_portIndex = 0;
        Action_UpdateUI();
    });
}

void TForm_Main::Action_DeviceReadCalData()
{
    const calibration::CalibrationReadResult result = m_session->ReadCalibrationFromDevice();
    ShowStatusMessage(result.message, result.colour);
}

// The operator is asked for the delivered file only when no copy is kept yet; the dialog does
// not hold up the program meanwhile.
void TForm_Main::Action_DeviceReadCalDataFromFile(std::function<void()> then)
{
    const calibration::CalibrationInstrument target = m_session->CalibrationTarget(m_programFolder);
    if (!calibration::needsDeliveredFile(target)) {
        loadCalibration(std::nullopt);
        then();
        return;
    }
    m_calibrationFileDialog->choose(calibration::deliveredFileRequest(target),
                                    [this, then = std::move(then)](const std::optional<QString> &chosen) {
                                        loadCalibration(chosen);
                                        then();
                                    });
}

void TForm_Main::loadCalibration(const std::optional<QString> &chosen)
{
    calibration::CalibrationReadResult result;
    const bool completed = runGuarded([&] {
        calibration::ChosenCalibrationFile chooser(chosen);
        result = m_session->LoadCalibration(m_programFolder, chooser);
    });
    if (!completed)
        m_session->ForgetCalibration();
    else if (!result.loaded)
        ShowStatusMessage(result.message, result.colour);
}
