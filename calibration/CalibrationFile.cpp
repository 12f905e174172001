/*
 * Finds, copies and loads the calibration table of one instrument, identified by its model and
 * serial. readCalibrationFile works from a kept copy under the program folder; when there is none,
 * it asks the chooser for the delivered file, copies that into place and then parses the copy, so
 * the table is filled from the kept file on both paths. Results travel back as a message with a
 * colour, while the caller's flags carry whether the calibration may be used.
 */
#include "calibration/CalibrationFile.h"

#include "calibration/CalibrationFileNames.h"
#include "calibration/CalibrationFileParser.h"
#include "calibration/CalibrationTexts.h"
#include "common/FileWrite.h"
#include "common/StatusColors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <exception>

namespace calibration {

namespace {

// 1 << 20 is 1,048,576 bytes, so the copy asks for at most 1 MiB at a time, whatever the file's
// size.
constexpr qint64 kCopyChunkSize = 1 << 20;

CalibrationReadResult failure(const narrowtext::Text &message)
{
    return {false, message, statuscolor::kError};
}

QString keptFilePath(const CalibrationInstrument &instrument)
{
    const QString keptFolder = QDir(instrument.programFolder).filePath(QLatin1String(kKeptFolderName));
    return QDir(keptFolder).filePath(keptFileName(instrument.model, instrument.serial));
}

// The kept file appears whole or not at all: the copy is written beside it under a
// temporary name and renamed into place only once every byte is on the disk.
bool copyIntoPlace(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // An empty chunk before the end means the read failed. Returning here skips the commit, so
    // QSaveFile drops its temporary file and an existing target stays as it was.
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(kCopyChunkSize);
        if (chunk.isEmpty() || out.write(chunk) != chunk.size())
            return false;
    }
    return in.error() == QFileDevice::NoError && filewrite::commitChecked(out).written;
}

// Asks for the delivered file and keeps a copy of it; the failure to show, if any.
std::optional<narrowtext::Text> keepDeliveredFile(const CalibrationInstrument &instrument,
                                                  CalibrationFileChooser &chooser, const QString &keptFile)
{
    const std::optional<QString> chosen = chooser.chooseCalibrationFile(deliveredFileRequest(instrument));
    if (!chosen)
        return narrowtext::Text(kNoCalibrationFile);
    // Only the file name is compared with the model and serial here; the content is first examined
    // when the kept copy is loaded.
    if (!isDeliveredFileNameFor(QFileInfo(*chosen).fileName(), instrument.model, instrument.serial))
        return narrowtext::Text(kInvalidCalibrationFile);
    if (!copyIntoPlace(*chosen, keptFile))
        return narrowtext::Text(kCopyFailed);
    return std::nullopt;
}

// A file that cannot be opened or read and a std::exception thrown while loading end alike, in a
// default result, so nothing derived from std::exception reaches the caller.
CalibrationLoadResult loadKeptFile(const QString &keptFile, const CalibrationInstrument &instrument,
                                   CalibrationTable &table)
{
    try {
        QFile file(keptFile);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            if (file.error() == QFileDevice::NoError)
                return loadCalibrationBytes(bytes, instrument.model, instrument.serial, table);
        }
    } catch (const std::exception &) {
    }
    return {};
}

}

CalibrationFileRequest deliveredFileRequest(const CalibrationInstrument &instrument)
{
    return {keptFileName(instrument.model, instrument.serial),
            QLatin1String(kDialogTitleStart) + instrument.model + u'/' + instrument.serial + u')',
            QLatin1String(kDialogFilter), QLatin1String(kDialogDefaultSuffix),
            QLatin1String(kDialogInitialFolder)};
}

// Makes the same two tests as readCalibrationFile, so a caller can tell beforehand whether that
// call would turn to the chooser.
bool needsDeliveredFile(const CalibrationInstrument &instrument)
{
    return isUsableIdentity(instrument.informationValid, instrument.model, instrument.serial) &&
           !QFileInfo(keptFilePath(instrument)).isFile();
}

CalibrationReadResult readCalibrationFile(const CalibrationInstrument &instrument,
                                          CalibrationFileChooser &chooser, CalibrationTable &table,
                                          CalibrationFlags &flags)
{
    // Cleared before the first check, so each early return leaves it false; it turns true only
    // after a successful load.
    flags.calibrationValid = false;
    if (!isUsableIdentity(instrument.informationValid, instrument.model, instrument.serial))
        return failure(kDeviceMightBeProblem);

    const QString keptFile = keptFilePath(instrument);
    QDir().mkpath(QFileInfo(keptFile).path());

    // A folder or anything else that is not a file under that name counts as no kept file;
    // the copy then fails and says so.
    if (!QFileInfo(keptFile).isFile()) {
        if (const std::optional<narrowtext::Text> refusal = keepDeliveredFile(instrument, chooser, keptFile))
            return failure(*refusal);
    }

    const CalibrationLoadResult loaded = loadKeptFile(keptFile, instrument, table);
    if (!loaded.ok) {
        // With the rejected copy gone, the next call asks for a delivered file again instead of
        // failing on the same one.
        QFile::remove(keptFile);
        return failure(loadFailureMessage(loaded));
    }
    flags.calibrationValid = true;
    return {true, {}, statuscolor::kSuccess};
}

CalibrationReadResult readCalibrationFromDevice(CalibrationFlags &flags)
{
    flags.calibrationValid = false;
    return failure(kNoCalibrationInDevice);
}

}
