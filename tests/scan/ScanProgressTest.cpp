/*
 * Checks the progress arithmetic of a scan without running one, and then the text built from it.
 * Parameters pass through scan::stepsOf to a step list, and sequence::progressOf turns that list,
 * the number of steps begun and the time left in the current dwell into counts, CWL and seconds
 * left. The line test bypasses that path and feeds hand-made values to scan::progressLine.
 */
#include "scan/ScanProgress.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

ScanParameters scanOf(double start, double end, double step, double timeDelay)
{
    ScanParameters parameters;
    parameters.start = start;
    parameters.end = end;
    parameters.fwhm = 10.0;
    parameters.step = step;
    parameters.timeDelay = timeDelay;
    return parameters;
}

struct ProgressCase {
    const char *name;
    ScanParameters parameters;
    // Counts the step under way as done, so 1 means the first step has begun and 0 that none has.
    int stepsDone;
    qint64 msSinceStepBegan;
    int expectedStepCount;
    double expectedCwl;
    double expectedSecondsLeft;
};

class ScanProgressTable : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(ScanProgressTable, CountsStepsAndTimeAsTheScanMakesThem)
{
    const ProgressCase &c = GetParam();

    // The scan holds each step for its dwell from the step's beginning.
    const QList<sequence::Step> steps = scan::stepsOf(c.parameters, 0);
    const qint64 dwellMs = steps.isEmpty() ? 0 : *steps.first().holdMs;
    // Held to 0..dwell, so a step that overstays adds no negative time: 2500 ms into a 2000 ms
    // dwell leaves 0, not -500.
    const qint64 currentLeftMs = std::clamp(dwellMs - c.msSinceStepBegan, qint64(0), dwellMs);
    const SequenceProgress progress =
        sequence::progressOf(SequenceProgress::Kind::Scan, steps, c.stepsDone, currentLeftMs);

    EXPECT_TRUE(progress.running);
    EXPECT_EQ(progress.step, c.stepsDone);
    EXPECT_EQ(progress.stepCount, c.expectedStepCount);
    // Compared exactly on purpose: a CWL that gathered rounding error over the steps would fail
    // here.
    EXPECT_EQ(progress.cwl, c.expectedCwl);
    EXPECT_NEAR(progress.secondsLeft, c.expectedSecondsLeft, 1e-9);
}

// Time left is the rest of the current dwell plus a full dwell for each later step.
// MiddleStepHalfHeld has 1 s of its 2 s left and one step to come, hence 3.0; before the first
// step the three dwells alone count, hence 6.0.
INSTANTIATE_TEST_SUITE_P(
    Courses, ScanProgressTable,
    ::testing::Values(
        // 500, 501, 502: ends one dwell after the step at 502 began.
        ProgressCase{"BeforeTheFirstStep", scanOf(500, 502, 1, 2), 0, 0, 3, 500.0, 6.0},
        ProgressCase{"FirstStepJustBegun", scanOf(500, 502, 1, 2), 1, 0, 3, 500.0, 6.0},
        ProgressCase{"MiddleStepHalfHeld", scanOf(500, 502, 1, 2), 2, 1000, 3, 501.0, 3.0},
        ProgressCase{"LastStepHeldThrough", scanOf(500, 502, 1, 2), 3, 2500, 3, 502.0, 0.0},
        ProgressCase{"Downwards", scanOf(510, 500, 2.5, 1), 2, 0, 5, 507.5, 4.0},
        ProgressCase{"EndOffTheGridStopsShortOfIt", scanOf(500, 503.5, 1, 1), 4, 1000, 4, 503.0, 0.0},
        ProgressCase{"StartEqualsEnd", scanOf(512.5, 512.5, 1, 0.5), 1, 100, 1, 512.5, 0.4},
        // A tenth of a nanometre a step, 3001 steps: rounding at every step keeps the grid.
        ProgressCase{"TenthSteps", scanOf(400, 700, 0.1, 0.1), 2001, 0, 3001, 600.0, 100.1},
        // The dwell counts in whole milliseconds, truncated.
        ProgressCase{"DwellTruncatedToMilliseconds", scanOf(500, 501, 1, 0.0015), 0, 0, 2, 500.0, 0.002}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ScanProgressLine, ShowsStepCwlAndTimeLeft)
{
    struct LineCase {
        SequenceProgress progress;
        const char *expected;
    };
    constexpr SequenceProgress::Kind kScan = SequenceProgress::Kind::Scan;
    constexpr SequenceProgress::Kind kRun = SequenceProgress::Kind::Run;
    // Below a minute the time shows one decimal, above it whole seconds rounded up, so 125.2 gives
    // 2 min 06 s. 59.95 would read 60.0 s at one decimal and so takes the minute form. The scan's
    // line leaves out the FWHM, the run's shows it.
    const LineCase cases[] = {
        {{true, kScan, 2, 3, 501.0, 10.0, 3.9}, "Step 2 of 3 · 501.0 nm · 3.9 s left"},
        {{true, kScan, 0, 3, 500.0, 10.0, 6.0}, "Step 0 of 3 · 500.0 nm · 6.0 s left"},
        {{true, kScan, 1, 3001, 400.0, 10.0, 59.95}, "Step 1 of 3001 · 400.0 nm · 1 min 00 s left"},
        {{true, kScan, 1, 3001, 400.0, 10.0, 125.2}, "Step 1 of 3001 · 400.0 nm · 2 min 06 s left"},
        {{false, kScan, 2, 3, 501.0, 10.0, 3.9}, ""},
        {{true, kRun, 2, 3, 510.0, 20.0, 1.4}, "Entry 2 of 3 · 510.0 nm / 20.0 nm · 1.4 s left"},
        {{false, kRun, 2, 3, 510.0, 20.0, 1.4}, ""},
    };
    for (const LineCase &c : cases)
        EXPECT_EQ(scan::progressLine(c.progress), QString::fromUtf8(c.expected)) << c.expected;
}

}
