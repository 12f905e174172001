/*
 * Writes one CSV file for each scan or timed run and, beside it, a .hdr text listing the bands
 * confirmed in time. take() steers it by the entry's action: a start opens a run, a step adds to
 * it, an end closes it. A step's row also tells when its band was left, so the step waits in
 * m_pending until the next step, bandLeft() or the end supplies that time. A non-empty m_stem
 * marks a run in progress, and m_failed stops the writing for the rest of it.
 */
#include "app/RunRecord.h"

#include "common/WallClock.h"

#include <QDir>
#include <QSaveFile>

namespace runrecord {

namespace {

// The member pointer picks which value of each band is listed. Bands at 500 and 510.5 give {500.0,
// 510.5}; no bands give {}.
QByteArray list(const QList<BandValues> &bands, double BandValues::*value)
{
    QByteArray text = "{";
    for (qsizetype i = 0; i < bands.size(); ++i) {
        if (i > 0)
            text += ", ";
        text += QByteArray::number(bands.at(i).*value, 'f', 1);
    }
    return text + "}";
}

}

QStringList header()
{
    return {QStringLiteral("index"),     QStringLiteral("cwl_nm"),    QStringLiteral("fwhm_nm"),
            QStringLiteral("sw_nm"),     QStringLiteral("lw_nm"),     QStringLiteral("position1"),
            QStringLiteral("position2"), QStringLiteral("position3"), QStringLiteral("sent_ms"),
            QStringLiteral("confirmed_ms"), QStringLiteral("left_ms"), QStringLiteral("outcome"),
            QStringLiteral("calibration_file"), QStringLiteral("settle_ms"),
            QStringLiteral("reported_position1"), QStringLiteral("reported_position2"),
            QStringLiteral("reported_position3")};
}

QString fileStem(const QDateTime &start, const QString &model, const QString &serial)
{
    // A start at 14:07:09.042 on 3 May 2024 begins the name with 20240503-140709-042, so names
    // sort by time.
    return start.toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")) + u'_' + model + u'_' + serial;
}

QByteArray enviFragment(const QList<BandValues> &bands)
{
    // Both lists walk the same bands in the same order, so the nth width belongs to the nth
    // wavelength.
    return "wavelength units = nm\nwavelength = " + list(bands, &BandValues::cwl) + "\nfwhm = " +
           list(bands, &BandValues::fwhm) + "\n";
}

}

RunRecordFile::RunRecordFile(QString folder)
    : m_folder(std::move(folder))
{
}

RunRecordFile::~RunRecordFile()
{
    // A run still open is ended with the present time, so its waiting step gets a row.
    if (!m_stem.isEmpty())
        finish(wallclock::nowUs());
}

std::optional<QString> RunRecordFile::take(const MoveRecordEntry &entry, const QDateTime &now,
                                           const moverecord::MoveContext &context)
{
    // Cleared first, so the notice returned comes from this call and not from an earlier one.
    m_notice.reset();
    switch (entry.action) {
    case MoveAction::ScanStart:
    case MoveAction::RunStart:
        // A start the rules refused begins nothing.
        if (entry.errorCode.isEmpty())
            begin(now, context);
        break;
    case MoveAction::ScanStep:
    case MoveAction::RunStep:
        addStep(entry, now);
        break;
    case MoveAction::ScanEnd:
    case MoveAction::RunEnd:
        finish(wallclock::fromMs(now.toMSecsSinceEpoch()));
        break;
    // These moves belong to no run and leave a run in progress as it is.
    case MoveAction::Set:
    case MoveAction::Reset:
    case MoveAction::ListStep:
        break;
    }
    return m_notice;
}

std::optional<QString> RunRecordFile::bandLeft(std::int64_t atUs)
{
    m_notice.reset();
    // The waiting step is taken out as it is written, so the next step or the end cannot write it
    // again with a later time.
    if (m_pending)
        writeRow(*std::exchange(m_pending, std::nullopt), atUs);
    return m_notice;
}

// A run whose end never came (the program lost track of it) is closed before the next begins.
void RunRecordFile::begin(const QDateTime &start, const moverecord::MoveContext &context)
{
    if (!m_stem.isEmpty())
        finish(wallclock::nowUs());
    m_failed = false;
    m_rowWritten = false;
    m_pending.reset();
    m_confirmed.clear();
    // The stem is never empty, as it holds two underscores whatever the model and serial are; the
    // other methods rely on that to see that a run is on.
    m_stem = runrecord::fileStem(start, context.model, context.serial);
    m_calibrationFile = context.calibrationFile;
    m_settleMs = context.runSettleMs ? QString::number(*context.runSettleMs) : QString();
    if (!QDir().mkpath(m_folder))
        fail(m_folder, QStringLiteral("the folder cannot be made"));
}

