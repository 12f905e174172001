#include "app/MoveRecord.h"

#include <QDir>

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
    }
    return "";
}

// ISO 8601 with milliseconds and the UTC offset, also where the offset is zero.
QString timestamp(const QDateTime &time)
{
    const int offsetMinutes = time.offsetFromUtc() / 60;
    const int magnitude = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + (offsetMinutes < 0 ? u'-' : u'+') +
           QStringLiteral("%1:%2").arg(magnitude / 60, 2, 10, QChar(u'0')).arg(magnitude % 60, 2, 10, QChar(u'0'));
}

QString decimals(double value, int places)
{
    return QString::number(value, 'f', places);
}

bool needsQuotes(const QString &field)
{
    return field.contains(u',') || field.contains(u'"') || field.contains(u'\r') || field.contains(u'\n');
}

}

QStringList header()
{
    return {QStringLiteral("time"),      QStringLiteral("source"),    QStringLiteral("action"),
            QStringLiteral("cwl_nm"),    QStringLiteral("fwhm_nm"),   QStringLiteral("sw_nm"),
            QStringLiteral("lw_nm"),     QStringLiteral("position1"), QStringLiteral("position2"),
            QStringLiteral("position3"), QStringLiteral("model"),     QStringLiteral("serial"),
            QStringLiteral("calibration_file"), QStringLiteral("outcome"), QStringLiteral("message")};
}

QStringList fields(const QDateTime &time, const MoveRecordEntry &entry, const MoveContext &context)
{
    QStringList row{timestamp(time), QString::fromLatin1(sourceName(entry.source)),
                    QString::fromLatin1(actionName(entry.action))};
    if (entry.band)
        row << decimals(entry.band->cwl, 1) << decimals(entry.band->fwhm, 1) << decimals(entry.band->sw, 2)
            << decimals(entry.band->lw, 2);
    else
        row << QString() << QString() << QString() << QString();
    for (int i = 0; i < 3; ++i)
        row << (entry.sentPositions ? QString::number((*entry.sentPositions)[static_cast<std::size_t>(i)]) : QString());
    row << context.model << context.serial << context.calibrationFile;
    row << (entry.errorCode.isEmpty() ? QStringLiteral("OK") : narrowtext::toDisplay(entry.errorCode));
    row << narrowtext::toDisplay(entry.message);
    return row;
}

QByteArray csvLine(const QStringList &fields)
{
    QByteArray line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += ',';
        const QString &field = fields.at(i);
        if (needsQuotes(field))
            line += '"' + QString(field).replace(u'"', QStringLiteral("\"\"")).toUtf8() + '"';
        else
            line += field.toUtf8();
    }
    return line + "\r\n";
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

bool MoveRecordFile::openFileOf(const QDate &day)
{
    if (m_file.isOpen() && day == m_day)
        return true;
    m_file.close();
    m_day = day;
    if (!QDir().mkpath(m_folder)) {
        m_problem = {m_folder, QStringLiteral("the folder cannot be made")};
        return false;
    }
    m_file.setFileName(QDir(m_folder).filePath(day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".csv")));
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::Append)) {
        m_problem = {m_file.fileName(), m_file.errorString()};
        return false;
    }
    if (m_file.size() == 0)
        return write(moverecord::csvLine(moverecord::header()));
    return endsWithWholeRow() || write("\r\n");
}

// A row cut short by a full disk is ended, so the rows after it stay rows of their own.
bool MoveRecordFile::endsWithWholeRow()
{
    char last = 0;
    return m_file.seek(m_file.size() - 1) && m_file.getChar(&last) && last == '\n';
}

bool MoveRecordFile::write(const QByteArray &bytes)
{
    if (m_file.write(bytes) == bytes.size() && m_file.flush())
        return true;
    m_problem = {m_file.fileName(), m_file.errorString()};
    return false;
}

QString MoveRecordFile::failureNotice() const
{
    return QStringLiteral("Record of moves not written: %1 (%2).")
        .arg(QDir::toNativeSeparators(m_problem.first), m_problem.second);
}
