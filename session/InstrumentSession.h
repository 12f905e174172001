#pragma once

#include "calibration/CalibrationFile.h"
#include "calibration/CalibrationTable.h"
#include "common/InstrumentPlace.h"
#include "common/InstrumentReadings.h"
#include "common/MoveResult.h"
#include "common/ProgramCondition.h"
#include "device/PortLocator.h"
#include "device/ReplyFields.h"
#include "session/InstrumentHold.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class TDevice_VudaDoruzada;

// What the connection workflow read from the instrument: its identity line, its INFO slots 0
// to 2 and the range those give. -1 stands for a bound that could not be read.
struct InstrumentInformation {
    QString identity;
    QString model;
    QString serial;
    QString rangeText;
    double rangeMinimum = -1;
    double rangeMaximum = -1;
};

// The connected instrument as the program knows it, without any window: the device object,
// the calibration table and its two flags, what the instrument told about itself, where it
// confirmed it is and the band that names, who holds it and the rules for using the serial
// line. Whoever shows or reports the instrument (the position view, the product label and grid
// hint, the read-back words, the record) reads it here, and stateChanged tells when any of it
// changed.
//
// The serial line carries one command at a time. Every caller (the operator's panels, a scan,
// a lab script, the read-back) submits its command and is told the outcome once the instrument
// answered; a command submitted while another is on the line waits its turn in order and is
// never refused for that. Who holds the instrument (the connection's steps, a flow, a scan, a
// run) is one value; the panels' busy flag is "someone holds it". It keeps a second flow out,
// not a second command.
class InstrumentSession : public QObject {
    Q_OBJECT
public:
    explicit InstrumentSession(PortLocator locator = PortLocator(), QObject *parent = nullptr);
    ~InstrumentSession() override;

    bool StartLog(const QString &folder);
    QStringList AvailablePorts();
    // Why a serial device that exists may not be opened, for the operator; empty when none.
    QString PortPermissionNotice();

    // The connection workflow's steps. OpenPort sets the reply time-out for the port search.
    bool OpenPort(const QString &portName, int timeOutMs);
    void QueryIdentity(CommandDone done);
    bool IdentityMatches(const QString &expectedPrefix) const;
    // The whole reply to the last identity query.
    const QString &Identity() const;
    // The identified instrument counts as open; the connection steps hold it until
    // EndConnectionSteps.
    void AcceptIdentifiedDevice();
    void SetConnectedPort(const QString &portName, int timeOutMs);
    // Tells the slot's text, empty when it could not be read.
    void ReadInfoSlot(int slot, std::function<void(bool read, const QString &value)> done);
    void StoreInformation(const InstrumentInformation &information, bool valid);
    // The instrument as the calibration file is chosen and named for.
    calibration::CalibrationInstrument CalibrationTarget(const QString &programFolder) const;
    calibration::CalibrationReadResult LoadCalibration(const QString &programFolder,
                                                       calibration::CalibrationFileChooser &chooser);
    calibration::CalibrationReadResult ReadCalibrationFromDevice();
    void ForgetCalibration();
    void EndConnectionSteps();
    // From the identified instrument to the end of its connection steps.
    bool IsConnecting() const { return m_hold.holder() == InstrumentHolder::ConnectionSteps; }
    // Closes the port and forgets that an instrument, its information and its table were there.
    void Close();

    // The services the panels reach through the main window. None of the commands takes or
    // tests who holds the instrument; the flow does. Each tells its outcome once it has one,
    // which for a command that cannot be sent at all is before the call returns.
    bool IsDeviceOpen() const { return m_flags.deviceOpen; }
    // Takes the open instrument for the holder; false when none is open or someone holds it.
    bool TryBeginDeviceOperation(InstrumentHolder holder = InstrumentHolder::Flow);
    // A flow, a scan or a run gives it back; false when no instrument is open or none of them
    // holds it.
    bool EndDeviceOperation();
    void RefreshDevicePosition(CommandDone done);
    void HomeDevice(CommandDone done);
    void MoveToSetting(double cwl, double fwhm, MoveDone done);
    void SetBkenMode(bool on, CommandDone done);
    // How long the filter is left to settle after every confirmed move, in milliseconds; the
    // moves' callers wait it, the session only keeps it.
    int SettleMs() const { return m_settleMs; }
    void SetSettleMs(int milliseconds) { m_settleMs = milliseconds; }

