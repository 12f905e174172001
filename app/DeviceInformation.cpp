/*
 * Reads the wavelength range text and builds the product label. Reading only checks that both
 * numbers are there; their limits and order are judged by the label.
 */
#include "app/DeviceInformation.h"

#include "app/AppTexts.h"
#include "common/NumberText.h"

namespace deviceinfo {

namespace {

constexpr int kRangeTextLength = 11;
constexpr int kModelLength = 4;
constexpr double kLabelRangeLowest = 100.0;
constexpr double kLabelRangeHighest = 950.0;

double parseRangeNumber(QStringView text)
{
    return numbertext::roundToTenth(numbertext::parseMachineDecimal(text, -1));
}

bool isKnownModel(QStringView model)
{
    // The length test must come first, as front() needs a non-empty view.
    return model.size() == kModelLength && model.front() == u'F' && numbertext::parseInteger(model.mid(1), -1) >= 0;
}

bool isLabelRange(double minimum, double maximum)
{
    // Both limits are inclusive, so 100 to 950 passes, while equal ends such as 500 and 500 do
    // not.
    return minimum >= kLabelRangeLowest && maximum >= kLabelRangeLowest && minimum <= kLabelRangeHighest &&
           maximum <= kLabelRangeHighest && minimum < maximum;
}

}

WavelengthRange parseRangeText(QStringView rangeText)
{
    WavelengthRange range;
    if (rangeText.size() != kRangeTextLength)
        return range;
    range.minimum = parseRangeNumber(rangeText.mid(0, 5));
    // The separator at index 5 is skipped without being checked.
    range.maximum = parseRangeNumber(rangeText.mid(6, 5));
    // A negative number marks an unreadable half, and one is enough to make the range invalid.
    range.valid = range.minimum >= 0 && range.maximum >= 0;
    return range;
}

QString productLabel(bool deviceOpen, QStringView model, double rangeMinimum, double rangeMaximum)
{
    if (!deviceOpen)
        return QString::fromLatin1(apptext::kLabelNoDevice);
    if (!isKnownModel(model) || !isLabelRange(rangeMinimum, rangeMaximum))
        return QString::fromLatin1(apptext::kLabelUnknownModel);
    return QString::fromLatin1(apptext::kLabelPrefix) + model.mid(1).toString() + QStringLiteral(" ( ") +
           numbertext::formatOneDecimal(rangeMinimum) + QStringLiteral(" nm - ") +
           numbertext::formatOneDecimal(rangeMaximum) + QStringLiteral(" nm )");
}

}
