#pragma once

#include "common/InstrumentReadings.h"

#include <QString>

#include <optional>

namespace calibration {

// The operator's reminder of what the loaded table allows, shown beside the product label:
// the CWL range over all columns, the CWL step and the FWHM values, for example
// "400.0–700.0 nm, step 1.0 · FWHM 10 20 30 40 50". Empty without a grid.
QString gridHint(const std::optional<CalibrationGrid> &grid);

}
