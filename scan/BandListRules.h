#pragma once

#include "common/BandListEntry.h"
#include "common/CheckResult.h"

#include <QString>
#include <QStringView>

class CalibrationTable;

// The rules for one entry of a list of bands and for a timed run's settle time. An entry's band
// passes the set rules themselves, so a refused entry carries exactly the code and text a refused
// SETC (CWL and FWHM) or SETR (edges) would; then its dwell is tested.
namespace bandlist {

using EntryCheck = CheckResult<BandListEntry>;

// The two band texts as the set rules read them; the dwell in seconds, read as the other inputs
// are (a locale number or one with "."; anything else is 0), rounded to whole milliseconds and
// allowed from 0 to 600 s.
EntryCheck checkEntry(InputMode mode, QStringView first, QStringView second, QStringView dwellSeconds,
                      const CalibrationTable &table);

// A stored entry against the table as it is now: the table may have changed since the entry was
// added (another instrument, another calibration file).
EntryCheck recheckEntry(const BandListEntry &entry, const CalibrationTable &table);

// The settle time in milliseconds, read as the dwell is and rounded to whole milliseconds, 0 to 1000.
CheckResult<int> checkSettle(QStringView text);

// A dwell in seconds with three decimals and "." as the decimal point, as lists are written.
QString dwellSecondsText(qint32 dwellMs);

}
