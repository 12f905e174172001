#include "app/Unit_FormMain.h"

#include "app/AppTexts.h"
#include "app/CalibrationFileDialog.h"
#include "app/DeviceInformation.h"
#include "app/EventWait.h"
#include "app/ExceptionGuard.h"
#include "calibration/CalibrationFile.h"
#include "calibration/CalibrationTexts.h"
#include "common/CodedFailure.h"
#include "common/DeviceMessages.h"
#include "common/PanelFlow.h"
#include "common/StatusColors.h"
#include "settings/Unit_setupwaveselector.h"
#include "wavelength/ui/Unit_FormControlView.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTimer>

namespace {

constexpr int kSearchTimeOutMs = 500;
constexpr int kSettleSteps = 50;
constexpr int kWaitStepMs = 100;
constexpr double kViewMarginNm = 10.0;

}

void TForm_Main::Timer_AutoOpenTimer()
{
    Timer_AutoOpen->stop();
    if (m_closing) {
        Action_DeviceClose();
        return;
    }
    if (!m_session->IsDeviceOpen())
        runGuarded([this] { Action_DeviceOpen(); });
    else if (lostWhileIdle())
        panelflow::closeLostInstrument(*this);
    if (m_closing) {
        Action_DeviceClose();
        return;
    }
    Timer_AutoOpen->start();
}

// An instrument unplugged while nothing used it is told and closed as one that stopped answering,
// so the search for it starts again at once instead of when the next command fails.
bool TForm_Main::lostWhileIdle() const
{
    return m_session->IsLineLost() && !m_session->IsBusy() && !m_session->IsCommandInFlight() &&
           !m_session->IsScanRunning();
}

void TForm_Main::Action_RefreshPortList()
{
    m_portList.clear();
    for (const QString &name : m_session->AvailablePorts())
        m_portList.add(name);
    Label_PortNotice->setText(m_session->PortPermissionNotice());
}

void TForm_Main::Action_DeviceOpen()
{
    if (m_closing || m_session->IsDeviceOpen())
        return;
    AttemptEnd end = AttemptEnd::Searching;
    runGuarded([&] { end = tryPortAtIndex(); });
    if (end == AttemptEnd::Searching)
        Action_UpdateUI();
}

TForm_Main::AttemptEnd TForm_Main::tryPortAtIndex()
{
    if (m_portIndex >= m_portList.count()) {
        Action_RefreshPortList();
        m_portIndex = 0;
    }
    if (m_portList.count() == 0) {
        ShowStatusMessage(apptext::kDeviceNotFound, statuscolor::kError);
        return AttemptEnd::Searching;
    }
    ShowStatusMessage(apptext::kSearchingDevice, statuscolor::kProgress);
    // The list may have been rebuilt by a handler that ran while the message was drawn.
    if (m_portIndex < m_portList.count()) {
        const QString portName = m_portList.at(m_portIndex);
        if (m_session->OpenPort(portName, kSearchTimeOutMs)) {
            if (m_closing)
                return AttemptEnd::Stopped;
            if (m_session->QueryIdentity()) {
                QCoreApplication::processEvents();
                if (m_closing)
                    return AttemptEnd::Stopped;
                if (m_session->IdentityMatches(m_setup->Info)) {
                    connectIdentifiedDevice(portName);
                    return AttemptEnd::Stopped;
                }
            }
            m_session->Close();
        }
    }
    ++m_portIndex;
    ShowStatusMessage(apptext::kSearchingDevice, statuscolor::kProgress);
    return AttemptEnd::Searching;
}