// The file of the run is made with its first row, under a name no other run has taken.
bool RunRecordFile::openFile()
{
    if (m_file.isOpen())
        return true;
    // After a failure the run gets no second file. Without this check, the next row would find the
    // first name taken and go on under a name ending in -2.
    if (m_failed)
        return false;
    QString path = QDir(m_folder).filePath(m_stem + QStringLiteral(".csv"));
    for (int copy = 2; QFile::exists(path); ++copy)
        path = QDir(m_folder).filePath(m_stem + QStringLiteral("-%1.csv").arg(copy));
    m_file.setFileName(path);
    // NewOnly makes the opening fail, rather than overwrite, if the name was taken after the check
    // above.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        fail(path, m_file.errorString());
        return false;
    }
    return true;
}

// A band confirmed only after its time ran out is not one the run held: the header fragment
// leaves it out.
void RunRecordFile::addStep(const MoveRecordEntry &entry, const QDateTime &now)
{
    // A step told outside a run is ignored.
    if (m_stem.isEmpty())
        return;
    // The previous band was left when this step's command went out: if step 1 waits and step 2 was
    // sent at 6000 ms, the row of step 1 gets 6000 as left_ms. A step that was never sent uses the
    // time it was told.
    if (m_pending)
        writeRow(*m_pending, entry.sentAtUs ? *entry.sentAtUs : wallclock::fromMs(now.toMSecsSinceEpoch()));
    m_pending = entry;
    if (entry.errorCode.isEmpty() && entry.confirmedAtUs && entry.band)
        m_confirmed.append(*entry.band);
}

// A run that left no row leaves no file, and no header fragment either.
void RunRecordFile::finish(std::int64_t endedAtUs)
{
    if (m_pending)
        writeRow(*m_pending, endedAtUs);
    m_pending.reset();
    m_stem.clear();
    const bool written = m_rowWritten;
    m_rowWritten = false;
    m_failed = false;
    // The file is closed here if no row was tried or if a write failed. Rows written before such a
    // failure stay, but get no header fragment.
    if (!m_file.isOpen()) {
        m_confirmed.clear();
        return;
    }
    const QString csvPath = m_file.fileName();
    m_file.close();
    if (!written) {
        QFile::remove(csvPath);
        m_confirmed.clear();
        return;
    }
    // Swaps the last four characters, so both files share one name, including a -2 added to it.
    const QString headerPath = csvPath.left(csvPath.size() - int(qstrlen(".csv"))) + QStringLiteral(".hdr");
    QSaveFile header(headerPath);
    // QSaveFile puts the text under its final name only at commit, so a failure before that leaves
    // no half-written file there.
    if (!header.open(QIODevice::WriteOnly) || header.write(runrecord::enviFragment(m_confirmed)) < 0 ||
        !header.commit())
        fail(headerPath, header.errorString());
    m_confirmed.clear();
}

// The fields follow the order of runrecord::header(), 17 in both; a column added to one must be
// added to the other.
void RunRecordFile::writeRow(const MoveRecordEntry &step, std::optional<std::int64_t> leftAtUs)
{
    QStringList row{step.index ? QString::number(*step.index) : QString()};
    if (step.band)
        row << QString::number(step.band->cwl, 'f', 1)
            << QString::number(step.band->fwhm, 'f', 1) << QString::number(step.band->sw, 'f', 2)
            << QString::number(step.band->lw, 'f', 2);
    else
        row << QString() << QString() << QString() << QString();
    row << moverecord::positionFields(step.sentPositions);
    row << moverecord::wallclockMs(step.sentAtUs) << moverecord::wallclockMs(step.confirmedAtUs)
        << moverecord::wallclockMs(leftAtUs)
        << (step.errorCode.isEmpty() ? QStringLiteral("OK") : QString::fromLatin1(step.errorCode))
        << m_calibrationFile << m_settleMs;
    row << moverecord::positionFields(step.reportedPositions);
    if (!openFile())
        return;
    // The header goes with the first row in one write, so the file never holds the header alone.
    const QByteArray line = moverecord::csvLine(row);
    if (m_rowWritten) {
        write(line);
    } else if (write(moverecord::csvLine(runrecord::header()) + line)) {
        // Set only after the first write succeeded, so m_latestPath does not move to a file
        // without rows.
        m_rowWritten = true;
        m_latestPath = m_file.fileName();
    }
}

// A file whose first row could not be written holds nothing worth reading and is taken away.
bool RunRecordFile::write(const QByteArray &bytes)
{
    // The flush hands Qt's buffer to the system, so a refused write shows at this row and not at a
    // later one.
    if (m_file.write(bytes) == bytes.size() && m_file.flush())
        return true;
    // The name and the error text are read before close(), which may clear the error.
    fail(m_file.fileName(), m_file.errorString());
    const QString path = m_file.fileName();
    m_file.close();
    if (!m_rowWritten)
        QFile::remove(path);
    return false;
}

void RunRecordFile::fail(const QString &path, const QString &why)
{
    // Only the first failure of a run is told; later ones stay silent until m_failed is cleared.
    if (m_failed)
        return;
    m_failed = true;
    m_notice = QStringLiteral("Run record not written: %1 (%2).").arg(QDir::toNativeSeparators(path), why);
}
