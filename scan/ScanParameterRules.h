#pragma once

#include "common/CheckResult.h"
#include "common/RemoteTargets.h"
#include "scan/ScanParameters.h"

class CalibrationTable;
class MainServices;

// The accepted scan, or the first failing test's code ("ERRSC01" ... "ERRSC22") and text.
using ScanCheckResult = CheckResult<ScanParameters>;

// Reads and rounds the five inputs and tests them, in a fixed order, against the fixed
// limits and the table; the first failing test decides.
ScanCheckResult evaluateScanInputs(const ScanInputTexts &inputs, const CalibrationTable &table);

// Operator start: a failure goes to the message bar in red. Only a pass changes accepted.
bool CheckScanParameters(MainServices &services, const CalibrationTable &table,
                         const ScanInputTexts &inputs, ScanParameters &accepted);

// Remote start: a failure is made the request's reply "SCAN FAIL" with its code and text before
// the message bar shows it. A pass makes no reply; the caller does.
bool CheckRemoteScanParameters(MainServices &services, const CalibrationTable &table,
                               const ScanInputTexts &inputs, ScanParameters &accepted, RemoteOutcome &reply);
