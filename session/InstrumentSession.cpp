/*
 * Joins the device, the calibration table and the hold on the instrument into one state that the
 * rest of the program reads. Commands go through runCommand to the device and come back as
 * callbacks, which first store what the instrument confirmed, then emit stateChanged, and last
 * tell the caller. A connection runs from OpenPort and QueryIdentity through
 * AcceptIdentifiedDevice, the information and the calibration to EndConnectionSteps, and Close
 * undoes it. Positions and the band they mean change together in place, so a reader does not find
 * a band beside positions it does not belong to.
 */
#include "session/InstrumentSession.h"

#include "calibration/CalibrationGrid.h"
#include "common/DeviceMessages.h"
#include "common/NarrowText.h"
#include "common/NumberText.h"
#include "device/Unit_devicewaveselector.h"

#include <exception>
#include <memory>
#include <utility>

namespace {

// The band's edges lie half the width to each side of the centre: a cwl of 550 and an fwhm of 25
// give 537.5 and 562.5.
BandValues bandOfCell(double cwl, double fwhm)
{
    return {cwl, fwhm, numbertext::roundToHundredth(cwl - fwhm * 0.5), numbertext::roundToHundredth(cwl + fwhm * 0.5)};
}

BandReading failedReading(const char *code, const char *text)
{
    BandReading band;
    band.errorCode = code;
    band.errorText = text;
    return band;
}

BandReading readingOf(const InstrumentPlace &place)
{
    BandReading reading;
    // Positions that match no cell are still a valid reading: the kind says NoCell and the
    // positions are given without a band.
    reading.kind = place.band ? BandReading::Kind::Cell : BandReading::Kind::NoCell;
    reading.positions = place.positions;
    if (place.band) {
        reading.cwl = place.band->cwl;
        reading.fwhm = place.band->fwhm;
        reading.sw = place.band->sw;
        reading.lw = place.band->lw;
    }
    return reading;
}

}

InstrumentSession::InstrumentSession(PortLocator locator, QObject *parent)
    : QObject(parent)
    , m_device(std::make_unique<TDevice_VudaDoruzada>(std::move(locator)))
    , m_table(std::make_unique<CalibrationTable>(m_flags))
{
    // The table is constructed from m_flags, so m_flags must stay declared above m_table in the
    // class.
    m_device->SetLineLostHandler([this] { emit lineLost(); });
    m_device->SetLateWaitHandler([this](bool waiting) {
        if (waiting)
            emit lateReplyAwaited();
        else
            emit lateReplyWaitEnded(std::exchange(m_lateConfirmation, std::nullopt));
    });
}

// Defined here because the header only declares the device class, and unique_ptr needs the
// complete type to delete it.
InstrumentSession::~InstrumentSession() = default;

// A command that throws has failed like one that was not answered.
template <typename Command>
void InstrumentSession::runCommand(Command command, const CommandDone &done)
{
    // A throw while submitting is told through done(false) before runCommand returns, so callers
    // must be ready to hear their outcome inside their own call.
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
    // The time-out is set before the port opens, so it already holds for the first query.
    m_device->SetTimeOut(timeOutMs);
    return m_device->Open(portName);
}

void InstrumentSession::QueryIdentity(CommandDone done)
{
    runCommand([](TDevice_VudaDoruzada &device, const CommandDone &told) { device.QueryDevice(told); },
               [this, done = std::move(done)](bool answered) {
                   // An unanswered query clears the identity, so the reply of a port tried earlier
                   // cannot pass for this one. It is stored before done runs, which may therefore
                   // call IdentityMatches.
                   m_identity = answered ? m_device->Identity() : QString();
                   done(answered);
               });
}

bool InstrumentSession::IdentityMatches(const QString &expectedPrefix) const
{
    // The comparison is exact and by case; an identity shorter than the prefix does not match.
    return Identity().left(expectedPrefix.size()) == expectedPrefix;
}

const QString &InstrumentSession::Identity() const
{
    return m_identity;
}

void InstrumentSession::AcceptIdentifiedDevice()
{
    m_flags.deviceOpen = true;
    m_informationValid = false;
    m_flags.calibrationValid = false;
    // take refuses while anyone holds the instrument, so a holder left from before is dropped
    // first; otherwise the connection's steps would not get it.
    m_hold.forget();
    m_hold.take(InstrumentHolder::ConnectionSteps);
    m_place = {};
    m_moved = false;
    emit stateChanged();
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
    emit stateChanged();
}

calibration::CalibrationInstrument InstrumentSession::CalibrationTarget(const QString &programFolder) const
{
    return {programFolder, m_informationValid, m_information.model, m_information.serial};
}

