#pragma once

#include "calibration/CalibrationTable.h"
#include "common/NarrowText.h"

#include <QRgb>
#include <QString>

#include <optional>
#include <utility>

// Loading the connected instrument's calibration table from its kept calibration file, and
// keeping the delivered file on first use. The main window supplies the inputs and the
// operator's file choice, and shows the result; nothing here shows anything itself.
namespace calibration {

// What the main window knows of the connected instrument.
struct CalibrationInstrument {
    QString programFolder;
    bool informationValid = false;
    QString model;
    QString serial;
};

// What the operator's file dialog is to show.
struct CalibrationFileRequest {
    QString presetFileName;
    QString title;
    QString filter;
    QString defaultSuffix;
    QString initialFolder;
};

// Asks the operator for the delivered calibration file (modal). The application shows a file
// dialog that only accepts an existing file; tests answer from a script.
class CalibrationFileChooser {
public:
    virtual ~CalibrationFileChooser() = default;

    // The chosen file's path, or nothing when the operator cancelled.
    virtual std::optional<QString> chooseCalibrationFile(const CalibrationFileRequest &request) = 0;
};

// A choice the operator has already made, given to the loading that asks for it.
class ChosenCalibrationFile : public CalibrationFileChooser {
public:
    explicit ChosenCalibrationFile(std::optional<QString> chosen) : m_chosen(std::move(chosen)) {}
    std::optional<QString> chooseCalibrationFile(const CalibrationFileRequest &) override { return m_chosen; }

private:
    std::optional<QString> m_chosen;
};

// Whether loading the table will ask for the delivered file: the instrument is known and no
// copy of its file is kept yet. The program asks the operator first, then loads with the answer.
bool needsDeliveredFile(const CalibrationInstrument &instrument);
// What the operator's file dialog is to show for this instrument.
CalibrationFileRequest deliveredFileRequest(const CalibrationInstrument &instrument);

// A loaded table shows nothing (the connection workflow reports readiness itself); every
// failure comes with its message for the message bar.
struct CalibrationReadResult {
    bool loaded = false;
    narrowtext::Text message;
    QRgb colour = 0;
};

// Loads the kept file into the table, first asking for and keeping the delivered file when
// there is none yet. Sets calibrationValid exactly when the table was loaded. A kept file
// that fails to load is deleted, so the operator is asked again at the next connection; the
// table keeps what it held, unanswered while calibrationValid is clear.
CalibrationReadResult readCalibrationFile(const CalibrationInstrument &instrument,
                                          CalibrationFileChooser &chooser, CalibrationTable &table,
                                          CalibrationFlags &flags);

// The instrument itself holds no table: asking it for one only clears calibrationValid.
CalibrationReadResult readCalibrationFromDevice(CalibrationFlags &flags);

}
