/*
 * Reads, rounds and prints decimal numbers by shared rules. Both decimal parsers go through
 * parseIn, both roundings through roundScaled and both formats through formatFixed, so a rule
 * changed there changes for each pair.
 */
#include "common/NumberText.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace numbertext {

namespace {

// Beyond 2^52 a double has no fractional part left to round.
constexpr double kNoFractionLimit = 4503599627370496.0;

double roundScaled(double value, double scale)
{
    const double scaled = value * scale;
    if (!std::isfinite(scaled) || std::fabs(scaled) >= kNoFractionLimit)
        return value;
    // 512.74 to tenths: 5127.4 becomes 5127, then 512.7. A half goes to the even side: 0.25 gives
    // 2.5, then 2, then 0.2.
    return std::nearbyint(scaled) / scale;
}

double parseIn(QLocale locale, QStringView text, double fallback)
{
    // The locale is a copy, so this option does not reach the program's default locale.
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = locale.toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(value) ? value : fallback;
}

QChar displayedDecimalPoint()
{
    const QString point = QLocale().decimalPoint();
    return point.size() == 1 && point.front().unicode() < 0x80 ? point.front() : u'.';
}

QString formatFixed(double value, int decimals)
{
    // Negative zero compares equal to 0.0, so plain zero is formatted in its place.
    QString text = QLocale::c().toString(value == 0.0 ? 0.0 : value, 'f', decimals);
    text.replace(u'.', displayedDecimalPoint());
    return text;
}

}

double parseDecimal(QStringView text, double fallback)
{
    // NaN can mark a failed first attempt because parseIn returns nothing but finite values or its
    // fallback.
    const double notANumber = std::numeric_limits<double>::quiet_NaN();
    const double value = parseIn(QLocale(), text, notANumber);
    return std::isnan(value) ? parseMachineDecimal(text, fallback) : value;
}

double parseMachineDecimal(QStringView text, double fallback)
{
    return parseIn(QLocale::c(), text, fallback);
}

int parseInteger(QStringView text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : fallback;
}

double roundToTenth(double value)
{
    return roundScaled(value, 10.0);
}

double roundToHundredth(double value)
{
    return roundScaled(value, 100.0);
}

QString formatOneDecimal(double value)
{
    return formatFixed(value, 1);
}

QString formatTwoDecimals(double value)
{
    return formatFixed(value, 2);
}

}
