/*
 * Fills a calibration table with positions that encode their own row and column, so a test can
 * tell from a position which cell it came from.
 */
#include "tests/scan/ScanTestTable.h"

namespace scantest {

namespace {

struct ColumnValidity {
    double fwhm;
    double lowestCwl;
    double highestCwl;
};

constexpr ColumnValidity kColumns[] = {{5.0, 500.0, 600.5}, {10.0, 505.0, 595.0}, {20.0, 510.0, 590.0}};
constexpr int kRows = 202;

}

LoadedTable::LoadedTable()
{
    CalibrationTable &t = *table;
    t.rowCount = kRows;
    t.columnCount = static_cast<int>(std::size(kColumns));
    for (int j = 0; j < t.columnCount; ++j)
        t.columnFwhm[j] = kColumns[j].fwhm;
    for (int i = 0; i < kRows; ++i) {
        const double cwl = 500.0 + 0.5 * i;
        t.rowCwl[i] = cwl;
        for (int j = 0; j < t.columnCount; ++j) {
            const bool valid = cwl >= kColumns[j].lowestCwl && cwl <= kColumns[j].highestCwl;
            // Row 10 (505.0 nm) in column 1 gives 101; with fewer than ten columns no two cells
            // share a position, and -1 marks a setting outside the column's range.
            const int position = valid ? i * 10 + j : -1;
            t.cells[i][j] = CalibrationCell{kColumns[j].fwhm, cwl, valid, position, position, position};
        }
    }
}

void LoadedTable::truncateRows(int rowCount)
{
    table->rowCount = rowCount;
}

}
