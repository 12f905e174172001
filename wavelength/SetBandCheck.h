#pragma once

#include "BandValues.h"
#include "NarrowText.h"

#include <QStringView>

class CalibrationTable;

namespace wavelength {

// How the set panel's two fields are read: CWL and FWHM, or the band's two edges.
enum class InputMode : int { CwlFwhm = 0, SwLw = 1 };

// A band in nm, each value rounded to two decimals.
using TargetBand = BandValues;

// The outcome of testing two typed values against the table: the band as read, and, when a
// test failed, the first failing test's code and text.
struct SetBandCheck {
    bool passed = false;
    TargetBand band;
    narrowtext::Text errorCode;
    narrowtext::Text errorText;
};

// Reads both texts (locale numbers, anything else 0, rounded to one decimal), forms the band
// and runs the band tests in their fixed order against the table.
SetBandCheck checkSetBand(InputMode mode, QStringView firstText, QStringView secondText,
                          const CalibrationTable &table);

// The message-bar form of a coded error: code, " : ", text.
narrowtext::Text codedMessage(const narrowtext::Text &code, const narrowtext::Text &text);

}
