/*
 * Turns each move into one CSV row and appends it to a file chosen by the row's date. The
 * functions in moverecord build the text, and MoveRecordFile::append finds or opens the day's
 * file, then writes the line. The file stays open between rows and is opened again when the day
 * changes, when it is no longer at its path, or after a failure. The steps below append leave
 * their cause in m_problem, from which the notice is made.
 */
#include "app/MoveRecord.h"

#include "app/OpenFileCheck.h"
#include "common/WallClock.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <utility>

namespace moverecord {

namespace {

const char *sourceName(MoveSource source)
{
    return source == MoveSource::Remote ? "remote" : "operator";
}

const char *actionName(MoveAction action)
{
    switch (action) {
    case MoveAction::Set:
        return "set";
    case MoveAction::Reset:
        return "reset";
    case MoveAction::ScanStart:
        return "scan start";
    case MoveAction::ScanStep:
        return "scan step";
    case MoveAction::ScanEnd:
        return "scan end";
    case MoveAction::ListStep:
        return "list step";
    case MoveAction::RunStart:
        return "run start";
    case MoveAction::RunStep:
        return "run step";
    case MoveAction::RunEnd:
        return "run end";
    }
    // Reached only by a value outside the cases above. With no default label, a compiler can warn
    // when a new action has no name here.
    return "";
}

// A space between date and time and no offset: the form spreadsheet programs take for a date and
// time rather than text.
QString localTime(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// +hh:mm or -hh:mm, also where the offset is zero.
QString utcOffset(const QDateTime &time)
{
    // The sign is taken off before dividing, since % of a negative number is negative in C++. An
    // offset of -12600 seconds is -210 minutes, magnitude 210, and gives -03:30.
    const int offsetMinutes = time.offsetFromUtc() / 60;
    const int magnitude = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    return (offsetMinutes < 0 ? u'-' : u'+') +
           QStringLiteral("%1:%2").arg(magnitude / 60, 2, 10, QChar(u'0')).arg(magnitude % 60, 2, 10, QChar(u'0'));
}

QString decimals(double value, int places)
{
    // QString::number ignores the user's locale, so the decimal point stays "." and cannot be
    // mistaken for the comma between fields.
    return QString::number(value, 'f', places);
}

}

QString wallclockMs(const std::optional<std::int64_t> &us)
{
    // A missing stamp gives an empty field, not 0, which would read as a moment in 1970.
    return us ? QString::number(wallclock::toMs(*us)) : QString();
}

namespace {

bool needsQuotes(const QString &field)
{
    return field.contains(u',') || field.contains(u'"') || field.contains(u'\r') || field.contains(u'\n');
}

}

QStringList header()
{
    // The names stand in the order in which fields() fills the row, 22 in both; a change here
    // needs the same change there. It also makes holdsThisHeader refuse a file already begun that
    // day, whose rows then go on in the next part.
    return {QStringLiteral("time"),      QStringLiteral("source"),    QStringLiteral("action"),
            QStringLiteral("cwl_nm"),    QStringLiteral("fwhm_nm"),   QStringLiteral("sw_nm"),
            QStringLiteral("lw_nm"),     QStringLiteral("position1"), QStringLiteral("position2"),
            QStringLiteral("position3"), QStringLiteral("model"),     QStringLiteral("serial"),
            QStringLiteral("calibration_file"), QStringLiteral("outcome"), QStringLiteral("message"),
            QStringLiteral("utc_offset"), QStringLiteral("sent_ms"),   QStringLiteral("confirmed_ms"),
            QStringLiteral("reported_position1"), QStringLiteral("reported_position2"),
            QStringLiteral("reported_position3"), QStringLiteral("settled_ms")};
}

QStringList positionFields(const std::optional<MotorPositionTriple> &positions)
{
    QStringList texts;
    // Three fields come out even without positions, so the columns after them do not shift.
    for (std::size_t i = 0; i < 3; ++i)
        texts << (positions ? QString::number((*positions)[i]) : QString());
    return texts;
}

QStringList fields(const QDateTime &time, const MoveRecordEntry &entry, const MoveContext &context)
{
    QStringList row{localTime(time), QString::fromLatin1(sourceName(entry.source)),
                    QString::fromLatin1(actionName(entry.action))};
    // A move without a band still takes up its four columns, as empty fields.
    if (entry.band)
        row << decimals(entry.band->cwl, 1) << decimals(entry.band->fwhm, 1) << decimals(entry.band->sw, 2)
            << decimals(entry.band->lw, 2);
    else
        row << QString() << QString() << QString() << QString();
    row << positionFields(entry.sentPositions);
    row << context.model << context.serial << context.calibrationFile;
    row << (entry.errorCode.isEmpty() ? QStringLiteral("OK") : narrowtext::toDisplay(entry.errorCode));
    row << narrowtext::toDisplay(entry.message);
    row << utcOffset(time);
    row << wallclockMs(entry.sentAtUs) << wallclockMs(entry.confirmedAtUs);
    row << positionFields(entry.reportedPositions);
    row << wallclockMs(entry.settledAtUs);
    return row;
}

QByteArray csvLine(const QStringList &fields)
{
    QByteArray line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += ',';
        const QString &field = fields.at(i);
        // The quotes inside are doubled before the outer pair is added: the field a "b", c is
        // written as "a ""b"", c".
        if (needsQuotes(field))
            line += '"' + QString(field).replace(u'"', QStringLiteral("\"\"")).toUtf8() + '"';
        else
            line += field.toUtf8();
    }
    return line + "\r\n";
}

}

