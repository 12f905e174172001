#pragma once

#include "calibration/CalibrationFile.h"

#include <QString>

#include <memory>

class QFileDialog;
class QWidget;

// The operator's choice of a delivered calibration file: the file named on the command line
// when there is one, else a file dialog. Without a display nobody could answer a dialog, so
// the choice then counts as cancelled.
class CalibrationFileDialog : public calibration::CalibrationFileChooser {
public:
    CalibrationFileDialog(QString commandLineFile, QWidget *parent);

    std::optional<QString> chooseCalibrationFile(const calibration::CalibrationFileRequest &request) override;

private:
    QString m_commandLineFile;
    QWidget *m_parent;
};

// The dialog as the request describes it; it accepts only a file that exists.
std::unique_ptr<QFileDialog> makeCalibrationFileDialog(const calibration::CalibrationFileRequest &request,
                                                       QWidget *parent);

// Whether the program runs on a platform where a window can be seen.
bool hasDisplay();
