#include "session/InstrumentSession.h"

#include "device/Unit_devicewaveselector.h"

#include <exception>
#include <memory>

InstrumentSession::InstrumentSession(PortLocator locator)
    : m_device(std::make_unique<TDevice_VudaDoruzada>(std::move(locator)))
    , m_table(std::make_unique<CalibrationTable>(m_flags))
{
}

InstrumentSession::~InstrumentSession() = default;

// A command that throws has failed like one that was not answered.
template <typename Command>
void InstrumentSession::runCommand(Command command, const CommandDone &done)
{
    try {
        command(*m_device, done);
    } catch (const std::exception &) {
        done(false);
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

void InstrumentSession::QueryIdentity(CommandDone done)
{
    runCommand([](TDevice_VudaDoruzada &device, const CommandDone &told) { device.QueryDevice(told); }, done);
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

void InstrumentSession::ReadInfoSlot(int slot, std::function<void(bool, const QString &)> done)
{
    runCommand([slot](TDevice_VudaDoruzada &device, const CommandDone &told) { device.ReadInfo(slot, told); },
               [this, slot, done = std::move(done)](bool read) { done(read, read ? m_device->InfoField(slot) : QString()); });
}

void InstrumentSession::StoreInformation(const InstrumentInformation &information, bool valid)
{
    m_information = information;
    m_informationValid = valid;
}

calibration::CalibrationInstrument InstrumentSession::CalibrationTarget(const QString &programFolder) const
{
    return {programFolder, m_informationValid, m_information.model, m_information.serial};
}

calibration::CalibrationReadResult InstrumentSession::LoadCalibration(const QString &programFolder,
                                                                     calibration::CalibrationFileChooser &chooser)
{
    return calibration::readCalibrationFile(CalibrationTarget(programFolder), chooser, *m_table, m_flags);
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

bool InstrumentSession::TryBeginDeviceOperation()
{
    if (!m_flags.deviceOpen || m_busy)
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

void InstrumentSession::RefreshDevicePosition(CommandDone done)
{
    runCommand([](TDevice_VudaDoruzada &device, const CommandDone &told) { device.ReadPosition(told); }, done);
}

void InstrumentSession::HomeDevice(CommandDone done)
{
    if (!m_flags.deviceOpen) {
        done(false);
        return;
    }
    runCommand([](TDevice_VudaDoruzada &device, const CommandDone &told) { device.Home(told); }, done);
}

// The GO line's positions and times are told with the outcome, so whoever records the move names
// what actually went out and when; a confirmation also tells where the instrument says it is.
void InstrumentSession::MoveToSetting(double cwl, double fwhm, MoveDone done)
{
    const CalibrationCell *cell =
        m_flags.deviceOpen && m_flags.calibrationValid ? m_table->cellAt(cwl, fwhm) : nullptr;
    if (!cell) {
        done({});
        return;
    }
    const MotorPositionTriple positions{cell->position1, cell->position2, cell->position3};
    const auto writtenAtUs = std::make_shared<std::optional<std::int64_t>>();
    runCommand(
        [positions, writtenAtUs](TDevice_VudaDoruzada &device, const CommandDone &told) {
            device.Go(positions[0], positions[1], positions[2], told,
                      [writtenAtUs](std::int64_t atUs) { *writtenAtUs = atUs; });
        },
        [this, positions, writtenAtUs, done = std::move(done)](bool confirmed) {
            MoveResult result;
            result.confirmed = confirmed;
            if (*writtenAtUs) {
                result.sent = positions;
                result.sentAtUs = *writtenAtUs;
                result.answeredAtUs = m_device->JudgedAtUs();
            }
            if (confirmed)
                result.reached = m_device->Positions();
            done(result);
        });
}

void InstrumentSession::SetBkenMode(bool on, CommandDone done)
{
    if (!m_flags.deviceOpen) {
        done(false);
        return;
    }
    runCommand([on](TDevice_VudaDoruzada &device, const CommandDone &told) { device.SetBken(on, told); }, done);
}

bool InstrumentSession::IsCommandInFlight() const
{
    return m_device->IsAwaitingReply() || m_device->QueuedCount() > 0;
}

bool InstrumentSession::IsLineLost() const
{
    return m_flags.deviceOpen && m_device->IsLineLost();
}

const device::MotorPositions &InstrumentSession::Positions() const
{
    return m_device->Positions();
}
