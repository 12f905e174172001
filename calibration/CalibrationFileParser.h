#pragma once

#include "calibration/CalibrationTable.h"
#include "common/NarrowText.h"

#include <QByteArrayView>
#include <QStringView>

namespace calibration {

// Where a load stopped: the stage reached and its tag select the failure message.
struct CalibrationLoadResult {
    bool ok = false;
    int stage = 0;
    narrowtext::Text tag;
};

// Fills the table from the file's bytes for the instrument named by model and serial. On
// failure the table's counts are 0; cells already written stay, unused. Never throws.
CalibrationLoadResult loadCalibrationBytes(QByteArrayView bytes, QStringView model, QStringView serial,
                                           CalibrationTable &table);

// The message of a failed load: ERRDV11 to ERRDV19 with the tag, else ERRDV20.
narrowtext::Text loadFailureMessage(const CalibrationLoadResult &result);

}
