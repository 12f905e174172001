#pragma once

#include "common/BandValues.h"
#include "common/InputMode.h"

#include <QtGlobal>

// One band of a list of bands: the band as the set rules accepted it, the way it was given (by
// CWL and FWHM or by its edges, so a later check reports it in the same terms), and how long a
// timed run holds it. A dwell of 0 holds the band until the next step is asked for.
struct BandListEntry {
    InputMode mode = InputMode::CwlFwhm;
    BandValues band;
    qint32 dwellMs = 0;

    friend bool operator==(const BandListEntry &a, const BandListEntry &b)
    {
        return a.mode == b.mode && a.band.cwl == b.band.cwl && a.band.fwhm == b.band.fwhm && a.band.sw == b.band.sw &&
               a.band.lw == b.band.lw && a.dwellMs == b.dwellMs;
    }
};
