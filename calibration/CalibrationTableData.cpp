/*
 * Sizes a table's three vectors once, from clamped counts, and later moves them out whole into a
 * shared read-only block.
 */
#include "calibration/CalibrationTableData.h"

#include <algorithm>
#include <utility>

CalibrationTableBuilder::CalibrationTableBuilder(int rows, int columns)
{
    // Clamped while still signed: -5 rows become 0, not a huge unsigned count, and 1500 become
    // 1000.
    const std::size_t rowCount = std::size_t(std::clamp(rows, 0, CalibrationTableData::kMaxRows));
    const std::size_t columnCount = std::size_t(std::clamp(columns, 0, CalibrationTableData::kMaxColumns));
    m_data.m_rowCwl.resize(rowCount);
    m_data.m_columnFwhm.resize(columnCount);
    m_data.m_cells.resize(rowCount * columnCount);
}

std::shared_ptr<const CalibrationTableData> CalibrationTableBuilder::freeze()
{
    return std::make_shared<const CalibrationTableData>(std::exchange(m_data, {}));
}
