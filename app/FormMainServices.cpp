#include "Unit_FormMain.h"

#include "AppTexts.h"
#include "DeviceInformation.h"
#include "ExceptionGuard.h"
#include "RemoteServer.h"
#include "Unit_devicewaveselector.h"

#include <QCoreApplication>
#include <QLabel>
#include <QScopeGuard>

#include <bit>
#include <cstdint>

namespace {

// Table values and requested values must be the very same double.
bool sameValue(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

}

void TForm_Main::ShowStatusMessage(const narrowtext::Text &text, QRgb colour)
{
    QPalette palette = Label_Message->palette();
    palette.setColor(QPalette::WindowText, QColor(colour));
    Label_Message->setPalette(palette);
    Label_Message->setText(narrowtext::toDisplay(text));
    Label_Message->repaint();
    QCoreApplication::processEvents();
}

bool TForm_Main::IsDeviceOpen() const
{
    return m_calibrationFlags.deviceOpen;
}

bool TForm_Main::TryBeginDeviceOperation()
{
    if (!m_calibrationFlags.deviceOpen || m_busy)
        return false;
    m_busy = true;
    return true;
}

bool TForm_Main::EndDeviceOperation()
{
    if (!m_calibrationFlags.deviceOpen || !m_busy)
        return false;
    m_busy = false;
    return true;
}

bool TForm_Main::runDeviceCommand(const std::function<bool(TDevice_VudaDoruzada &)> &command)
{
    const bool outer = m_deviceCommandWaiting;
    m_deviceCommandWaiting = true;
    const auto restore = qScopeGuard([this, outer] { m_deviceCommandWaiting = outer; });
    return command(*m_device);
}

bool TForm_Main::RefreshDevicePosition()
{
    // The panels probe before they test the busy flag. While another command waits for its
    // reply, a probe would clear the receive buffer under it and could take that reply as its
    // own; the instrument is plainly talking, so say so and let the busy flag stop the caller.
    if (m_deviceCommandWaiting)
        return true;
    bool answered = false;
    runGuarded([&] { answered = runDeviceCommand([](TDevice_VudaDoruzada &device) { return device.ReadPosition(); }); });
    if (!answered)
        return false;
    Action_UpdateUI();
    return true;
}

bool TForm_Main::IsRemoteControlActive() const
{
    return m_remoteServer && m_remoteServer->IsRemoteControlActive();
}

void TForm_Main::SetRemoteReply(const narrowtext::Text &reply, const narrowtext::Text &errorCode,
                                const narrowtext::Text &errorText)
{
    m_remoteReply = RemoteReply{reply, errorCode, errorText};
}

RemoteReply TForm_Main::StoredRemoteReply() const
{
    return m_remoteReply;
}

const device::MotorPositions &TForm_Main::DevicePositions() const
{
    return m_device->Positions();
}

QString TForm_Main::ProductLabelText() const
{
    try {
        return deviceinfo::productLabel(m_calibrationFlags.deviceOpen, m_model, m_rangeMinimum, m_rangeMaximum);
    } catch (...) {
        return QString::fromLatin1(apptext::kLabelWrongInformation);
    }
}

bool TForm_Main::HomeDevice()
{
    if (!m_calibrationFlags.deviceOpen)
        return false;
    bool homed = false;
    runGuarded([&] { homed = runDeviceCommand([](TDevice_VudaDoruzada &device) { return device.Home(); }); });
    if (homed)
        Action_UpdateUI();
    return homed;
}

bool TForm_Main::MoveToSetting(double cwl, double fwhm)
{
    m_lastSentPositions.reset();
    if (!m_calibrationFlags.deviceOpen || !m_calibrationFlags.calibrationValid)
        return false;
    const CalibrationTable &table = *m_calibrationTable;
    int row = 0;
    while (row < table.rowCount && !sameValue(table.rowCwl[row], cwl))
        ++row;
    int column = 0;
    while (column < table.columnCount && !sameValue(table.columnFwhm[column], fwhm))
        ++column;
    if (row >= table.rowCount || column >= table.columnCount)
        return false;

    const CalibrationCell &cell = table.cells[row][column];
    m_lastSentPositions = device::MotorPositions{cell.position1, cell.position2, cell.position3};
    bool moved = false;
    runGuarded([&] {
        moved = runDeviceCommand([&cell](TDevice_VudaDoruzada &device) {
            return device.Go(cell.position1, cell.position2, cell.position3);
        });
    });
    if (moved)
        Action_UpdateUI();
    return moved;
}

bool TForm_Main::SetBkenMode(bool on)
{
    if (!m_calibrationFlags.deviceOpen)
        return false;
    bool set = false;
    runGuarded([&] { set = runDeviceCommand([on](TDevice_VudaDoruzada &device) { return device.SetBken(on); }); });
    if (set)
        Action_UpdateUI();
    return set;
}
