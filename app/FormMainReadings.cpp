// What the main window lets a lab script read back, and the record of every move.
#include "app/Unit_FormMain.h"

#include "app/MoveRecord.h"
#include "app/RunRecord.h"
#include "calibration/CalibrationFileNames.h"
#include "calibration/CalibrationGrid.h"
#include "common/DeviceMessages.h"
#include "common/NumberText.h"
#include "common/PanelFlow.h"
#include "common/StatusColors.h"

#include <QDateTime>

#include <cstdio>

namespace {

BandReading failedReading(const char *code, const char *text)
{
    BandReading band;
    band.errorCode = code;
    band.errorText = text;
    return band;
}

BandReading bandAtPositions(const device::MotorPositions &positions, const CalibrationTable &table)
{
    BandReading band;
    band.kind = BandReading::Kind::NoCell;
    band.positions = positions;
    if (const std::optional<CalibrationCell> cell = calibration::cellWithPositions(table, band.positions)) {
        band.kind = BandReading::Kind::Cell;
        band.cwl = cell->cwl;
        band.fwhm = cell->fwhm;
        band.sw = numbertext::roundToHundredth(cell->cwl - cell->fwhm * 0.5);
        band.lw = numbertext::roundToHundredth(cell->cwl + cell->fwhm * 0.5);
    }
    return band;
}

}

// During the connection steps the instrument is not the program's to ask yet; while a scan
// holds it, the positions it confirmed last are where it is and asking would put a command
// between the scan's moves. Otherwise the question waits its turn on the line.
void TForm_Main::ReadBand(std::function<void(const BandReading &band)> told)
{
    if (!IsDeviceOpen()) {
        told(failedReading(devicetext::kNoErrorCode, devicetext::kDeviceNotReady));
        return;
    }
    if (m_session->IsConnecting()) {
        told(failedReading(devicetext::kNoErrorCode, devicetext::kDeviceBusy));
        return;
    }
    if (m_session->IsScanRunning()) {
        told(bandAtPositions(m_session->Positions(), m_session->Calibration()));
        return;
    }
    RefreshDevicePosition([this, told = std::move(told)](bool answered) {
        if (!answered) {
            panelflow::closeLostInstrument(*this);
            told(failedReading(devicetext::kConnectionLostCode, devicetext::kConnectionLostText));
            return;
        }
        told(bandAtPositions(m_session->Positions(), m_session->Calibration()));
    });
}

// Until the connection steps have read the instrument's positions, the ones held are not its own.
BandReading TForm_Main::ConfirmedBand() const
{
    if (!IsDeviceOpen() || m_session->IsConnecting())
        return failedReading(devicetext::kNoErrorCode, devicetext::kDeviceNotReady);
    return bandAtPositions(m_session->Positions(), m_session->Calibration());
}

ProgramCondition TForm_Main::Condition() const
{
    return judgeProgramCondition({m_session->IsDeviceOpen(), m_session->IsConnecting(), m_session->CalibrationValid(),
                                  m_session->IsBusy() || m_session->IsCommandInFlight(), m_session->IsScanRunning()});
}

std::optional<CalibrationGrid> TForm_Main::TableGrid() const
{
    return calibration::gridOf(m_session->Calibration());
}

InstrumentIdentity TForm_Main::Identity() const
{
    if (!IsDeviceOpen())
        return {};
    const InstrumentInformation &information = m_session->Information();
    return {narrowtext::fromDisplay(information.model), narrowtext::fromDisplay(information.serial)};
}

void TForm_Main::RecordMove(const MoveRecordEntry &entry)
{
    if (!m_moveRecord)
        return;
    const InstrumentInformation &information = m_session->Information();
    const moverecord::MoveContext context{
        information.model, information.serial,
        m_session->CalibrationValid() ? calibration::keptFileName(information.model, information.serial) : QString()};
    const QDateTime now = QDateTime::currentDateTime();
    showRecordNotice(m_moveRecord->append(now, moverecord::fields(now, entry, context)));
    if (m_runRecord)
        showRecordNotice(m_runRecord->take(entry, now, context));
}

void TForm_Main::showRecordNotice(const std::optional<QString> &notice)
{
    if (!notice || notice->isEmpty())
        return;
    std::fprintf(stderr, "%s\n", qPrintable(*notice));
    // Beside the message bar: the move's own report follows and must not be replaced.
    m_recordNotice = *notice;
    showNotices();
}
