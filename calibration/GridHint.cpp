/*
 * Turns the grid summary into one line of text for the operator, merging the CWL ranges of the
 * columns into one and listing their FWHM values in table order.
 */
#include "calibration/GridHint.h"

#include "common/NumberText.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace calibration {

namespace {

// FWHM values are whole in any table a band can be set from; a fraction is still shown.
QString fwhmText(double fwhm)
{
    // 10.0 becomes "10", while 12.5 fails the test and keeps its decimal.
    if (fwhm == std::nearbyint(fwhm))
        return QString::number(static_cast<long long>(fwhm));
    return numbertext::formatOneDecimal(fwhm);
}

}

QString gridHint(const std::optional<CalibrationGrid> &grid)
{
    if (!grid || grid->columns.isEmpty())
        return {};
    // Starting from the first column is possible because an empty list has already returned.
    // Columns of 400 to 650 and 420 to 700 merge to 400 to 700, a range that no single column need
    // cover.
    double lowest = grid->columns.front().lowestCwl;
    double highest = grid->columns.front().highestCwl;
    QStringList fwhms;
    for (const GridColumn &column : grid->columns) {
        lowest = std::min(lowest, column.lowestCwl);
        highest = std::max(highest, column.highestCwl);
        fwhms << fwhmText(column.fwhm);
    }
    return numbertext::formatOneDecimal(lowest) + QChar(0x2013) + numbertext::formatOneDecimal(highest)
        + QStringLiteral(" nm, step ") + numbertext::formatOneDecimal(grid->cwlStep) + QStringLiteral(" ")
        + QChar(0x00B7) + QStringLiteral(" FWHM ") + fwhms.join(QLatin1Char(' '));
}

}
