/*
 * Sums up a table column by column, and finds a cell again from its three positions. Both public
 * functions give nullopt unless the instrument is open and the table valid, then walk the cells
 * within counts clamped to the block's size. A table that answers but holds no valid cell still
 * gives a grid, one with an empty column list.
 */
#include "calibration/CalibrationGrid.h"

#include <algorithm>

namespace calibration {

namespace {

bool answers(const CalibrationTable &table)
{
    return table.flags().deviceOpen && table.flags().calibrationValid;
}

int usedRows(const CalibrationTable &table)
{
    return std::clamp(table.rowCount, 0, CalibrationTable::kMaxRows);
}

int usedColumns(const CalibrationTable &table)
{
    return std::clamp(table.columnCount, 0, CalibrationTable::kMaxColumns);
}

std::optional<GridColumn> columnRange(const CalibrationTable &table, int column)
{
    std::optional<GridColumn> range;
    for (int row = 0; row < usedRows(table); ++row) {
        const CalibrationCell &cell = table.cells[row][column];
        if (!cell.valid)
            continue;
        // Rows are taken to go up in CWL: the first valid cell sets both ends, and each later one
        // replaces the highest without a comparison. Valid cells at 400, 401 and 405 give 400 to
        // 405.
        if (!range)
            range = GridColumn{table.columnFwhm[column], cell.cwl, cell.cwl};
        range->highestCwl = cell.cwl;
    }
    return range;
}

}

std::optional<CalibrationGrid> gridOf(const CalibrationTable &table)
{
    if (!answers(table))
        return std::nullopt;
    CalibrationGrid grid;
    grid.cwlStep = table.CalCwlStep();
    for (int column = 0; column < usedColumns(table); ++column) {
        if (const std::optional<GridColumn> range = columnRange(table, column))
            grid.columns.append(*range);
    }
    return grid;
}

std::optional<CalibrationCell> cellWithPositions(const CalibrationTable &table,
                                                 const std::array<std::int32_t, 3> &positions)
{
    if (!answers(table))
        return std::nullopt;
    for (int row = 0; row < usedRows(table); ++row) {
        for (int column = 0; column < usedColumns(table); ++column) {
            const CalibrationCell &cell = table.cells[row][column];
            // The valid test keeps a search for -1, -1, -1 from finding a cell that was never
            // filled.
            if (cell.valid && cell.position1 == positions[0] && cell.position2 == positions[1] &&
                cell.position3 == positions[2])
                return cell;
        }
    }
    return std::nullopt;
}

}