void TForm_Main::connectIdentifiedDevice(const QString &portName)
{
    if (m_closing)
        return;
    m_session->AcceptIdentifiedDevice();
    ShowStatusMessage(apptext::kDeviceFound, statuscolor::kProgress);
    // The instrument needs a moment after it has been identified before it takes commands.
    for (int i = 0; i < kSettleSteps; ++i) {
        if (m_closing)
            return;
        waitProcessingEvents(kWaitStepMs);
    }

    m_session->SetConnectedPort(portName, m_setup->TimeOut);
    m_setup->PortName = portName;
    if (m_closing)
        return;
    ShowStatusMessage(apptext::kReadingInformation, statuscolor::kProgress);
    Action_DeviceUpdateInfo();
    if (m_closing)
        return;
    ShowStatusMessage(apptext::kReadingCalibration, statuscolor::kProgress);
    Action_DeviceReadCalDataFromFile();
    SetBkenMode(false);
    if (m_session->InformationValid() && m_session->CalibrationValid())
        finishConnection();
    Action_UpdateUI();
    m_session->EndConnectionSteps();
    Timer_AutoOpen->start();
}

void TForm_Main::finishConnection()
{
    // Only a confirmed home makes the instrument ready; otherwise the operator's Reset can
    // try the home again.
    if (!HomeDevice()) {
        // The panels' Reset reports the same failure.
        ShowStatusMessage(CodedFailure{devicetext::kResetFailedCode, devicetext::kResetFailedText}.message(),
                          statuscolor::kError);
        return;
    }
    const CalibrationTable &table = m_session->Calibration();
    m_controlView->ShowRange(table.CalMinCwl() - kViewMarginNm, table.CalMaxCwl() + kViewMarginNm);
    ShowStatusMessage(apptext::kDeviceReady, statuscolor::kSuccess);
}

void TForm_Main::Action_DeviceUpdateInfo()
{
    InstrumentInformation information;
    bool valid = false;
    bool stopped = false;
    const bool completed = runGuarded([&] { stopped = !readInformation(information, valid); });
    if (stopped) {
        m_session->StoreInformation(information, false);
        return;
    }
    m_session->StoreInformation(information, completed && valid);
    if (!m_session->InformationValid())
        ShowStatusMessage(calibration::kDeviceMightBeProblem, statuscolor::kError);
}

// Each slot is read only when the one before was; the closing window stops the reading between
// two commands.
bool TForm_Main::readInformation(InstrumentInformation &information, bool &valid)
{
    information.identity = m_session->Identity();
    if (m_closing)
        return false;
    valid = m_session->ReadInfoSlot(0, information.model);
    if (valid)
        QCoreApplication::processEvents();
    if (m_closing)
        return false;
    if (valid) {
        valid = m_session->ReadInfoSlot(1, information.serial);
        if (valid)
            QCoreApplication::processEvents();
    }
    if (m_closing)
        return false;
    if (valid)
        valid = m_session->ReadInfoSlot(2, information.rangeText);
    if (valid) {
        const deviceinfo::WavelengthRange range = deviceinfo::parseRangeText(information.rangeText);
        information.rangeMinimum = range.minimum;
        information.rangeMaximum = range.maximum;
        valid = range.valid;
    }
    if (m_closing)
        return false;
    if (m_session->RefreshDevicePosition())
        QCoreApplication::processEvents();
    else
        valid = false;
    return true;
}

void TForm_Main::Action_DeviceClose()
{
    runGuarded([this] {
        m_session->Close();
        Action_RefreshPortList();
        m_portIndex = 0;
        m_controlView->ClearView();
        Action_UpdateUI();
    });
}

void TForm_Main::Action_DeviceReadCalData()
{
    const calibration::CalibrationReadResult result = m_session->ReadCalibrationFromDevice();
    ShowStatusMessage(result.message, result.colour);
}

void TForm_Main::Action_DeviceReadCalDataFromFile()
{
    calibration::CalibrationReadResult result;
    const bool completed = runGuarded([&] {
        CalibrationFileDialog chooser(m_options.calibrationFile, this);
        result = m_session->LoadCalibration(m_programFolder, chooser);
    });
    if (!completed)
        m_session->ForgetCalibration();
    else if (!result.loaded)
        ShowStatusMessage(result.message, result.colour);
}