// A new table may name the held positions differently.
calibration::CalibrationReadResult InstrumentSession::LoadCalibration(const QString &programFolder,
                                                                     calibration::CalibrationFileChooser &chooser)
{
    const calibration::CalibrationReadResult result =
        calibration::readCalibrationFile(CalibrationTarget(programFolder), chooser, *m_table, m_flags);
    // The place is judged again whatever the result was. This also emits stateChanged, so no
    // separate signal is needed for the table.
    forgetPlace();
    return result;
}

calibration::CalibrationReadResult InstrumentSession::ReadCalibrationFromDevice()
{
    const calibration::CalibrationReadResult result = calibration::readCalibrationFromDevice(m_flags);
    forgetPlace();
    return result;
}

void InstrumentSession::ForgetCalibration()
{
    // The flag falls before forgetPlace, whose stateChanged would otherwise show listeners a table
    // that still counts as valid.
    m_flags.calibrationValid = false;
    forgetPlace();
}

void InstrumentSession::EndConnectionSteps()
{
    m_hold.endConnectionSteps();
    emit stateChanged();
}

void InstrumentSession::Close()
{
    // The state is cleared before the device closes, so a callback that runs during the closing
    // finds the instrument gone already. The information's texts remain, and only their valid flag
    // falls.
    m_flags.deviceOpen = false;
    m_informationValid = false;
    m_flags.calibrationValid = false;
    m_hold.forget();
    m_identity.clear();
    m_place = {};
    m_moved = false;
    m_device->Close();
    emit stateChanged();
}

bool InstrumentSession::TryBeginDeviceOperation(InstrumentHolder holder)
{
    return m_flags.deviceOpen && m_hold.take(holder);
}

bool InstrumentSession::EndDeviceOperation()
{
    // A flow that ends after Close gets false here, as its hold was dropped already. If a new
    // connection is at its steps by then, giveBack refuses and the steps keep the instrument.
    return m_flags.deviceOpen && m_hold.giveBack();
}

CommandDone InstrumentSession::placedAfter(CommandDone done, bool moves)
{
    return [this, moves, done = std::move(done)](bool confirmed) {
        if (confirmed) {
            // A move once confirmed stays remembered; a mere position read passes false and leaves
            // the mark as it was. The mark is set before place, because place emits stateChanged.
            m_moved = m_moved || moves;
            place(m_device->Positions());
        }
        done(confirmed);
    };
}

void InstrumentSession::place(const MotorPositionTriple &positions, std::optional<BandValues> asked)
{
    // Two cells can share one set of positions. After a move to the second of them, a read-back of
    // the same positions comes without an asked band, and this keeps the second's name where a
    // search of the table might give the first.
    if (!asked && positions == m_place.positions && m_place.band)
        asked = m_place.band;
    if (!asked) {
        if (const std::optional<CalibrationCell> cell = calibration::cellWithPositions(*m_table, positions))
            asked = bandOfCell(cell->cwl, cell->fwhm);
    }
    m_place = {positions, asked};
    emit stateChanged();
}

void InstrumentSession::forgetPlace()
{
    // Without the reset, place would see unchanged positions with a known band and keep the old
    // name instead of searching the table.
    m_place.band.reset();
    place(m_place.positions);
}

void InstrumentSession::RefreshDevicePosition(CommandDone done)
{
    runCommand([](TDevice_VudaDoruzada &device, const CommandDone &told) { device.ReadPosition(told); },
               placedAfter(std::move(done), false));
}

void InstrumentSession::HomeDevice(CommandDone done)
{
    if (!m_flags.deviceOpen) {
        done(false);
        return;
    }
    runCommand([](TDevice_VudaDoruzada &device, const CommandDone &told) { device.Home(told); },
               placedAfter(std::move(done), true));
}

