#pragma once

#include "common/InstrumentReadings.h"
#include "scan/ScanParameters.h"
#include "scan/Sequence.h"

#include <QList>
#include <QString>
#include <QtGlobal>

// A scan's course and how far a scan or a run has come, for the operator's progress lines and
// for lab scripts alike.
namespace scan {

// The scan's steps: START rounded to 0.1 nm, then STEP on towards END, rounded again at every
// step so that no error accumulates, until the CWL would pass END. Each band is held its
// dwell, TimeDelay in whole milliseconds truncated, plus the settle time.
QList<sequence::Step> stepsOf(const ScanParameters &parameters, int settleMs);

// The scan panel's progress line, for example "Step 2 of 3 · 501.0 nm · 3.9 s left", and the
// list window's, "Entry 2 of 3 · 510.0 nm / 20.0 nm · 1.4 s left"; from a minute on, the time
// left reads "2 min 05 s left". Empty while nothing runs.
QString progressLine(const SequenceProgress &progress);

// Where stepping through a list stands: "Entry 2 of 3 · 510.0 nm / 20.0 nm".
QString entryLine(int entry, int entryCount, double cwl, double fwhm);

}
