/*
 * Turns two typed numbers into a band and tests it against the calibration table. The texts are
 * read and rounded, the band is formed from them, and ten tests run in a fixed order; the first
 * that fails ends the check with its code and text. Both outcomes carry the band, and nothing is
 * kept between calls.
 */
#include "wavelength/SetBandCheck.h"

#include "calibration/CalibrationTable.h"
#include "common/NumberText.h"
#include "wavelength/SetTexts.h"

#include <cmath>

namespace wavelength {

namespace {

double readInput(QStringView text)
{
    return numbertext::roundToTenth(numbertext::parseDecimal(text, 0.0));
}

// Two decimals are enough for the middle of two tenths: 500.1 and 510 give CWL 505.05 and FWHM
// 9.9. The rounding also clears the binary remainder of the sums, which could upset the later test
// for a whole number.
TargetBand formBand(InputMode mode, double first, double second)
{
    using numbertext::roundToHundredth;
    TargetBand band;
    if (mode == InputMode::SwLw) {
        band.sw = roundToHundredth(first);
        band.lw = roundToHundredth(second);
        band.cwl = roundToHundredth((second + first) * 0.5);
        band.fwhm = roundToHundredth(second - first);
    } else {
        band.cwl = roundToHundredth(first);
        band.fwhm = roundToHundredth(second);
        band.sw = roundToHundredth(first - second * 0.5);
        band.lw = roundToHundredth(first + second * 0.5);
    }
    return band;
}

narrowtext::Text number(double value)
{
    return narrowtext::fromDisplay(numbertext::formatOneDecimal(value));
}

narrowtext::Text bounded(const narrowtext::Text &prefix, const char *sign, double bound)
{
    return prefix + ' ' + sign + ' ' + number(bound);
}

// The range text of the FWHM-specific CWL limits names the band's own FWHM.
narrowtext::Text boundedAtFwhm(const SetCheckTexts &texts, double fwhm, const char *sign,
                               double bound)
{
    const narrowtext::Text prefix = narrowtext::Text(texts.ifFwhmIs) + ' ' + number(fwhm) + ' '
        + texts.pleaseSetCwl;
    return bounded(prefix, sign, bound);
}

// Rows count from 1 and the codes from 0: row 3 takes codes[2], which is ERRSE03 or ERRSE13 by
// mode.
SetBandCheck failure(const SetCheckTexts &texts, int row, const narrowtext::Text &text, const TargetBand &band)
{
    return SetBandCheck::fail({texts.codes[static_cast<std::size_t>(row - 1)], text}, band);
}

bool isWholeNumber(double value)
{
    return value == std::nearbyint(value);
}

}

SetBandCheck checkSetBand(InputMode mode, QStringView firstText, QStringView secondText,
                          const CalibrationTable &table)
{
    using narrowtext::kGreaterOrEqual;
    using narrowtext::kLessOrEqual;
    const SetCheckTexts &texts = mode == InputMode::SwLw ? kSwLwCheckTexts : kCwlFwhmCheckTexts;

    const double first = readInput(firstText);
    const double second = readInput(secondText);
    const double minCwl = table.CalMinCwl();
    const double maxCwl = table.CalMaxCwl();
    const double minFwhm = table.CalMinFwhm();
    const double maxFwhm = table.CalMaxFwhm();
    const TargetBand band = formBand(mode, first, second);
    const auto fail = [&](int row, const narrowtext::Text &text) { return failure(texts, row, text, band); };

    // These two tests look at the inputs, not the band, so a second edge below the first gets
    // through here and is caught by row 5 as too narrow.
    if (first < 0.0)
        return fail(1, texts.firstInputInvalid);
    if (second < 0.0)
        return fail(2, texts.secondInputInvalid);
    if (band.cwl < minCwl)
        return fail(3, bounded(texts.cwlOutOfRange, kGreaterOrEqual, minCwl));
    if (band.cwl > maxCwl)
        return fail(4, bounded(texts.cwlOutOfRange, kLessOrEqual, maxCwl));
    if (band.fwhm < minFwhm)
        return fail(5, bounded(texts.fwhmBelowRange, kGreaterOrEqual, minFwhm));
    if (band.fwhm > maxFwhm)
        return fail(6, bounded(texts.fwhmAboveRange, kLessOrEqual, maxFwhm));
    // Comes after the range tests, since a value outside the table has no row either and would get
    // this less telling message.
    if (!table.CalHasCwl(band.cwl))
        return fail(7, texts.cwlNotInTable);
    if (!isWholeNumber(band.fwhm))
        return fail(8, texts.fwhmNotWhole);

    // Asked only once the FWHM is known to be whole and in range. A whole number without a column,
    // such as 12, gets 0.0 as its highest CWL and so fails row 10.
    const double minCwlAtFwhm = table.CalMinCwlForFwhm(band.fwhm);
    const double maxCwlAtFwhm = table.CalMaxCwlForFwhm(band.fwhm);
    if (band.cwl < minCwlAtFwhm)
        return fail(9, boundedAtFwhm(texts, band.fwhm, kGreaterOrEqual, minCwlAtFwhm));
    if (band.cwl > maxCwlAtFwhm)
        return fail(10, boundedAtFwhm(texts, band.fwhm, kLessOrEqual, maxCwlAtFwhm));

    return SetBandCheck::pass(band);
}

}
