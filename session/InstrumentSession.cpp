#include "session/InstrumentSession.h"

#include "device/Unit_devicewaveselector.h"

#include <exception>

InstrumentSession::InstrumentSession(PortLocator locator)
    : m_device(std::make_unique<TDevice_VudaDoruzada>(std::move(locator)))
    , m_table(std::make_unique<CalibrationTable>(m_flags))
{
}

InstrumentSession::~InstrumentSession() = default;

// A command that throws has failed like one that was not answered.
template <typename Command>
bool InstrumentSession::runCommand(Command command)
{
    try {
        return command(*m_device);
    } catch (const std::exception &) {
        return false;
    }
}

bool InstrumentSession::StartLog(const QString &folder)
{
    return m_device->StartLog(folder);
}

QStringList InstrumentSession::AvailablePorts()
{
    return m_device->Locator().availablePorts();
}

QString InstrumentSession::PortPermissionNotice()
{
    return m_device->Locator().permissionNotice();
}

bool InstrumentSession::OpenPort(const QString &portName, int timeOutMs)
{
    m_device->SetTimeOut(timeOutMs);
    return m_device->Open(portName);
}

bool InstrumentSession::QueryIdentity()
{
    return runCommand([](TDevice_VudaDoruzada &device) { return device.QueryDevice(); });
}

bool InstrumentSession::IdentityMatches(const QString &expectedPrefix) const
{
    return Identity().left(expectedPrefix.size()) == expectedPrefix;
}

const QString &InstrumentSession::Identity() const
{
    return m_device->Identity();
}

void InstrumentSession::AcceptIdentifiedDevice()
{
    m_flags.deviceOpen = true;
    m_informationValid = false;
    m_flags.calibrationValid = false;
    m_busy = true;
    m_connecting = true;
}

void InstrumentSession::SetConnectedPort(const QString &portName, int timeOutMs)
{
    m_portName = portName;
    m_device->SetTimeOut(timeOutMs);
}

bool InstrumentSession::ReadInfoSlot(int slot, QString &value)
{
    if (!runCommand([slot](TDevice_VudaDoruzada &device) { return device.ReadInfo(slot); }))
        return false;
    value = m_device->InfoField(slot);
    return true;
}

void InstrumentSession::StoreInformation(const InstrumentInformation &information, bool valid)
{
    m_information = information;
    m_informationValid = valid;
}

calibration::CalibrationReadResult InstrumentSession::LoadCalibration(const QString &programFolder,
                                                                     calibration::CalibrationFileChooser &chooser)
{
    const calibration::CalibrationInstrument instrument{programFolder, m_informationValid, m_information.model,
                                                        m_information.serial};
    return calibration::readCalibrationFile(instrument, chooser, *m_table, m_flags);
}

calibration::CalibrationReadResult InstrumentSession::ReadCalibrationFromDevice()
{
    return calibration::readCalibrationFromDevice(m_flags);
}

void InstrumentSession::EndConnectionSteps()
{
    m_busy = false;
    m_connecting = false;
}

void InstrumentSession::Close()
{
    m_flags.deviceOpen = false;
    m_informationValid = false;
    m_flags.calibrationValid = false;
    m_busy = false;
    m_connecting = false;
    m_device->Close();
}

// A command awaiting its reply owns the line as surely as a busy operation does.
bool InstrumentSession::TryBeginDeviceOperation()
{
    if (!m_flags.deviceOpen || m_busy || IsCommandInFlight())
        return false;
    m_busy = true;
    return true;
}

bool InstrumentSession::EndDeviceOperation()
{
    if (!m_flags.deviceOpen || !m_busy)
        return false;
    m_busy = false;
    return true;
}

// The panels probe before they ask for the busy flag. While a command awaits its reply the
// instrument is plainly talking: the probe says so without sending, and the busy flag then
// stops the caller.
bool InstrumentSession::RefreshDevicePosition()
{
    if (IsCommandInFlight())
        return true;
    return runCommand([](TDevice_VudaDoruzada &device) { return device.ReadPosition(); });
}

bool InstrumentSession::HomeDevice()
{
    if (!m_flags.deviceOpen)
        return false;
    return runCommand([](TDevice_VudaDoruzada &device) { return device.Home(); });
}

bool InstrumentSession::MoveToSetting(double cwl, double fwhm)
{
    if (!m_flags.deviceOpen || !m_flags.calibrationValid)
        return false;
    const CalibrationCell *cell = m_table->cellAt(cwl, fwhm);
    if (!cell)
        return false;
    return runCommand([cell](TDevice_VudaDoruzada &device) {
        return device.Go(cell->position1, cell->position2, cell->position3);
    });
}

bool InstrumentSession::SetBkenMode(bool on)
{
    if (!m_flags.deviceOpen)
        return false;
    return runCommand([on](TDevice_VudaDoruzada &device) { return device.SetBken(on); });
}

bool InstrumentSession::IsCommandInFlight() const
{
    return m_device->IsAwaitingReply();
}

bool InstrumentSession::IsLineLost() const
{
    return m_flags.deviceOpen && m_device->IsLineLost();
}

const device::MotorPositions &InstrumentSession::Positions() const
{
    return m_device->Positions();
}
