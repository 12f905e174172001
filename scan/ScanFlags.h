#pragma once

// The scan panel's scan state, as the scan flow reads it from the sequence engine that runs the
// scan's steps, on the GUI thread.
struct ScanFlags {
    bool ScanRunning = false;   // started and its end not yet reported
    bool StopRequested = false; // no further steps; report the scan as aborted
    bool ScanFinished = false;  // the last step is made; no further steps
    bool ScanSucceeded = false; // with ScanFinished: ran past END without a failed move
    bool PanelClosing = false;  // supervision and steps stop for good
};
