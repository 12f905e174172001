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
    // The settle time a timed run adds to every dwell, told with the run's start; none for a scan.
    std::optional<int> runSettleMs;
};

// Spreadsheet programs take a file as UTF-8 only when it begins with this mark.
inline constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// The column names, in column order. Columns are only ever added at the end, so a reader that
// goes by name keeps reading older files.
QStringList header();

// One row's fields: local time with milliseconds in the form spreadsheet programs read as a
// date and time, source, action, CWL, FWHM, SW, LW (nm, "." as the decimal point), the three
// positions sent, model, serial, calibration file, outcome ("OK" or the error code), the
// message text, the local time's offset from UTC (+01:00), and when the GO line went out and
// when the instrument's confirmation came, as whole milliseconds since 1970 UTC (empty where
// that did not happen), and the three positions the instrument reported with its confirmation.
// A move confirmed only after its time ran out keeps its failure as the outcome beside the
// time and positions of its late confirmation.
QStringList fields(const QDateTime &time, const MoveRecordEntry &entry, const MoveContext &context);

// The three positions as three fields; empty ones for none.
QStringList positionFields(const std::optional<MotorPositionTriple> &positions);

// A wall-clock stamp as whole milliseconds since 1970 UTC; empty for none.
QString wallclockMs(const std::optional<std::int64_t> &us);

// One line of RFC 4180 CSV, UTF-8, ended by CR LF: a field holding a comma, a double quote, a
// CR or an LF is quoted, with its double quotes doubled.
QByteArray csvLine(const QStringList &fields);

}

// Appends rows to the day's file, one header row first in a new file, each row on disk as it
// is written. A day's file that holds other columns (written by another version) is left as
// it is and the rows go to the next free <yyyy-mm-dd>_<n>.csv. Before each row the file held
// open is checked to be still the one at its path: one deleted or moved away meanwhile is
// replaced by a new file there. Widget-free and never throwing: a row that cannot be written
// is reported to the caller with its cause, once until a row is written again.
class MoveRecordFile {
public:
    explicit MoveRecordFile(QString folder);

    // Nothing when the row was written; the notice to show when this is the first row of a run
    // of failures; an empty text for a later one of the same run.
    std::optional<QString> append(const QDateTime &time, const QStringList &fields);

    const QString &folder() const { return m_folder; }
    // The file the last row went to.
    QString fileName() const { return m_file.fileName(); }

private:
    bool openFileOf(const QDate &day);
    bool makeFolder();
    bool openPart(const QDate &day, int part, bool &taken);
    bool holdsThisHeader();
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
