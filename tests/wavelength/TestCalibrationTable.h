#pragma once

#include "calibration/CalibrationTable.h"

// A loaded table for the set tests: CWL 500.0 to 600.5 nm in steps of 0.5 (202 rows) and the
// FWHM columns 5, 10, 15, 20, 25 and 30 nm. Every cell is valid except at FWHM 30, which the
// instrument reaches only from 520.0 to 570.0 nm.
struct TestCalibrationTable {
    CalibrationFlags flags{true, true};
    CalibrationTable table{flags};

    static constexpr double kRestrictedFwhm = 30.0;
    static constexpr double kRestrictedMinCwl = 520.0;
    static constexpr double kRestrictedMaxCwl = 570.0;

    TestCalibrationTable()
    {
        constexpr double fwhms[] = {5.0, 10.0, 15.0, 20.0, 25.0, 30.0};
        CalibrationTableBuilder builder(202, 6);
        for (int j = 0; j < builder.columnCount(); ++j)
            builder.setColumnFwhm(j, fwhms[j]);
        for (int i = 0; i < builder.rowCount(); ++i) {
            // The nearest double to the decimal, as reading "512.5" from the file gives.
            builder.setRowCwl(i, (5000 + 5 * i) / 10.0);
            for (int j = 0; j < builder.columnCount(); ++j)
                builder.cell(i, j) = cellOf(builder.rowCwl(i), builder.columnFwhm(j), i, j);
        }
        table.replace(builder.freeze());
    }

    static CalibrationCell cellOf(double cwl, double fwhm, int i, int j)
    {
        const bool reachable = fwhm != kRestrictedFwhm
            || (cwl >= kRestrictedMinCwl && cwl <= kRestrictedMaxCwl);
        if (!reachable)
            return {fwhm, cwl, false, -1, -1, -1};
        return {fwhm, cwl, true, 100 + i, 200 + 10 * j, 3000 - i};
    }
};
