#pragma once

// A band in nm: its centre wavelength and width, and its short and long wavelength edges.
struct BandValues {
    double cwl = 0.0;
    double fwhm = 0.0;
    double sw = 0.0;
    double lw = 0.0;
};
