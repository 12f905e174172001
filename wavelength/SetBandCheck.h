#pragma once

#include "common/BandValues.h"
#include "common/CheckResult.h"
#include "common/InputMode.h"

#include <QStringView>

class CalibrationTable;

namespace wavelength {

// A band in nm, each value rounded to two decimals.
using TargetBand = BandValues;

// The band as read, and, when a test failed, the first failing test's code and text.
using SetBandCheck = CheckResult<TargetBand>;

// Reads both texts (locale numbers, anything else 0, rounded to one decimal), forms the band
// and runs the band tests in their fixed order against the table.
SetBandCheck checkSetBand(InputMode mode, QStringView firstText, QStringView secondText,
                          const CalibrationTable &table);

}
