#include "Unit_FormMain.h"

#include "AppTexts.h"
#include "CalibrationFile.h"
#include "CalibrationFileDialog.h"
#include "CalibrationTexts.h"
#include "DeviceMessages.h"
#include "DeviceInformation.h"
#include "EventWait.h"
#include "ExceptionGuard.h"
#include "StatusColors.h"
#include "Unit_FormControlView.h"
#include "Unit_devicewaveselector.h"
#include "Unit_setupwaveselector.h"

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
    if (!m_calibrationFlags.deviceOpen)
        runGuarded([this] { Action_DeviceOpen(); });
    if (m_closing) {
        Action_DeviceClose();
        return;
    }
    Timer_AutoOpen->start();
}

void TForm_Main::Action_RefreshPortList()
{
    m_portList.clear();
    for (const QString &name : m_device->Locator().availablePorts())
        m_portList.add(name);
    Label_PortNotice->setText(m_device->Locator().permissionNotice());
}

void TForm_Main::Action_DeviceOpen()
{
    if (m_closing || m_calibrationFlags.deviceOpen)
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
    m_device->SetTimeOut(kSearchTimeOutMs);
    // The list may have been rebuilt by a handler that ran while the message was drawn.
    if (m_portIndex < m_portList.count()) {
        const QString portName = m_portList.at(m_portIndex);
        if (m_device->Open(portName)) {
            if (m_closing)
                return AttemptEnd::Stopped;
            if (runDeviceCommand([](TDevice_VudaDoruzada &device) { return device.QueryDevice(); })) {
                QCoreApplication::processEvents();
                if (m_closing)
                    return AttemptEnd::Stopped;
                if (identityMatches()) {
                    connectIdentifiedDevice(portName);
                    return AttemptEnd::Stopped;
                }
            }
            m_device->Close();
        }
    }
    ++m_portIndex;
    ShowStatusMessage(apptext::kSearchingDevice, statuscolor::kProgress);
    return AttemptEnd::Searching;
}

bool TForm_Main::identityMatches() const
{
    const QString &expected = m_setup->Info;
    return m_device->Identity().left(expected.size()) == expected;
}

void TForm_Main::connectIdentifiedDevice(const QString &portName)
{
    if (m_closing)
        return;
    m_calibrationFlags.deviceOpen = true;
    m_informationValid = false;
    m_calibrationFlags.calibrationValid = false;
    m_busy = true;
    ShowStatusMessage(apptext::kDeviceFound, statuscolor::kProgress);
    // The instrument needs a moment after it has been identified before it takes commands.
    for (int i = 0; i < kSettleSteps; ++i) {
        if (m_closing)
            return;
        waitProcessingEvents(kWaitStepMs);
    }

    m_portName = portName;
    m_setup->PortName = portName;
    m_device->SetTimeOut(m_setup->TimeOut);
    if (m_closing)
        return;
    ShowStatusMessage(apptext::kReadingInformation, statuscolor::kProgress);
    Action_DeviceUpdateInfo();
    if (m_closing)
        return;
    ShowStatusMessage(apptext::kReadingCalibration, statuscolor::kProgress);
    Action_DeviceReadCalDataFromFile();
    SetBkenMode(false);
    if (m_informationValid && m_calibrationFlags.calibrationValid)
        finishConnection();
    Action_UpdateUI();
    m_busy = false;
    Timer_AutoOpen->start();
}

void TForm_Main::finishConnection()
{
    // Only a confirmed home makes the instrument ready; otherwise the operator's Reset can
    // try the home again.
    if (!HomeDevice()) {
        // The panels' Reset reports the same failure.
        ShowStatusMessage(narrowtext::Text(devicetext::kResetFailedCode) + devicetext::kCodeSeparator +
                              devicetext::kResetFailedText,
                          statuscolor::kError);
        return;
    }
    m_controlView->ShowRange(m_calibrationTable->CalMinCwl() - kViewMarginNm,
                             m_calibrationTable->CalMaxCwl() + kViewMarginNm);
    ShowStatusMessage(apptext::kDeviceReady, statuscolor::kSuccess);
}

void TForm_Main::Action_DeviceUpdateInfo()
{
    bool ok = true;
    bool stopped = false;
    const auto readSlot = [this](int slot, QString &field) {
        if (!runDeviceCommand([slot](TDevice_VudaDoruzada &device) { return device.ReadInfo(slot); }))
            return false;
        field = m_device->InfoField(slot);
        return true;
    };
    const bool completed = runGuarded([&] {
        m_identity = m_device->Identity();
        m_model.clear();
        m_serial.clear();
        m_rangeText.clear();
        m_rangeMinimum = -1;
        m_rangeMaximum = -1;

        if ((stopped = m_closing))
            return;
        ok = readSlot(0, m_model);
        if (ok)
            QCoreApplication::processEvents();
        if ((stopped = m_closing))
            return;
        if (ok) {
            ok = readSlot(1, m_serial);
            if (ok)
                QCoreApplication::processEvents();
        }
        if ((stopped = m_closing))
            return;
        if (ok) {
            ok = readSlot(2, m_rangeText);
            if (ok) {
                const deviceinfo::WavelengthRange range = deviceinfo::parseRangeText(m_rangeText);
                m_rangeMinimum = range.minimum;
                m_rangeMaximum = range.maximum;
                ok = range.valid;
            }
        }
        if ((stopped = m_closing))
            return;
        if (runDeviceCommand([](TDevice_VudaDoruzada &device) { return device.ReadPosition(); }))
            QCoreApplication::processEvents();
        else
            ok = false;
    });
    if (stopped)
        return;
    m_informationValid = completed && ok;
    if (!m_informationValid)
        ShowStatusMessage(calibration::kDeviceMightBeProblem, statuscolor::kError);
}

void TForm_Main::Action_DeviceClose()
{
    m_calibrationFlags.deviceOpen = false;
    m_informationValid = false;
    m_calibrationFlags.calibrationValid = false;
    m_busy = false;
    runGuarded([this] {
        m_device->Close();
        Action_RefreshPortList();
        m_portIndex = 0;
        m_controlView->ClearView();
        Action_UpdateUI();
    });
}

void TForm_Main::Action_DeviceReadCalData()
{
    const calibration::CalibrationReadResult result = calibration::readCalibrationFromDevice(m_calibrationFlags);
    ShowStatusMessage(result.message, result.colour);
}

void TForm_Main::Action_DeviceReadCalDataFromFile()
{
    calibration::CalibrationReadResult result;
    const bool completed = runGuarded([&] {
        const calibration::CalibrationInstrument instrument{m_programFolder, m_informationValid, m_model, m_serial};
        CalibrationFileDialog chooser(m_options.calibrationFile, this);
        result = calibration::readCalibrationFile(instrument, chooser, *m_calibrationTable, m_calibrationFlags);
    });
    if (!completed)
        m_calibrationFlags.calibrationValid = false;
    else if (!result.loaded)
        ShowStatusMessage(result.message, result.colour);
}