// The GO line's positions and times are told with the outcome, so whoever records the move names
// what actually went out and when; a confirmation also tells where the instrument says it is, and
// names the asked band when that is where it says.
void InstrumentSession::MoveToSetting(double cwl, double fwhm, MoveDone done)
{
    const CalibrationCell *cell =
        m_flags.deviceOpen && m_flags.calibrationValid ? m_table->cellAt(cwl, fwhm) : nullptr;
    if (!cell) {
        done({});
        return;
    }
    // The values are copied out of the cell because the command may wait its turn on the line, and
    // the callbacks must not depend on a table cell that a new calibration could replace
    // meanwhile.
    const MotorPositionTriple positions{cell->position1, cell->position2, cell->position3};
    const BandValues band = bandOfCell(cell->cwl, cell->fwhm);
    // Shared by the callback that hears of the writing and the one that hears the outcome, both of
    // which outlive this call. It stays empty when the GO line never went out.
    const auto writtenAtUs = std::make_shared<std::optional<std::int64_t>>();
    // A late confirmation puts the place where the instrument says it is, like one in time.
    const CommandDone late = [this, band, positions](bool confirmed) {
        if (!confirmed)
            return;
        m_moved = true;
        m_lateConfirmation = LateConfirmation{m_device->JudgedAtUs(), m_device->Positions()};
        // The asked band is named only for an exact match. If 100, 200, 300 was asked and 100,
        // 200, 301 is confirmed, place gets no band and searches the table for the confirmed
        // positions.
        place(m_device->Positions(), m_device->Positions() == positions ? std::optional(band) : std::nullopt);
    };
    runCommand(
        [this, positions, writtenAtUs, late](TDevice_VudaDoruzada &device, const CommandDone &told) {
            device.Go(
                positions[0], positions[1], positions[2], told,
                [this, writtenAtUs](std::int64_t atUs) {
                    *writtenAtUs = atUs;
                    emit moveWritten(atUs);
                },
                late);
        },
        [this, band, positions, writtenAtUs, done = std::move(done)](bool confirmed) {
            MoveResult result;
            result.confirmed = confirmed;
            // A move that failed before it was written carries no sent positions or times, which
            // tells it apart from one that went out without being confirmed.
            if (*writtenAtUs) {
                result.sent = positions;
                result.sentAtUs = *writtenAtUs;
                result.answeredAtUs = m_device->JudgedAtUs();
                // An unconfirmed move may still be carried out; this tells the caller that its
                // answer can yet come through lateReplyWaitEnded.
                result.lateReplyAwaited = !confirmed && m_device->IsAwaitingLateReply();
            }
            if (confirmed) {
                m_moved = true;
                result.reached = m_device->Positions();
                place(*result.reached, result.reached == positions ? std::optional(band) : std::nullopt);
            }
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
    // Both are asked, since a command may still be queued when none is awaiting its reply.
    return m_device->IsAwaitingReply() || m_device->QueuedCount() > 0;
}

bool InstrumentSession::IsLineLost() const
{
    return m_flags.deviceOpen && m_device->IsLineLost();
}

bool InstrumentSession::IsAwaitingLateReply() const
{
    return m_device->IsAwaitingLateReply();
}

int InstrumentSession::LateReplyWaitMs() const
{
    return m_device->LateWaitMs();
}

BandReading InstrumentSession::ConfirmedBand() const
{
    // Answers from memory and sends nothing, so it can be called while a command is on the line.
    if (!m_flags.deviceOpen || IsConnecting())
        return failedReading(devicetext::kNoErrorCode, devicetext::kDeviceNotReady);
    return readingOf(m_place);
}

// During the connection steps the instrument is not the program's to ask yet; while a scan or a
// run holds it, asking would put a command between its moves.
void InstrumentSession::ReadBand(std::function<void(const BandReading &band)> told)
{
    if (!m_flags.deviceOpen) {
        told(failedReading(devicetext::kNoErrorCode, devicetext::kDeviceNotReady));
        return;
    }
    if (IsConnecting()) {
        told(failedReading(devicetext::kNoErrorCode, devicetext::kDeviceBusy));
        return;
    }
    if (IsSequenceHolding()) {
        told(readingOf(m_place));
        return;
    }
    // RefreshDevicePosition stores the confirmed positions before it calls this back, so m_place
    // is already the fresh answer.
    RefreshDevicePosition([this, told = std::move(told)](bool answered) {
        told(answered ? readingOf(m_place)
                      : failedReading(devicetext::kConnectionLostCode, devicetext::kConnectionLostText));
    });
}

// Busy here is wider than IsBusy: a single read-back on the line counts although nobody holds the
// instrument. The values are matched by position, so their order must follow the struct's.
ProgramCondition InstrumentSession::Condition() const
{
    // A lost port is no instrument, even before whoever holds it has closed it.
    return judgeProgramCondition({m_flags.deviceOpen && !m_device->IsLineLost(), IsConnecting(),
                                  m_flags.calibrationValid, IsBusy() || IsCommandInFlight(), IsSequenceHolding(),
                                  IsAwaitingLateReply()});
}

std::optional<CalibrationGrid> InstrumentSession::Grid() const
{
    return calibration::gridOf(*m_table);
}

InstrumentIdentity InstrumentSession::ModelAndSerial() const
{
    // Close leaves the model and serial in m_information, so without this test they would still be
    // reported after a disconnection.
    if (!m_flags.deviceOpen)
        return {};
    return {narrowtext::fromDisplay(m_information.model), narrowtext::fromDisplay(m_information.serial)};
}
