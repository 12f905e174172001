/*
 * Answers range and lookup questions about the calibration block. Each query first checks both
 * flags through answers() and gives 0.0, false or a null pointer when one is off, so 0.0 alone
 * doesn't tell a closed table from a missing match. Minimum and maximum come from the order of
 * rows and columns, not from comparing values, so they hold only while both axes are filled in
 * ascending order.
 */
#include "calibration/CalibrationTable.h"

#include "common/NumberText.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace {

// Comparing bit patterns also lets a NaN match a NaN of the same bits, which == would not.
bool sameValue(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

}

CalibrationTable::CalibrationTable(const CalibrationFlags &flags)
    : m_flags(flags)
{
}

bool CalibrationTable::answers() const
{
    return m_flags.deviceOpen && m_flags.calibrationValid;
}

// The counts are plain fields; the loops never trust them beyond the block's capacity.
int CalibrationTable::usedRows() const
{
    return std::clamp(rowCount, 0, kMaxRows);
}

int CalibrationTable::usedColumns() const
{
    return std::clamp(columnCount, 0, kMaxColumns);
}

double CalibrationTable::CalMinCwl() const
{
    // Only the axis is read: a first row without a valid cell still gives the minimum.
    return answers() && usedRows() > 0 ? rowCwl[0] : 0.0;
}

double CalibrationTable::CalMaxCwl() const
{
    return answers() && usedRows() > 0 ? rowCwl[usedRows() - 1] : 0.0;
}

double CalibrationTable::CalMinFwhm() const
{
    return answers() && usedColumns() > 0 ? columnFwhm[0] : 0.0;
}

double CalibrationTable::CalMaxFwhm() const
{
    return answers() && usedColumns() > 0 ? columnFwhm[usedColumns() - 1] : 0.0;
}

double CalibrationTable::CalMinCwlForFwhm(double fwhm) const
{
    if (!answers())
        return 0.0;
    for (int column = 0; column < usedColumns(); ++column) {
        // The search doesn't stop at the first matching column: if that one has no valid cell, a
        // later column with the same FWHM can still answer.
        if (!sameValue(columnFwhm[column], fwhm))
            continue;
        for (int row = 0; row < usedRows(); ++row) {
            if (cells[row][column].valid)
                return cells[row][column].cwl;
        }
    }
    return 0.0;
}

double CalibrationTable::CalMaxCwlForFwhm(double fwhm) const
{
    if (!answers())
        return 0.0;
    for (int column = 0; column < usedColumns(); ++column) {
        if (!sameValue(columnFwhm[column], fwhm))
            continue;
        // Runs up from the last used row, so the first valid cell met is the highest. With rows
        // 400, 401 and 402 and no valid cell at 402, the result is 401.
        for (int row = usedRows() - 1; row >= 0; --row) {
            if (cells[row][column].valid)
                return cells[row][column].cwl;
        }
    }
    return 0.0;
}

double CalibrationTable::CalMinFwhmForCwl(double cwl) const
{
    if (!answers())
        return 0.0;
    for (int row = 0; row < usedRows(); ++row) {
        if (!sameValue(rowCwl[row], cwl))
            continue;
        for (int column = 0; column < usedColumns(); ++column) {
            if (cells[row][column].valid)
                return cells[row][column].fwhm;
        }
    }
    return 0.0;
}

double CalibrationTable::CalMaxFwhmForCwl(double cwl) const
{
    if (!answers())
        return 0.0;
    for (int row = 0; row < usedRows(); ++row) {
        if (!sameValue(rowCwl[row], cwl))
            continue;
        for (int column = usedColumns() - 1; column >= 0; --column) {
            if (cells[row][column].valid)
                return cells[row][column].fwhm;
        }
    }
    return 0.0;
}

double CalibrationTable::CalCwlStep() const
{
    // Only the first two rows are measured, so the step describes the whole table only if its rows
    // are evenly spaced. Rounding removes the binary residue of a difference such as 400.1 -
    // 400.0. A single row has no step and gives 0.0.
    return answers() && usedRows() > 1 ? numbertext::roundToTenth(rowCwl[1] - rowCwl[0]) : 0.0;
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
    // The pointer leads into the table's own block, so a later load changes what the caller sees
    // through it.
    return &cells[row][column];
}

int CalibrationTable::rowOf(double cwl) const
{
    for (int row = 0; row < usedRows(); ++row)
        if (sameValue(rowCwl[row], cwl))
            return row;
    return -1;
}

int CalibrationTable::columnOf(double fwhm) const
{
    for (int column = 0; column < usedColumns(); ++column)
        if (sameValue(columnFwhm[column], fwhm))
            return column;
    return -1;
}
