/*
 * Answers the range, step and cell queries on the current block. Each public query checks the
 * flags first, because the block stays in place while calibrationValid is clear and would
 * otherwise still be answered from. Minimum and maximum are taken from the first and last row or
 * column without comparing values, so they rely on the file listing both in ascending order.
 */
#include "calibration/CalibrationTable.h"

#include "common/NumberText.h"

#include <bit>
#include <cstdint>
#include <utility>

namespace {

// Callers have to pass a value taken from the table or parsed from the same text: 0.1 + 0.2 does
// not find a row at 0.3.
bool sameValue(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

}

CalibrationTable::CalibrationTable(const CalibrationFlags &flags)
    : m_flags(flags)
    , m_data(std::make_shared<const CalibrationTableData>())
{
}

void CalibrationTable::replace(std::shared_ptr<const CalibrationTableData> data)
{
    m_data = std::move(data);
}

bool CalibrationTable::answers() const
{
    return m_flags.deviceOpen && m_flags.calibrationValid;
}

double CalibrationTable::CalMinCwl() const
{
    return answers() && rowCount() > 0 ? rowCwl(0) : 0.0;
}

double CalibrationTable::CalMaxCwl() const
{
    return answers() && rowCount() > 0 ? rowCwl(rowCount() - 1) : 0.0;
}

double CalibrationTable::CalMinFwhm() const
{
    return answers() && columnCount() > 0 ? columnFwhm(0) : 0.0;
}

double CalibrationTable::CalMaxFwhm() const
{
    return answers() && columnCount() > 0 ? columnFwhm(columnCount() - 1) : 0.0;
}

double CalibrationTable::CalMinCwlForFwhm(double fwhm) const
{
    if (!answers())
        return 0.0;
    for (int column = 0; column < columnCount(); ++column) {
        // The search goes on after a matching column without a valid cell, so a later column of
        // the same width can still answer. cellAt differs: it looks at the first match only.
        if (!sameValue(columnFwhm(column), fwhm))
            continue;
        for (int row = 0; row < rowCount(); ++row) {
            if (cell(row, column).valid)
                return cell(row, column).cwl;
        }
    }
    return 0.0;
}

double CalibrationTable::CalMaxCwlForFwhm(double fwhm) const
{
    if (!answers())
        return 0.0;
    for (int column = 0; column < columnCount(); ++column) {
        if (!sameValue(columnFwhm(column), fwhm))
            continue;
        // Only the rows run backwards; among columns of equal width the first one with a valid
        // cell still wins.
        for (int row = rowCount() - 1; row >= 0; --row) {
            if (cell(row, column).valid)
                return cell(row, column).cwl;
        }
    }
    return 0.0;
}

double CalibrationTable::CalMinFwhmForCwl(double cwl) const
{
    if (!answers())
        return 0.0;
    for (int row = 0; row < rowCount(); ++row) {
        if (!sameValue(rowCwl(row), cwl))
            continue;
        for (int column = 0; column < columnCount(); ++column) {
            if (cell(row, column).valid)
                return cell(row, column).fwhm;
        }
    }
    return 0.0;
}

double CalibrationTable::CalMaxFwhmForCwl(double cwl) const
{
    if (!answers())
        return 0.0;
    for (int row = 0; row < rowCount(); ++row) {
        if (!sameValue(rowCwl(row), cwl))
            continue;
        for (int column = columnCount() - 1; column >= 0; --column) {
            if (cell(row, column).valid)
                return cell(row, column).fwhm;
        }
    }
    return 0.0;
}

double CalibrationTable::CalCwlStep() const
{
    // Only the first two rows are looked at, so rows 400, 405 and 415 give 5. The rounding removes
    // the binary noise of the subtraction.
    return answers() && rowCount() > 1 ? numbertext::roundToTenth(rowCwl(1) - rowCwl(0)) : 0.0;
}

bool CalibrationTable::CalHasCwl(double cwl) const
{
    return answers() && rowOf(cwl) >= 0;
}

const CalibrationCell *CalibrationTable::cellAt(double cwl, double fwhm) const
{
    if (!answers())
        return nullptr;
    const int row = rowOf(cwl);
    const int column = columnOf(fwhm);
    if (row < 0 || column < 0)
        return nullptr;
    return &cell(row, column);
}

// Does not check the flags, so callers do that first; -1 must not reach cell as an index.
int CalibrationTable::rowOf(double cwl) const
{
    for (int row = 0; row < rowCount(); ++row)
        if (sameValue(rowCwl(row), cwl))
            return row;
    return -1;
}

int CalibrationTable::columnOf(double fwhm) const
{
    for (int column = 0; column < columnCount(); ++column)
        if (sameValue(columnFwhm(column), fwhm))
            return column;
    return -1;
}
