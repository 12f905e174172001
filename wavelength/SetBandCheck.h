#pragma once

#include "CheckResult.h"
#include "InputMode.h"

#include <QStringView>

class CalibrationTable;

namespace wavelength {

// A band in nm, each value rounded to two decimals.
struct TargetBand {
    double cwl = 0.0;
    double fwhm = 0.0;
    double sw = 0.0;
    double lw = 0.0;
};

// The band when every test passed, otherwise the first failing test's code and text.
using SetBandCheck = CheckResult<TargetBand>;

// Reads both texts (locale numbers, anything else 0, rounded to one decimal), forms the band
// and runs the band tests in their fixed order against the table.
SetBandCheck checkSetBand(InputMode mode, QStringView firstText, QStringView secondText,
                          const CalibrationTable &table);

}
