/*
 * Fills a small calibration table by formula for the scan tests; the constructor and truncateRows
 * both replace the table's whole content with newly built rows.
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
// The last row, 201, lies at 500 + 0.5 * 201 = 600.5 nm.
constexpr int kRows = 202;

// The first rows of the whole table.
std::shared_ptr<const CalibrationTableData> firstRows(int rows)
{
    CalibrationTableBuilder t(rows, static_cast<int>(std::size(kColumns)));
    for (int j = 0; j < t.columnCount(); ++j)
        t.setColumnFwhm(j, kColumns[j].fwhm);
    for (int i = 0; i < t.rowCount(); ++i) {
        const double cwl = 500.0 + 0.5 * i;
        t.setRowCwl(i, cwl);
        for (int j = 0; j < t.columnCount(); ++j) {
            const bool valid = cwl >= kColumns[j].lowestCwl && cwl <= kColumns[j].highestCwl;
            // Differs for each valid cell, so a wrong row or column shows: row 30, column 2 gives
            // 302. Invalid cells hold -1.
            const int position = valid ? i * 10 + j : -1;
            t.cell(i, j) = CalibrationCell{kColumns[j].fwhm, cwl, valid, position, position, position};
        }
    }
    return t.freeze();
}

}

LoadedTable::LoadedTable()
{
    table->replace(firstRows(kRows));
}

void LoadedTable::truncateRows(int rowCount)
{
    table->replace(firstRows(rowCount));
}

}
