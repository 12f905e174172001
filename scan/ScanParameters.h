#pragma once

#include <QString>

// The five scan inputs as the fields hold them: START, END, FWHM, STEP (nm) and the
// dwell TimeDelay (s).
struct ScanInputTexts {
    QString start;
    QString end;
    QString fwhm;
    QString step;
    QString timeDelay;
};

// A scan the rules accepted, every value already rounded to one decimal place. The FWHM's
// own CWL range comes from the table's valid cells at that FWHM.
struct ScanParameters {
    double start = 0.0;
    double end = 0.0;
    double fwhm = 0.0;
    double step = 0.0;
    double timeDelay = 0.0;
    double MinCwlForFwhm = 0.0;
    double MaxCwlForFwhm = 0.0;
};
