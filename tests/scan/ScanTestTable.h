#pragma once

#include "calibration/CalibrationTable.h"

#include <memory>

namespace scantest {

// A loaded table for an instrument from 500.0 to 600.5 nm in steps of 0.5 nm with the FWHM
// columns 5, 10 and 20 nm. Column 5 is valid everywhere, column 10 from 505.0 to 595.0 and
// column 20 from 510.0 to 590.0. The flags the table answers by live beside it.
struct LoadedTable {
    CalibrationFlags flags{true, true};
    std::unique_ptr<CalibrationTable> table = std::make_unique<CalibrationTable>(flags);

    LoadedTable();
    LoadedTable(const LoadedTable &) = delete;
    LoadedTable &operator=(const LoadedTable &) = delete;

    // Keeps only the first rowCount rows.
    void truncateRows(int rowCount);
};

}