    // A command has been sent and its reply is not in yet, or one is waiting for the line.
    bool IsCommandInFlight() const;
    // The instrument counts as open, but its port has gone (unplugged).
    bool IsLineLost() const;
    InstrumentHolder Holder() const { return m_hold.holder(); }
    bool IsBusy() const { return m_hold.isHeld(); }
    // A scan or a timed run of the list holds the instrument.
    bool IsSequenceHolding() const { return m_hold.isSequence(); }
    // A command's time ran out and the line is kept for the instrument's late reply; every
    // command waits behind it, at most LateReplyWaitMs from the time-out.
    bool IsAwaitingLateReply() const;
    int LateReplyWaitMs() const;

    // The motor positions the instrument confirmed last, and the band they are.
    const InstrumentPlace &Place() const { return m_place; }
    const device::MotorPositions &Positions() const { return m_place.positions; }
    // The instrument confirmed a home or a move since it was identified: from then on the
    // program has put it where it is.
    bool HasMovedSinceConnected() const { return m_moved; }
    // Where the filter is by the positions confirmed last; fails while no instrument is
    // connected or its connection steps run, when they are not its own yet.
    BandReading ConfirmedBand() const;
    // Where the filter is, told once known: the instrument is asked for its positions in its turn
    // on the line, except while a scan holds it, when the positions it confirmed last are where it
    // is. The connection lost is told as a failed reading with its code.
    void ReadBand(std::function<void(const BandReading &band)> told);
    // What a command sent now would meet, from what the session knows; never asks the instrument.
    ProgramCondition Condition() const;
    // The loaded table's grid; nothing while no table is loaded.
    std::optional<CalibrationGrid> Grid() const;
    // The connected instrument's model and serial; empty while none is connected.
    InstrumentIdentity ModelAndSerial() const;

    const CalibrationTable &Calibration() const { return *m_table; }
    bool CalibrationValid() const { return m_flags.calibrationValid; }
    bool InformationValid() const { return m_informationValid; }
    const InstrumentInformation &Information() const { return m_information; }
    const QString &ConnectedPortName() const { return m_portName; }

signals:
    // The instrument came or went, its connection steps ended, its information or table changed,
    // or it confirmed where it is.
    void stateChanged();
    // A GO line went to the instrument at this time (microseconds of the wall clock): whatever
    // band it stood at is being left.
    void moveWritten(std::int64_t atUs);
    // The port's device went away: every command on the line or waiting for it has failed. The
    // instrument still counts as open until Close.
    void lineLost();
    // A command's time ran out and the line is kept for its late reply; told before that
    // command's own failure.
    void lateReplyAwaited();
    // The late wait is over; `confirmed` holds the move the instrument confirmed late, if it did.
    void lateReplyWaitEnded(const std::optional<LateConfirmation> &confirmed);

private:
    template <typename Command>
    void runCommand(Command command, const CommandDone &done);
    // A command that reports positions was confirmed: the place follows the instrument.
    CommandDone placedAfter(CommandDone done, bool moves);
    // The band the instrument's positions are: kept while they stay where they were, the asked
    // cell's after a move that reached it, otherwise whatever valid cell holds them.
    void place(const MotorPositionTriple &positions, std::optional<BandValues> asked = std::nullopt);
    void forgetPlace();

    std::unique_ptr<TDevice_VudaDoruzada> m_device;
    CalibrationFlags m_flags;
    std::unique_ptr<CalibrationTable> m_table;
    InstrumentInformation m_information;
    QString m_identity;
    InstrumentPlace m_place;
    bool m_moved = false;
    bool m_informationValid = false;
    InstrumentHold m_hold;
    QString m_portName;
    int m_settleMs = 0;
    std::optional<LateConfirmation> m_lateConfirmation;
};
