#pragma once

#include "common/MoveRecordEntry.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

// The record of every move: one CSV file a day, Records/<yyyy-mm-dd>.csv in the data folder,
// so a lab can line up its camera or spectrometer frames with the band the filter was at.
namespace moverecord {

// What the main window knows of the move besides the entry.
struct MoveContext {
    QString model;
    QString serial;
    QString calibrationFile;
};

// The column names, in column order.
QStringList header();

// One row's fields: local time with milliseconds and UTC offset (ISO 8601), source, action,
// CWL, FWHM, SW, LW (nm, "." as the decimal point), the three positions sent, model, serial,
// calibration file, outcome ("OK" or the error code) and the message text.
QStringList fields(const QDateTime &time, const MoveRecordEntry &entry, const MoveContext &context);

// One line of RFC 4180 CSV, UTF-8, ended by CR LF: a field holding a comma, a double quote, a
// CR or an LF is quoted, with its double quotes doubled.
QByteArray csvLine(const QStringList &fields);

}

// Appends rows to the day's file, one header row first in a new file, each row flushed to the
// system as it is written. Widget-free and never throwing: a row that cannot be written is
// reported to the caller, once until a row is written again.
class MoveRecordFile {
public:
    explicit MoveRecordFile(QString folder);

    // Nothing when the row was written; the notice to show when this is the first row of a run
    // of failures; an empty text for a later one of the same run.
    std::optional<QString> append(const QDateTime &time, const QStringList &fields);

    const QString &folder() const { return m_folder; }

private:
    bool openFileOf(const QDate &day);
    bool endsWithWholeRow();
    bool write(const QByteArray &bytes);
    QString failureNotice() const;

    QString m_folder;
    QFile m_file;
    QDate m_day;
    bool m_failing = false;
    // Where the last failure happened and why.
    std::pair<QString, QString> m_problem;
};
