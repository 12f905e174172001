// What the main window lets a lab script read back, and the record of every move.
#include "Unit_FormMain.h"

#include "CalibrationFileNames.h"
#include "CalibrationGrid.h"
#include "DeviceMessages.h"
#include "MoveRecord.h"
#include "NumberText.h"
#include "StatusColors.h"
#include "Unit_FormControlScan.h"
#include "Unit_devicewaveselector.h"

#include <QDateTime>
#include <QTimer>

#include <cstdio>

namespace {

BandReading failedReading(const char *code, const char *text)
{
    BandReading band;
    band.errorCode = code;
    band.errorText = text;
    return band;
}

}

BandReading TForm_Main::ReadBand()
{
    if (!IsDeviceOpen())
        return failedReading(devicetext::kNoErrorCode, devicetext::kDeviceNotReady);
    // While a move is under way or a scan holds the instrument, the positions it confirmed
    // last are where it is; asking now would put a second command on the line.
    const bool lineFree = !m_deviceCommandWaiting && !m_controlScan->ScanRunning();
    if (lineFree && !RefreshDevicePosition()) {
        ShowStatusMessage(narrowtext::Text(devicetext::kConnectionLostCode) + devicetext::kCodeSeparator +
                              devicetext::kConnectionLostText,
                          statuscolor::kError);
        Action_DeviceClose();
        return failedReading(devicetext::kConnectionLostCode, devicetext::kConnectionLostText);
    }
    BandReading band;
    band.kind = BandReading::Kind::NoCell;
    band.positions = m_device->Positions();
    if (const std::optional<CalibrationCell> cell = calibration::cellWithPositions(*m_calibrationTable, band.positions)) {
        band.kind = BandReading::Kind::Cell;
        band.cwl = cell->cwl;
        band.fwhm = cell->fwhm;
        band.sw = numbertext::roundToHundredth(cell->cwl - cell->fwhm * 0.5);
        band.lw = numbertext::roundToHundredth(cell->cwl + cell->fwhm * 0.5);
    }
    return band;
}

std::optional<CalibrationGrid> TForm_Main::TableGrid() const
{
    return calibration::gridOf(*m_calibrationTable);
}

InstrumentIdentity TForm_Main::Identity() const
{
    if (!IsDeviceOpen())
        return {};
    return {narrowtext::fromDisplay(m_model), narrowtext::fromDisplay(m_serial)};
}

void TForm_Main::RecordMove(const MoveRecordEntry &entry)
{
    if (!m_moveRecord)
        return;
    const moverecord::MoveContext context{
        m_lastSentPositions, m_model, m_serial,
        m_calibrationFlags.calibrationValid ? calibration::keptFileName(m_model, m_serial) : QString()};
    const QDateTime now = QDateTime::currentDateTime();
    const std::optional<QString> notice = m_moveRecord->append(now, moverecord::fields(now, entry, context));
    if (!notice || notice->isEmpty())
        return;
    std::fprintf(stderr, "%s\n", qPrintable(*notice));
    // Shown once the move's own report is done, never in the middle of it.
    QTimer::singleShot(0, this, [this, text = narrowtext::fromDisplay(*notice)] {
        ShowStatusMessage(text, statuscolor::kProgress);
    });
}
