/*
 * Judges the texts of an entry and of a settle time, and gives back either a value or a coded
 * failure. The band is checked first and by the set rules, so a bad band hides a bad dwell. A
 * stored entry is turned back into text and sent through the same band rules, which keeps one set
 * of rules for new and old entries.
 */
#include "scan/BandListRules.h"

#include "common/NarrowText.h"
#include "common/NumberText.h"
#include "scan/BandListConstants.h"
#include "wavelength/SetBandCheck.h"

#include <cmath>

namespace bandlist {

namespace {

CodedFailure bounded(const char *code, const char *prefix, const char *bound)
{
    return {code, narrowtext::Text(prefix) + ' ' + narrowtext::kLessOrEqual + ' ' + bound};
}

QString machineNumber(double value)
{
    return QString::number(value, 'f', 2);
}

}

EntryCheck checkEntry(InputMode mode, QStringView first, QStringView second, QStringView dwellSeconds,
                      const CalibrationTable &table)
{
    const wavelength::SetBandCheck band = wavelength::checkSetBand(mode, first, second, table);
    // A failure carries this entry too, with a dwell of 0 because none has been accepted yet.
    BandListEntry entry{mode, band.value, 0};
    if (!band.passed)
        return EntryCheck::fail(band.failure, entry);
    const double milliseconds = numbertext::parseDecimal(dwellSeconds, 0.0) * 1000.0;
    // Tested before rounding, so -0.4 ms is refused and does not become 0. The upper bound is
    // tested after it: 600000.4 ms rounds to 600000 and passes, 600000.6 ms does not.
    if (milliseconds < 0.0)
        return EntryCheck::fail({bandlisttext::kDwellInvalidCode, bandlisttext::kDwellInvalid}, entry);
    const double whole = std::nearbyint(milliseconds);
    if (whole > double(kMaxDwellMs))
        return EntryCheck::fail(
            bounded(bandlisttext::kDwellTooLongCode, bandlisttext::kSetDwell, bandlisttext::kMaxDwellText), entry);
    entry.dwellMs = static_cast<qint32>(whole);
    return EntryCheck::pass(entry);
}

EntryCheck recheckEntry(const BandListEntry &entry, const CalibrationTable &table)
{
    // An entry is checked by the pair it was given as, edges or CWL and FWHM, with two decimals.
    // The dwell is carried over untested, since its bounds do not depend on the table.
    const bool edges = entry.mode == InputMode::SwLw;
    const QString first = machineNumber(edges ? entry.band.sw : entry.band.cwl);
    const QString second = machineNumber(edges ? entry.band.lw : entry.band.fwhm);
    const wavelength::SetBandCheck band = wavelength::checkSetBand(entry.mode, first, second, table);
    if (!band.passed)
        return EntryCheck::fail(band.failure, entry);
    return EntryCheck::pass({entry.mode, band.value, entry.dwellMs});
}

CheckResult<int> checkSettle(QStringView text)
{
    // Rounding comes before both bounds here: 1000.4 passes as 1000, and -0.4 passes as 0.
    const double milliseconds = std::nearbyint(numbertext::parseDecimal(text, 0.0));
    if (milliseconds < 0.0)
        return CheckResult<int>::fail({bandlisttext::kSettleInvalidCode, bandlisttext::kSettleInvalid});
    if (milliseconds > double(kMaxSettleMs))
        return CheckResult<int>::fail(
            bounded(bandlisttext::kSettleTooLongCode, bandlisttext::kSetSettle, bandlisttext::kMaxSettleText));
    return CheckResult<int>::pass(static_cast<int>(milliseconds));
}

QString dwellSecondsText(qint32 dwellMs)
{
    // Three decimals keep each millisecond, so 1500 becomes "1.500" and reads back as 1500.
    return QString::number(double(dwellMs) / 1000.0, 'f', 3);
}

}
