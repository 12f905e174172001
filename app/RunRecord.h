#pragma once

#include "app/MoveRecord.h"
#include "common/BandValues.h"
#include "common/MoveRecordEntry.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// A record of each run of a list and each scan, beside the record of every move: one CSV file
// per run in Records/runs, named by the run's start and the instrument, with one row per band,
// and beside it an ENVI header fragment naming the bands the instrument confirmed, ready to be
// paired with the camera's cube.
namespace runrecord {

// index, cwl_nm, fwhm_nm, sw_nm, lw_nm, position1 to position3, sent_ms, confirmed_ms, left_ms,
// outcome, calibration_file, settle_ms, reported_position1 to reported_position3. Columns are only
// ever added at the end; calibration_file and settle_ms repeat on every row what the run started
// with, so a row read alone still tells its provenance.
QStringList header();

// "<yyyyMMdd-HHmmss-zzz>_<model>_<serial>" of the run's local start time.
QString fileStem(const QDateTime &start, const QString &model, const QString &serial);

// "wavelength units = nm", then "wavelength = {…}" and "fwhm = {…}" with one decimal each.
QByteArray enviFragment(const QList<BandValues> &bands);

}

// Follows the moves as the record of every move gets them: a scan's or a run's start begins a new
// run, each of its steps becomes a row as soon as its band was left (the next GO went out, or the
// run ended), and its end closes the file and writes the header fragment of the bands the
// instrument confirmed. The file is made with its first row, so a run that never left a band (a
// scan the rules refused, a run stopped before its first move) leaves no file, and a file whose
// first row could not be written (a full disk) is taken away again. Widget-free and never
// throwing: what cannot be written is told once per run.
class RunRecordFile {
public:
    explicit RunRecordFile(QString folder);
    ~RunRecordFile();
    RunRecordFile(const RunRecordFile &) = delete;
    RunRecordFile &operator=(const RunRecordFile &) = delete;

    // The notice to show when this move's part of the run could not be written, once per run.
    // `now` is when the move was told, which is what a band left or a run ended is timed by.
    std::optional<QString> take(const MoveRecordEntry &entry, const QDateTime &now,
                                const moverecord::MoveContext &context);

    // A GO went out at this time: the band of the step before it was left.
    std::optional<QString> bandLeft(std::int64_t atUs);

    // The open run's file, empty when none is open.
    QString openFilePath() const { return m_file.isOpen() ? m_file.fileName() : QString(); }
    // The run's file being written, or the one written last; empty before the first.
    const QString &latestFilePath() const { return m_latestPath; }

private:
    void begin(const QDateTime &start, const moverecord::MoveContext &context);
    bool openFile();
    void addStep(const MoveRecordEntry &entry, const QDateTime &now);
    void finish(std::int64_t endedAtUs);
    void writeRow(const MoveRecordEntry &step, std::optional<std::int64_t> leftAtUs);
    bool write(const QByteArray &bytes);
    void fail(const QString &path, const QString &why);

    QString m_folder;
    // The running run's file name without its folder; empty while no run runs.
    QString m_stem;
    QFile m_file;
    QString m_latestPath;
    QString m_calibrationFile;
    QString m_settleMs;
    bool m_rowWritten = false;
    std::optional<MoveRecordEntry> m_pending;
    QList<BandValues> m_confirmed;
    bool m_failed = false;
    std::optional<QString> m_notice;
};
