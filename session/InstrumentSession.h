#pragma once

#include "calibration/CalibrationFile.h"
#include "calibration/CalibrationTable.h"
#include "device/PortLocator.h"
#include "device/ReplyFields.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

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
// the calibration table and its two flags, what the instrument told about itself, the busy
// flag and the rules for using the serial line.
//
// The serial line carries one command at a time: the device object refuses a command while
// another one waits for its reply, and this session keeps its callers from getting there. A
// command waits with events running, so any handler can run inside it; a position probe then
// sends nothing, and no operation can begin until the reply is in.
class InstrumentSession {
public:
    explicit InstrumentSession(PortLocator locator = PortLocator());
    InstrumentSession(const InstrumentSession &) = delete;
    InstrumentSession &operator=(const InstrumentSession &) = delete;
    ~InstrumentSession();

    bool StartLog(const QString &folder);
    QStringList AvailablePorts();
    // Why a serial device that exists may not be opened, for the operator; empty when none.
    QString PortPermissionNotice();

    // The connection workflow's steps. OpenPort sets the reply time-out for the port search.
    bool OpenPort(const QString &portName, int timeOutMs);
    bool QueryIdentity();
    bool IdentityMatches(const QString &expectedPrefix) const;
    // The whole reply to the last identity query.
    const QString &Identity() const;
    // The identified instrument counts as open; the connection steps hold the busy flag until
    // EndConnectionSteps.
    void AcceptIdentifiedDevice();
    void SetConnectedPort(const QString &portName, int timeOutMs);
    bool ReadInfoSlot(int slot, QString &value);
    void StoreInformation(const InstrumentInformation &information, bool valid);
    calibration::CalibrationReadResult LoadCalibration(const QString &programFolder,
                                                       calibration::CalibrationFileChooser &chooser);
    calibration::CalibrationReadResult ReadCalibrationFromDevice();
    void ForgetCalibration() { m_flags.calibrationValid = false; }
    void EndConnectionSteps();
    // An instrument was accepted and its connection steps have not ended yet.
    bool IsConnecting() const { return m_connecting; }
    // Closes the port and forgets that an instrument, its information and its table were there.
    void Close();

    // The services the panels reach through the main window. None of the commands takes or
    // tests the busy flag; the caller holds it.
    bool IsDeviceOpen() const { return m_flags.deviceOpen; }
    bool TryBeginDeviceOperation();
    bool EndDeviceOperation();
    bool RefreshDevicePosition();
    bool HomeDevice();
    bool MoveToSetting(double cwl, double fwhm);
    bool SetBkenMode(bool on);

    // A command has been sent and its reply is not in yet.
    bool IsCommandInFlight() const;
    // The instrument counts as open, but its port has gone (unplugged).
    bool IsLineLost() const;
    bool IsBusy() const { return m_busy; }
    // The scan lives with its panel; the main window tells how to ask it.
    void SetScanRunningQuery(std::function<bool()> query) { m_scanRunning = std::move(query); }
    bool IsScanRunning() const { return m_scanRunning && m_scanRunning(); }

    // The motor positions the instrument confirmed last.
    const device::MotorPositions &Positions() const;
    const CalibrationTable &Calibration() const { return *m_table; }
    bool CalibrationValid() const { return m_flags.calibrationValid; }
    bool InformationValid() const { return m_informationValid; }
    const InstrumentInformation &Information() const { return m_information; }
    const QString &ConnectedPortName() const { return m_portName; }

private:
    template <typename Command>
    bool runCommand(Command command);

    std::unique_ptr<TDevice_VudaDoruzada> m_device;
    CalibrationFlags m_flags;
    std::unique_ptr<CalibrationTable> m_table;
    InstrumentInformation m_information;
    bool m_informationValid = false;
    bool m_busy = false;
    bool m_connecting = false;
    QString m_portName;
    std::function<bool()> m_scanRunning;
};
