#pragma once

#include "calibration/CalibrationFile.h"

#include <QString>

#include <optional>
#include <utility>

namespace testsupport {

// Answers the request for a delivered calibration file with one given file, as an operator
// picking it in the dialog would.
class FixedCalibrationFile : public calibration::CalibrationFileChooser {
public:
    explicit FixedCalibrationFile(QString path) : m_path(std::move(path)) {}

    std::optional<QString> chooseCalibrationFile(const calibration::CalibrationFileRequest &) override
    {
        return m_path;
    }

private:
    QString m_path;
};

}
