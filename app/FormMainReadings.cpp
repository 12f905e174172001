// What the main window lets a lab script read back, and the record of every move.
#include "app/Unit_FormMain.h"

#include "app/MoveRecord.h"
#include "app/RunRecord.h"
#include "calibration/CalibrationFileNames.h"
#include "common/DeviceMessages.h"
#include "common/PanelFlow.h"
#include "scan/BandListRun.h"

#include <QDateTime>
#include <QDir>

#include <cstdio>

// A read-back that found the instrument gone closes it, as the flows' probe does.
void TForm_Main::ReadBand(std::function<void(const BandReading &band)> told)
{
    m_session->ReadBand([this, told = std::move(told)](const BandReading &band) {
        if (band.kind == BandReading::Kind::Failed && band.errorCode == devicetext::kConnectionLostCode)
            panelflow::closeLostInstrument(*this);
        told(band);
    });
}

BandReading TForm_Main::ConfirmedBand() const
{
    return m_session->ConfirmedBand();
}

ProgramCondition TForm_Main::Condition() const
{
    return m_session->Condition();
}

std::optional<CalibrationGrid> TForm_Main::TableGrid() const
{
    return m_session->Grid();
}

InstrumentIdentity TForm_Main::Identity() const
{
    return m_session->ModelAndSerial();
}

QString TForm_Main::RunRecordPath() const
{
    return m_runRecord ? QDir::toNativeSeparators(m_runRecord->latestFilePath()) : QString();
}

void TForm_Main::RecordMove(const MoveRecordEntry &entry)
{
    if (!m_moveRecord)
        return;
    const InstrumentInformation &information = m_session->Information();
    const moverecord::MoveContext context{
        information.model, information.serial,
        m_session->CalibrationValid() ? calibration::keptFileName(information.model, information.serial) : QString(),
        entry.action == MoveAction::RunStart ? std::optional<int>(m_bandList->SettleMs()) : std::nullopt};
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
