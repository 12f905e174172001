#pragma once

#include "calibration/CalibrationTable.h"
#include "common/InstrumentReadings.h"

#include <optional>

// Read-outs of the loaded table for the operator's grid hint and for lab scripts. Like the
// table's queries they answer nothing unless the instrument is open and the table loaded.
namespace calibration {

// The CWL step and, per FWHM column in table order, the lowest and highest CWL of a valid
// cell; a column without any valid cell is left out, since no band of it can be set.
std::optional<CalibrationGrid> gridOf(const CalibrationTable &table);

// The first valid cell, rows before columns, that holds exactly these three positions.
std::optional<CalibrationCell> cellWithPositions(const CalibrationTable &table,
                                                 const std::array<std::int32_t, 3> &positions);

}
