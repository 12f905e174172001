/*
 * Turns the five scan input texts into an accepted scan, or into the code and message of the first
 * rule they break. The texts are parsed and rounded once, then pass through the sign, table range,
 * grid and direction tests in that order, and later tests rely on the earlier ones having passed.
 * The operator and remote entry points share one path and differ in the origin they record and in
 * whether the caller receives the reply.
 */
#include "scan/ScanParameterRules.h"

#include "calibration/CalibrationTable.h"
#include "common/NumberText.h"
#include "common/PanelFlow.h"
#include "scan/ScanConstants.h"

#include <cmath>
#include <optional>

namespace {

using narrowtext::Text;
using Failure = std::optional<CodedFailure>;

struct RoundedInputs {
    double start;
    double end;
    double fwhm;
    double step;
    double timeDelay;
};

struct TableBounds {
    double minCwl;
    double maxCwl;
    double minFwhm;
    double maxFwhm;
    double cwlStep;
};

// Rounding comes before the tests, so the number tested is also the number scanned: 500.04 is
// checked and accepted as 500.0.
double readInput(const QString &text)
{
    return numbertext::roundToTenth(numbertext::parseDecimal(text, 0.0));
}

// Pads to two digits: 7 gives "ERRSC07" and 13 gives "ERRSC13".
Text codeOf(int testNumber)
{
    return Text(scantext::kRuleCodePrefix) + Text::number(testNumber).rightJustified(2, '0');
}

CodedFailure plainFailure(int testNumber, const char *text)
{
    return {codeOf(testNumber), Text(text)};
}

Text boundText(double bound)
{
    return narrowtext::fromDisplay(numbertext::formatOneDecimal(bound));
}

CodedFailure rangeFailure(int testNumber, const char *prefix, const char *sign, const Text &bound)
{
    return {codeOf(testNumber), Text(prefix) + ' ' + sign + ' ' + bound};
}

CodedFailure belowFailure(int testNumber, const char *prefix, const Text &bound)
{
    return rangeFailure(testNumber, prefix, narrowtext::kGreaterOrEqual, bound);
}

CodedFailure aboveFailure(int testNumber, const char *prefix, const Text &bound)
{
    return rangeFailure(testNumber, prefix, narrowtext::kLessOrEqual, bound);
}

// Zero is not refused here; it goes on to the range tests, which name the bound it misses.
Failure testSigns(const RoundedInputs &in)
{
    if (in.start < 0)
        return plainFailure(1, scantext::kStartInvalid);
    if (in.end < 0)
        return plainFailure(2, scantext::kEndInvalid);
    if (in.fwhm < 0)
        return plainFailure(3, scantext::kFwhmInvalid);
    if (in.step < 0)
        return plainFailure(4, scantext::kStepInvalid);
    if (in.timeDelay < 0)
        return plainFailure(5, scantext::kTimeDelayInvalid);
    return std::nullopt;
}

// Whole tenths of a nanometre, kept as a double so that no value is too large to hold.
double tenths(double value)
{
    return std::nearbyint(value * 10.0);
}

Failure testStepGrid(double step, double tableStep)
{
    const double tableTenths = tenths(tableStep);
    // Must come before the fmod: a zero divisor gives NaN, which compares unequal to 0.0, so each
    // step would be refused as off the grid instead of pointing to the table.
    if (tableTenths == 0.0)
        return plainFailure(13, scantext::kNoTableStep);
    if (std::fmod(tenths(step), tableTenths) != 0.0)
        return plainFailure(13, scantext::kStepOffGrid);
    return std::nullopt;
}

Failure testTableRanges(const RoundedInputs &in, const TableBounds &table)
{
    using namespace scantext;
    if (in.start < table.minCwl)
        return belowFailure(6, kSetStart, boundText(table.minCwl));
    if (in.start > table.maxCwl)
        return aboveFailure(7, kSetStart, boundText(table.maxCwl));
    if (in.end < table.minCwl)
        return belowFailure(8, kSetEnd, boundText(table.minCwl));
    if (in.end > table.maxCwl)
        return aboveFailure(9, kSetEnd, boundText(table.maxCwl));
    if (in.fwhm < table.minFwhm)
        return belowFailure(10, kSetFwhm, boundText(table.minFwhm));
    if (in.fwhm > table.maxFwhm)
        return aboveFailure(11, kSetFwhm, boundText(table.maxFwhm));
    // A step of 0 fails here against a positive table step. If the table step is 0 it gets past
    // this line, and the grid test then reports the missing table step.
    if (in.step < table.cwlStep)
        return belowFailure(12, kSetStep, boundText(table.cwlStep));
    if (const Failure grid = testStepGrid(in.step, table.cwlStep))
        return grid;
    if (in.timeDelay < scan::kMinTimeDelay)
        return belowFailure(14, kSetTimeDelay, Text(scan::kMinTimeDelayText));
    if (in.timeDelay > scan::kMaxTimeDelay)
        return aboveFailure(15, kSetTimeDelay, Text(scan::kMaxTimeDelayText));
    return std::nullopt;
}

Failure testGrid(const RoundedInputs &in, const CalibrationTable &table)
{
    if (!table.CalHasCwl(in.start))
        return plainFailure(16, scantext::kStartOffGrid);
    if (!table.CalHasCwl(in.end))
        return plainFailure(17, scantext::kEndOffGrid);
    // The exact comparison works on the rounded value, so 10.04 has already become 10.0 and
    // passes, while 10.5 fails.
    if (in.fwhm != std::nearbyint(in.fwhm))
        return plainFailure(18, scantext::kFwhmNotWhole);
    return std::nullopt;
}

// The FWHM's own CWL range matters only at the end the scan runs from and the end it runs to.
Failure testDirection(const RoundedInputs &in, double minForFwhm, double maxForFwhm)
{
    using namespace scantext;
    // Two tests are enough for each direction: with start below end, a start at or above the
    // minimum and an end at or below the maximum keep both inside. For an FWHM range of 450 to
    // 650, a scan from 400 to 600 fails test 19 and one from 600 to 700 fails test 20.
    if (in.start < in.end) {
        if (in.start < minForFwhm)
            return belowFailure(19, kSetStart, boundText(minForFwhm));
        if (in.end > maxForFwhm)
            return aboveFailure(20, kSetEnd, boundText(maxForFwhm));
    } else if (in.start > in.end) {
        if (in.start > maxForFwhm)
            return aboveFailure(21, kSetStart, boundText(maxForFwhm));
        if (in.end < minForFwhm)
            return belowFailure(22, kSetEnd, boundText(minForFwhm));
    }
    return std::nullopt;
}

}

