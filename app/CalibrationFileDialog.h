#pragma once

#include "calibration/CalibrationFile.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QFileDialog;
class QWidget;

// The operator's choice of a delivered calibration file: the file named on the command line
// when there is one, else a file dialog, opened without holding up the program and answered
// once the operator closed it. Without a display nobody could answer a dialog, so the choice
// then counts as cancelled.
class CalibrationFileDialog {
public:
    using Answer = std::function<void(const std::optional<QString> &chosen)>;

    CalibrationFileDialog(QString commandLineFile, QWidget *parent);

    // Calls answer exactly once, unless the parent goes away with the dialog still open.
    void choose(const calibration::CalibrationFileRequest &request, Answer answer);

private:
    QString m_commandLineFile;
    QWidget *m_parent;
};

// The dialog as the request describes it; it accepts only a file that exists.
std::unique_ptr<QFileDialog> makeCalibrationFileDialog(const calibration::CalibrationFileRequest &request,
                                                       QWidget *parent);

// Whether the program runs on a platform where a window can be seen.
bool hasDisplay();
