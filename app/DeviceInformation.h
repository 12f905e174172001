#pragma once

#include <QString>
#include <QStringView>

// What the connection workflow makes of the instrument's information texts.
namespace deviceinfo {

// The wavelength range is eleven characters: the minimum in characters 1 to 5, one separator,
// the maximum in characters 7 to 11 (400.0-700.0). Each number is read in the user's locale
// and rounded to one decimal; -1 stands for a number that is missing or unreadable.
struct WavelengthRange {
    double minimum = -1;
    double maximum = -1;
    bool valid = false;
};

WavelengthRange parseRangeText(QStringView rangeText);

// The product label of the set and scan panels.
QString productLabel(bool deviceOpen, QStringView model, double rangeMinimum, double rangeMaximum);

}