ScanCheckResult evaluateScanInputs(const ScanInputTexts &inputs, const CalibrationTable &table)
{
    const RoundedInputs in{readInput(inputs.start), readInput(inputs.end), readInput(inputs.fwhm),
                           readInput(inputs.step), readInput(inputs.timeDelay)};
    const TableBounds bounds{table.CalMinCwl(), table.CalMaxCwl(), table.CalMinFwhm(),
                             table.CalMaxFwhm(), table.CalCwlStep()};

    // Signs go first so that a negative START is reported as invalid (01) and not as below the
    // table's minimum (06).
    if (Failure failure = testSigns(in))
        return ScanCheckResult::fail(*failure);
    if (Failure failure = testTableRanges(in, bounds))
        return ScanCheckResult::fail(*failure);
    if (Failure failure = testGrid(in, table))
        return ScanCheckResult::fail(*failure);

    // Looked up only now, when the FWHM is known to be a whole number within the table's range.
    const double minForFwhm = table.CalMinCwlForFwhm(in.fwhm);
    const double maxForFwhm = table.CalMaxCwlForFwhm(in.fwhm);
    if (Failure failure = testDirection(in, minForFwhm, maxForFwhm))
        return ScanCheckResult::fail(*failure);

    // The values are given by position, so their order must stay that of the ScanParameters
    // members. The two FWHM bounds go along because ScanFlow builds its view range from them.
    return ScanCheckResult::pass({in.start, in.end, in.fwhm, in.step, in.timeDelay, minForFwhm, maxForFwhm});
}

namespace {

// Writes one of its two outputs: accepted on a pass, reply on a failure. The other keeps what the
// caller had in it.
bool checkScan(MainServices &services, panelflow::Origin origin, const CalibrationTable &table,
               const ScanInputTexts &inputs, ScanParameters &accepted, RemoteOutcome &reply)
{
    const ScanCheckResult result = evaluateScanInputs(inputs, table);
    if (!result.passed) {
        // A refused scan is recorded without values: they failed to read as a scan.
        reply = panelflow::reportFailure(services, MoveRecordEntry::asked(origin, MoveAction::ScanStart),
                                         scantext::kReplyScanFail, result.failure);
        return false;
    }
    accepted = result.value;
    return true;
}

}

bool CheckScanParameters(MainServices &services, const CalibrationTable &table,
                         const ScanInputTexts &inputs, ScanParameters &accepted)
{
    // An operator has no request to answer, so the reply is dropped here; the failure has been
    // reported by then.
    RemoteOutcome noReply;
    return checkScan(services, panelflow::Origin::Operator, table, inputs, accepted, noReply);
}

bool CheckRemoteScanParameters(MainServices &services, const CalibrationTable &table,
                               const ScanInputTexts &inputs, ScanParameters &accepted, RemoteOutcome &reply)
{
    return checkScan(services, panelflow::Origin::Remote, table, inputs, accepted, reply);
}
