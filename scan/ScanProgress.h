#pragma once

#include "common/InstrumentReadings.h"
#include "common/RemoteListTarget.h"
#include "scan/ScanParameters.h"

#include <QString>
#include <QtGlobal>

// How far a scan has come, for the operator's progress line and for lab scripts alike.
namespace scan {

// The scan's steps follow the scan thread's own course: START rounded to 0.1 nm, then STEP on
// towards END, rounded again at every step, until the CWL would pass END. stepsDone counts
// the step being made or held; msSinceStepBegan is the time since it began. The time left
// holds each remaining step for its whole dwell and ends one dwell after the last step began,
// as the scan itself does. The result says running; whether a scan runs is the caller's to know.
ScanProgress progressOf(const ScanParameters &parameters, int stepsDone, qint64 msSinceStepBegan);

// The scan panel's progress line, for example "Step 2 of 3 · 501.0 nm · 3.9 s left"; from a
// minute on, the time left reads "2 min 05 s left". Empty while no scan runs.
QString progressLine(const ScanProgress &progress);

// The same for a timed run of a list: "Entry 2 of 3 · 510.0 nm / 20.0 nm · 1.4 s left". Empty
// while no run runs.
QString progressLine(const ListProgress &progress);

// Where stepping through a list stands: "Entry 2 of 3 · 510.0 nm / 20.0 nm".
QString entryLine(int entry, int entryCount, double cwl, double fwhm);

}
