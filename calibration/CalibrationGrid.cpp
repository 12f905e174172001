/*
 * Scans the loaded block for the operator's grid hint and for a cell with given positions. Both
 * queries check the two flags first, then walk the block the table holds, and return copies that
 * stay good after the next load.
 */
#include "calibration/CalibrationGrid.h"

namespace calibration {

namespace {

bool answers(const CalibrationTable &table)
{
    return table.flags().deviceOpen && table.flags().calibrationValid;
}

std::optional<GridColumn> columnRange(const CalibrationTableData &data, int column)
{
    std::optional<GridColumn> range;
    for (int row = 0; row < data.rowCount(); ++row) {
        const CalibrationCell &cell = data.cell(row, column);
        if (!cell.valid)
            continue;
        if (!range)
            range = GridColumn{data.columnFwhm(column), cell.cwl, cell.cwl};
        // Nothing is compared: the first valid cell gives the lowest CWL and the last one the
        // highest, which relies on rows ascending. With rows 400, 410 and 420 and no valid cell at
        // 400, the range is 410 to 420.
        range->highestCwl = cell.cwl;
    }
    return range;
}

}

std::optional<CalibrationGrid> gridOf(const CalibrationTable &table)
{
    if (!answers(table))
        return std::nullopt;
    const CalibrationTableData &data = *table.data();
    CalibrationGrid grid;
    grid.cwlStep = table.CalCwlStep();
    for (int column = 0; column < data.columnCount(); ++column) {
        if (const std::optional<GridColumn> range = columnRange(data, column))
            grid.columns.append(*range);
    }
    return grid;
}

std::optional<CalibrationCell> cellWithPositions(const CalibrationTable &table,
                                                 const std::array<std::int32_t, 3> &positions)
{
    if (!answers(table))
        return std::nullopt;
    const CalibrationTableData &data = *table.data();
    for (int row = 0; row < data.rowCount(); ++row) {
        for (int column = 0; column < data.columnCount(); ++column) {
            const CalibrationCell &cell = data.cell(row, column);
            // The valid test keeps a search for -1, -1, -1 from finding an unreachable cell.
            if (cell.valid && cell.position1 == positions[0] && cell.position2 == positions[1] &&
                cell.position3 == positions[2])
                return cell;
        }
    }
    return std::nullopt;
}

}
