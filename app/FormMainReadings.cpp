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
#include <utility>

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

// A move whose late reply is awaited is written once that wait is over, with what it brought;
// the rows told meanwhile wait behind it, so both records keep the order things happened in.
// Each row keeps the time and the instrument of the moment it was told.
void TForm_Main::RecordMove(const MoveRecordEntry &entry)
{
    if (!m_moveRecord)
        return;
    const InstrumentInformation &information = m_session->Information();
    const moverecord::MoveContext context{
        information.model, information.serial,
        m_session->CalibrationValid() ? calibration::keptFileName(information.model, information.serial) : QString(),
        entry.action == MoveAction::RunStart ? std::optional<int>(m_bandList->SettleMs()) : std::nullopt};
    HeldRecordRow row{QDateTime::currentDateTime(), entry, context};
    if (!m_heldRecordRows.empty() || (entry.lateReplyAwaited && m_session->IsAwaitingLateReply())) {
        m_heldRecordRows.push_back(std::move(row));
        return;
    }
    writeRecordRow(row);
}

void TForm_Main::writeRecordRow(const HeldRecordRow &row)
{
    showRecordNotice(m_moveRecord->append(row.toldAt, moverecord::fields(row.toldAt, row.entry, row.context)));
    if (m_runRecord)
        showRecordNotice(m_runRecord->take(row.entry, row.toldAt, row.context));
}

void TForm_Main::releaseHeldRecordRows(std::optional<LateConfirmation> confirmed)
{
    for (HeldRecordRow &row : std::exchange(m_heldRecordRows, {})) {
        if (row.entry.lateReplyAwaited && confirmed)
            row.entry.takeLateConfirmation(*std::exchange(confirmed, std::nullopt));
        writeRecordRow(row);
    }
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