namespace {

// Bounds the search in openFileOf, which gives up with a notice once this many files of one day
// hold other columns.
constexpr int kMostPartsADay = 99;

QString dayFileName(const QDate &day, int part)
{
    // The first file of a day has no number: part 1 of 3 May 2024 is 2024-05-03.csv, part 2 is
    // 2024-05-03_2.csv.
    const QString date = day.toString(QStringLiteral("yyyy-MM-dd"));
    return (part == 1 ? date : date + u'_' + QString::number(part)) + QStringLiteral(".csv");
}

QString systemError()
{
    // Reads errno as it stands, so it has to be called before another library call can change it.
    return QString::fromLocal8Bit(std::strerror(errno));
}

}

MoveRecordFile::MoveRecordFile(QString folder)
    : m_folder(std::move(folder))
{
}

std::optional<QString> MoveRecordFile::append(const QDateTime &time, const QStringList &fields)
{
    if (openFileOf(time.date()) && write(moverecord::csvLine(fields))) {
        m_failing = false;
        return std::nullopt;
    }
    const QString notice = m_failing ? QString() : failureNotice();
    m_failing = true;
    // The day's file is tried afresh with the next row: the disk may have room again.
    m_file.close();
    m_day = QDate();
    return notice;
}

// A file that was deleted, or whose folder was moved away, would take the rows without a
// complaint and lose them: the row goes to the file now at the record's path instead.
bool MoveRecordFile::openFileOf(const QDate &day)
{
    // The day is compared for each row, so the first row dated after midnight closes the old file
    // and starts the next day's.
    if (m_file.isOpen() && day == m_day && openfilecheck::isStillAtItsPath(m_file))
        return true;
    m_file.close();
    m_day = day;
    if (!makeFolder())
        return false;
    for (int part = 1; part <= kMostPartsADay; ++part) {
        // Tells a file with other columns from one that failed to open or write. Only the first
        // leads on to the next part; a failure ends the search, so a full disk does not set off a
        // string of numbered files.
        bool taken = false;
        const bool opened = openPart(day, part, taken);
        if (!taken)
            return opened;
    }
    m_problem = {m_folder, QStringLiteral("every file of the day holds other columns")};
    return false;
}

bool MoveRecordFile::makeFolder()
{
    const QFileInfo folder(m_folder);
    // Looked at before mkpath, so that the notice can name this cause.
    if (folder.exists() && !folder.isDir()) {
        m_problem = {m_folder, QStringLiteral("a file stands where the folder belongs")};
        return false;
    }
    // Cleared so that a value left by an earlier call is not reported as the reason here.
    errno = 0;
    if (QDir().mkpath(m_folder))
        return true;
    m_problem = {m_folder, errno != 0 ? systemError() : QStringLiteral("the folder cannot be made")};
    return false;
}

// Opens one file of the day; taken when it already holds rows of other columns.
bool MoveRecordFile::openPart(const QDate &day, int part, bool &taken)
{
    // QFile must be closed when its name is set; openFileOf closes it before the loop, and the
    // branch for other columns closes it before the next part.
    m_file.setFileName(QDir(m_folder).filePath(dayFileName(day, part)));
    // Unbuffered, so a refused write reports its own cause at once.
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered)) {
        m_problem = {m_file.fileName(), m_file.errorString()};
        return false;
    }
    // An empty file, new or left over, gets the byte order mark and the header in one write.
    if (m_file.size() == 0)
        return write(moverecord::kByteOrderMark + moverecord::csvLine(moverecord::header()));
    if (!holdsThisHeader()) {
        taken = true;
        m_file.close();
        return false;
    }
    // Append mode puts this write at the end of the file, although the checks before it moved the
    // read position.
    return endsWithWholeRow() || write("\r\n");
}

bool MoveRecordFile::holdsThisHeader()
{
    if (!m_file.seek(0))
        return false;
    QByteArray first = m_file.readLine();
    // The mark is optional here: a file with the same header but without the mark is accepted too.
    if (first.startsWith(moverecord::kByteOrderMark))
        first.remove(0, qsizetype(std::strlen(moverecord::kByteOrderMark)));
    return first == moverecord::csvLine(moverecord::header());
}

// A row cut short by a full disk is ended, so the rows after it stay rows of their own.
bool MoveRecordFile::endsWithWholeRow()
{
    // The size is at least 1 here, because openPart deals with an empty file first; otherwise the
    // seek would go to -1.
    char last = 0;
    return m_file.seek(m_file.size() - 1) && m_file.getChar(&last) && last == '\n';
}

bool MoveRecordFile::write(const QByteArray &bytes)
{
    // Cleared so that errno, looked at below only if the file names no error, can come only from
    // this write.
    errno = 0;
    const qint64 written = m_file.write(bytes);
    // A short count is a failure even though some bytes may be in the file; the next opening ends
    // such a piece with a line break.
    if (written == bytes.size())
        return true;
    // A write that stopped short without an error of its own ran into a full disk.
    const QString cause = m_file.error() != QFileDevice::NoError ? m_file.errorString()
                          : errno != 0                           ? systemError()
                                                                 : QStringLiteral("the disk took only part of the row");
    m_problem = {m_file.fileName(), cause};
    // The cause is already kept in m_problem; clearing it here keeps it from being taken for the
    // cause of a later failure.
    m_file.unsetError();
    return false;
}

QString MoveRecordFile::failureNotice() const
{
    return QStringLiteral("Record of moves not written: %1 (%2).")
        .arg(QDir::toNativeSeparators(m_problem.first), m_problem.second);
}
