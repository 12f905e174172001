#pragma once

#include "common/DeviceMessages.h"

// The scan subsystem's limits, timings, message texts and remote reply words; the refusals and
// the Reset flow use the device messages that the other panels share. Texts are narrow (see
// NarrowText.h); the operator path and the remote path use the same ones.
namespace scan {

// Dwell bounds, inclusive, and the texts the range messages show for them.
inline constexpr double kMinTimeDelay = 0.1;
inline constexpr double kMaxTimeDelay = 600.0;
inline constexpr char kMinTimeDelayText[] = "0.1";
inline constexpr char kMaxTimeDelayText[] = "600.0";

// The supervision's interval.
inline constexpr int kSupervisionMs = 1000;

// A remote stop of a scan or a run is answered once it has ended, or after this long without an end.
inline constexpr int kStopDeadlineMs = 3000;

// The position view shows this much beyond the calibrated CWL range on each side.
inline constexpr double kViewMarginNm = 10.0;

}

namespace scantext {

// Parameter rules; a code is "ERRSC" and the test's two-digit number.
inline constexpr char kRuleCodePrefix[] = "ERRSC";
inline constexpr char kStartInvalid[] = "[START] value is invalid.";
inline constexpr char kEndInvalid[] = "[END] value is invalid.";
inline constexpr char kFwhmInvalid[] = "[FWHM] value is invalid.";
inline constexpr char kStepInvalid[] = "[STEP] value is invalid.";
inline constexpr char kTimeDelayInvalid[] = "[TimeDelay] value is invalid.";
inline constexpr char kSetStart[] = "Out of range. Please set [START]";
inline constexpr char kSetEnd[] = "Out of range. Please set [END]";
inline constexpr char kSetFwhm[] = "Out of range. Please set [FWHM]";
inline constexpr char kSetStep[] = "Out of range. Please set [STEP]";
inline constexpr char kSetTimeDelay[] = "Out of range. Please set [TimeDelay]";
inline constexpr char kStepOffGrid[] = "The decimal place of [STEP] must be an even integer.";
inline constexpr char kStartOffGrid[] = "The decimal place of [START] must be an even integer.";
inline constexpr char kEndOffGrid[] = "The decimal place of [END] must be an even integer.";
inline constexpr char kFwhmNotWhole[] = "[FWHM] must be a positive integer value.";
// A table without a CWL step (none loaded, or a single row) gives the step test no divisor.
inline constexpr char kNoTableStep[] =
    "The calibration table has no CWL step. Please reload the calibration file.";

// Message bar and remote replies of the panel and the supervision.
inline constexpr char kScanning[] = "Scanning...";
inline constexpr char kScanAborted[] = "Scan aborted.";
inline constexpr char kScanSuccessful[] = "Scan successful.";
inline constexpr char kScanFailureCode[] = "ERRDV05";
inline constexpr char kScanFailure[] = "Scan failure.";
inline constexpr char kCantStop[] = "Can't stop scan process.";
inline constexpr char kNoScan[] = "No Scan.";

inline constexpr char kReplyScanOk[] = "SCAN OK";
inline constexpr char kReplyScanFail[] = "SCAN FAIL";
inline constexpr char kReplyScanAbort[] = "SCAN ABORT";
inline constexpr char kReplyScanSuccess[] = "SCAN SUCCESS";
inline constexpr char kReplyStopOk[] = "STOP OK";
inline constexpr char kReplyStopFail[] = "STOP FAIL";

}
