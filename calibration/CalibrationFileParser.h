#pragma once

#include "calibration/CalibrationTable.h"
#include "common/NarrowText.h"

#include <QByteArrayView>
#include <QStringView>

#include <memory>

namespace calibration {

// Where a load stopped: the stage reached and its tag select the failure message.
struct CalibrationLoadResult {
    bool ok = false;
    int stage = 0;
    narrowtext::Text tag;
};

// A whole file read: how far it got and, exactly when it got to the end, the table it holds.
struct ParsedCalibration {
    CalibrationLoadResult result;
    std::shared_ptr<const CalibrationTableData> table;
};

// Reads the file's bytes for the instrument named by model and serial into a new block,
// touching no table, so it may run anywhere while the live table is read. Never throws.
ParsedCalibration parseCalibrationBytes(QByteArrayView bytes, QStringView model, QStringView serial);

// Reads the file's bytes and swaps the table it holds into the live table, which a failed
// load leaves as it was. Never throws.
CalibrationLoadResult loadCalibrationBytes(QByteArrayView bytes, QStringView model, QStringView serial,
                                           CalibrationTable &table);

// The message of a failed load: ERRDV11 to ERRDV19 with the tag, else ERRDV20.
narrowtext::Text loadFailureMessage(const CalibrationLoadResult &result);

}
