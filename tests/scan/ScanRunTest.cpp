/*
 * Drives whole scans through the panel's flow and its sequence engine against fake instrument
 * services, and checks the moves, replies, messages, records and progress that come out. A scan
 * starts from startScan or from SetScanInputs followed by the remote command, and then advances
 * only while the test lets events through. The timers are real, so times are checked against
 * bounds. The hooks moveAnswer, onStatusMessage and holdAnswers let a test fail, interrupt or
 * delay a scan from within. The services keep moves, replies and records from one scan to the
 * next, hence the clear calls between scans.
 */
#include "common/StatusColors.h"
#include "skin/ClickablePicture.h"
#include "tests/scan/ScanPanelFixture.h"
#include "tests/support/WaitUntil.h"

#include <QLabel>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

using narrowtext::Text;
using namespace scantest;
using testsupport::waitUntil;

namespace {

class ScanRunTest : public ScanPanelFixture {
protected:
    // Looks at the latest reply and message only, then at the released instrument and the button's
    // pictures. Call it after the scan has ended; a reply given twice would pass here and has to
    // be counted separately.
    void expectEndedWith(const RemoteReply &reply, const Text &message, QRgb colour)
    {
        EXPECT_EQ(services.lastReply(), reply);
        EXPECT_EQ(services.lastMessage().text, message);
        EXPECT_EQ(services.lastMessage().colour, colour);
        EXPECT_FALSE(services.busy);
        EXPECT_FALSE(isShown("Image_Button4_On"));
        EXPECT_TRUE(isShown("Image_Button4_Off"));
    }
};

// An abort and a success both carry the code NONE, so only the reply word and the text tell them
// apart.
const RemoteReply kSucceeded{"SCAN SUCCESS", "NONE", "Scan successful."};
const RemoteReply kAborted{"SCAN ABORT", "NONE", "Scan aborted."};

}

TEST_F(ScanRunTest, AscendingScanVisitsEachCwlOneDwellApartThenSucceeds)
{
    // The arguments are start, end, FWHM, step and dwell, the first four in nm and the dwell in
    // seconds.
    startScan("500.0", "502.0", "5", "1.0", "0.5");
    // No events are processed between the start and these checks, so the running state, the busy
    // flag, the picture and the message must all be set before the start returns.
    EXPECT_TRUE(flow->ScanRunning());
    EXPECT_TRUE(services.busy);
    EXPECT_EQ(services.lastHolder, InstrumentHolder::Scan);
    EXPECT_TRUE(isShown("Image_Button4_On"));
    EXPECT_EQ(services.lastMessage().text, Text("Scanning..."));
    EXPECT_EQ(services.lastMessage().colour, statuscolor::kScanning);
    EXPECT_EQ(services.bkenCalls, QList<bool>{false});

    ASSERT_TRUE(waitForScanEnd());
    EXPECT_EQ(movedCwls(), (std::vector<double>{500.0, 501.0, 502.0}));
    for (const testsupport::FakeMainServices::Move &move : services.moves)
        EXPECT_EQ(move.fwhm, 5.0);
    for (qsizetype i = 1; i < services.moves.size(); ++i) {
        // The dwell is 500 ms. The lower bound gives 10 ms of slack for timer accuracy, while the
        // upper one is wide because a loaded machine can delay a timer a good deal.
        const qint64 gap = services.moves[i].atMs - services.moves[i - 1].atMs;
        EXPECT_GE(gap, 490) << "step " << i;
        EXPECT_LE(gap, 3000) << "step " << i;
    }
    expectEndedWith(kSucceeded, "Scan successful.", statuscolor::kSuccess);
    EXPECT_FALSE(flow->scanViewRange()) << "after the scan the view shows the table's range again";
}

// While it runs, the scan's steps are shown on the scale of its FWHM's own range, widened by 10 nm.
TEST_F(ScanRunTest, StepsAreShownOnTheRangeOfTheScansFwhm)
{
    std::vector<std::pair<double, double>> ranges;
    // The range is read inside the move because it exists only while the scan runs. If it were
    // missing, no entry would be added and the comparison below would fail on the count.
    services.moveAnswer = [&](double, double) {
        if (const std::optional<ViewRange> range = flow->scanViewRange())
            ranges.emplace_back(range->low, range->high);
        return true;
    };
    startScan("530.0", "531.0", "20", "1.0", "0.1");
    ASSERT_TRUE(waitForScanEnd());
    // The 20 nm column is valid from 510 to 590, which widened by 10 nm on both sides gives 500 to
    // 600, once for each of the two steps.
    EXPECT_EQ(ranges, (std::vector<std::pair<double, double>>{{500.0, 600.0}, {500.0, 600.0}}));
}

TEST_F(ScanRunTest, StepSequencesFollowTheDirectionAndStopShortOfAnOffGridEnd)
{
    struct Case {
        const char *start;
        const char *end;
        const char *step;
        std::vector<double> cwls;
    };
    // From 500.0 by 1.0 the step after 501.0 would be 502.0, past the end at 501.5, so the scan
    // stops at 501.0. Downwards from 503.0 by 1.5 the step after 501.5 would be 500.0, below
    // 500.5. An equal start and end still make one move.
    const Case cases[] = {
        {"502.0", "500.0", "0.5", {502.0, 501.5, 501.0, 500.5, 500.0}},
        {"500.0", "501.5", "1.0", {500.0, 501.0}},
        {"503.0", "500.5", "1.5", {503.0, 501.5}},
        {"550.0", "550.0", "0.5", {550.0}},
    };
    for (const Case &c : cases) {
        services.moves.clear();
        startScan(c.start, c.end, "5", c.step, "0.1");
        ASSERT_TRUE(waitForScanEnd()) << c.start << " " << c.end;
        EXPECT_EQ(movedCwls(), c.cwls) << c.start << " " << c.end;
        expectEndedWith(kSucceeded, "Scan successful.", statuscolor::kSuccess);
    }
}

TEST_F(ScanRunTest, FailedMoveEndsTheScanAsFailureWithoutFurtherMoves)
{
    // The refused move at 501.0 is listed among the moves too, so two entries mean that nothing
    // followed the refusal.
    services.moveAnswer = [](double cwl, double) { return cwl < 501.0; };
    startScan("500.0", "505.0", "5", "1.0", "0.1");
    ASSERT_TRUE(waitForScanEnd());
    EXPECT_EQ(movedCwls(), (std::vector<double>{500.0, 501.0}));
    // The reply keeps code and text in separate fields, while the message bar shows them joined.
    expectEndedWith({"SCAN FAIL", "ERRDV05", "Scan failure."}, "ERRDV05 : Scan failure.", statuscolor::kError);
}

TEST_F(ScanRunTest, ExceptionDuringAStepEndsTheScanAsFailure)
{
    // The exception is thrown inside a step that the event loop started, so the test has no call
    // of its own to catch it around. The scan has to turn it into the same reply and message as a
    // refused move.
    services.moveAnswer = [](double cwl, double) {
        if (cwl == 501.0)
            throw std::runtime_error("instrument gone");
        return true;
    };
    startScan("500.0", "505.0", "5", "1.0", "0.1");
    ASSERT_TRUE(waitForScanEnd());
    EXPECT_EQ(movedCwls(), (std::vector<double>{500.0, 501.0}));
    expectEndedWith({"SCAN FAIL", "ERRDV05", "Scan failure."}, "ERRDV05 : Scan failure.", statuscolor::kError);
}

TEST_F(ScanRunTest, GoDuringAScanStopsItInsteadOfStartingAnother)
{
    // 201 steps of 0.2 s take about 40 s, so the scan can't reach its own end before the stop
    // does.
    startScan("500.0", "600.0", "5", "0.5", "0.2");
    ASSERT_TRUE(waitUntil([this] { return services.moves.size() >= 2; }, 20000));
    clickGo();
    ASSERT_TRUE(waitForScanEnd());
    expectEndedWith(kAborted, "Scan aborted.", statuscolor::kProgress);
    const qsizetype movesAtEnd = services.moves.size();
    EXPECT_LT(movesAtEnd, 10u);
    // 500 ms is more than two dwells, long enough for a step timer left running to show up as
    // another move.
    testsupport::processEventsFor(500);
    EXPECT_EQ(services.moves.size(), movesAtEnd);
}

TEST_F(ScanRunTest, RemoteStopWaitsForTheAbortAndRepliesStopOk)
{
    startScan("500.0", "600.0", "5", "0.5", "0.2");
    ASSERT_TRUE(waitUntil([this] { return !services.moves.empty(); }, 20000));
    bool answered = false;
    engine->Action_RemoteControl_Stop(told([&] { answered = true; }));
    // Checked before any further events are processed, so a stop answered from within the call
    // itself would fail here.
    EXPECT_FALSE(answered) << "the stop is answered once the scan has ended";
    ASSERT_TRUE(waitUntil([&] { return answered; }, 20000));
    EXPECT_FALSE(flow->ScanRunning());
    EXPECT_EQ(services.lastReply(), (RemoteReply{"STOP OK", "", ""}));
    ASSERT_GE(services.replies.size(), 2);
    // The order matters: the scan's own abort is stored first and the answer to the stop after it,
    // so a client reading the last reply finds STOP OK.
    EXPECT_EQ(services.replies[services.replies.size() - 2], kAborted);
    EXPECT_EQ(services.lastMessage().text, Text("Scan aborted."));
    EXPECT_FALSE(services.busy);
}

// A stop that arrives while the end is being reported is answered as soon as that end is done.
TEST_F(ScanRunTest, RemoteStopArrivingWhileTheEndIsReportedIsAnsweredOnceTheScanEnded)
{
    bool stopped = false;
    bool answered = false;
    services.onStatusMessage = [&](const Text &text) {
        // The flag makes the hook ask for the stop once, even if the same message is shown again.
        if (text == "Scan successful." && !stopped) {
            stopped = true;
            engine->Action_RemoteControl_Stop(told([&] { answered = true; }));
        }
    };
    // Start equals end, so this is a scan of one step that soon reports its success.
    startScan("500.0", "500.0", "5", "0.5", "0.1");
    ASSERT_TRUE(waitForScanEnd());
    ASSERT_TRUE(stopped);
    // No extra wait stands before this check: the stop must be answered by the time the scan is
    // seen to have ended.
    EXPECT_TRUE(answered);
    EXPECT_EQ(services.lastReply(), (RemoteReply{"STOP OK", "", ""}));
    EXPECT_FALSE(services.busy);
    // The late stop must not leave its request set once the scan is over.
    EXPECT_FALSE(flow->scanFlags().StopRequested);
}

TEST_F(ScanRunTest, RemoteStopWithoutScanOrDeviceRepliesStopFail)
{
    engine->Action_RemoteControl_Stop(told());
    EXPECT_EQ(services.lastReply(), (RemoteReply{"STOP FAIL", "NONE", "No Scan."}));

    startScan("500.0", "600.0", "5", "0.5", "0.2");
    ASSERT_TRUE(flow->ScanRunning());
    // The scan is still running here, so this refusal comes from the closed device and not from a
    // missing scan.
    services.deviceOpen = false;
    engine->Action_RemoteControl_Stop(told());
    const Text notReady = "Device not ready. Please connect Zevurer-Oviv.";
    EXPECT_EQ(services.lastReply(), (RemoteReply{"STOP FAIL", "NONE", notReady}));
    EXPECT_EQ(services.lastMessage().text, notReady);
    EXPECT_EQ(services.lastMessage().colour, statuscolor::kProgress);
}

// The supervision looks only once a second, so a stop can fall between the last step and
// the report. The window is narrow; a run that misses it is simply tried again.
TEST_F(ScanRunTest, StopAfterTheLastStepButBeforeTheReportIsAnAbort)
{
    bool caughtTheWindow = false;
    for (int attempt = 0; attempt < 10 && !caughtTheWindow; ++attempt) {
        startScan("500.0", "500.0", "5", "0.5", "0.1");
        // The second condition ends the wait for a run that was reported before the test saw its
        // last step finished; without it a missed window would use up the whole timeout.
        ASSERT_TRUE(waitUntil([this] { return flow->scanFlags().ScanFinished || !flow->ScanRunning(); }, 20000));
        // Go means stop only while a scan runs. Clicked after a missed window, it would start a
        // new scan instead.
        if (flow->ScanRunning()) {
            caughtTheWindow = true;
            clickGo();
        }
        ASSERT_TRUE(waitForScanEnd());
    }
    ASSERT_TRUE(caughtTheWindow);
    expectEndedWith(kAborted, "Scan aborted.", statuscolor::kProgress);
}

TEST_F(ScanRunTest, RejectedScanLeavesEverythingFreeForACorrectedOne)
{
    startScan("500.0", "502.0", "5", "0.7", "0.1");
    EXPECT_FALSE(flow->ScanRunning());
    EXPECT_FALSE(services.busy);
    EXPECT_TRUE(isShown("Image_Button4_Off"));
    EXPECT_EQ(services.lastMessage().text,
              Text("ERRSC13 : The decimal place of [STEP] must be an even integer."));
    // A scan refused at the panel shows its message but stores no reply; the remote command's
    // refusals do store one.
    EXPECT_TRUE(services.replies.empty());

    // Nothing is reset in between, so anything the refused start had kept hold of would stop this
    // scan from running.
    startScan("500.0", "502.0", "5", "1.0", "0.1");
    EXPECT_TRUE(flow->ScanRunning());
    ASSERT_TRUE(waitForScanEnd());
    EXPECT_EQ(movedCwls(), (std::vector<double>{500.0, 501.0, 502.0}));
}

TEST_F(ScanRunTest, RemoteScanRepliesScanOkThenStoresTheOutcome)
{
    flow->SetScanInputs("500.0", "501.0", "5", "1.0", "0.1");
    flow->Action_RemoteControl_Scan(told());
    // The command is answered at once with SCAN OK, which only says that the scan has started. Its
    // outcome follows as a later reply, which expectEndedWith finds as the last one.
    EXPECT_EQ(services.lastReply(), (RemoteReply{"SCAN OK", "", ""}));
    ASSERT_TRUE(waitForScanEnd());
    EXPECT_EQ(movedCwls(), (std::vector<double>{500.0, 501.0}));
    expectEndedWith(kSucceeded, "Scan successful.", statuscolor::kSuccess);
}

TEST_F(ScanRunTest, RemoteScanWhileOneRunsChangesNothing)
{
    startScan("500.0", "600.0", "5", "0.5", "0.2");
    const ScanFlags before = flow->scanFlags();
    // The new inputs carry FWHM 10 while the running scan uses 5, so a step that read the panel
    // again instead of the scan's own parameters would show up in the moves below.
    flow->SetScanInputs("510.0", "511.0", "10", "1.0", "0.1");
    flow->Action_RemoteControl_Scan(told());
    EXPECT_TRUE(flow->ScanRunning());
    EXPECT_EQ(flow->scanFlags().StopRequested, before.StopRequested);
    // The ignored command stores no reply at all, not even a failure.
    EXPECT_TRUE(services.replies.empty());
    engine->Action_RemoteControl_Stop(told());
    for (const testsupport::FakeMainServices::Move &move : services.moves)
        EXPECT_EQ(move.fwhm, 5.0);
}

TEST_F(ScanRunTest, RemoteScanFailuresReplyAndReleaseTheDevice)
{
    // 400 lies below the table's first row at 500.0.
    flow->SetScanInputs("400", "502.0", "5", "1.0", "0.1");
    flow->Action_RemoteControl_Scan(told());
    EXPECT_EQ(services.lastReply().reply, Text("SCAN FAIL"));
    EXPECT_EQ(services.lastReply().errorCode, Text("ERRSC06"));
    // The refusal must also release the instrument, or it would stay busy with no scan to free it.
    EXPECT_FALSE(services.busy);
    EXPECT_FALSE(flow->ScanRunning());

    // The start of 400 is still set, so getting the not-ready reply instead of ERRSC06 shows that
    // the device is checked before the inputs.
    services.deviceOpen = false;
    flow->Action_RemoteControl_Scan(told());
    const Text notReady = "Device not ready. Please connect Zevurer-Oviv.";
    EXPECT_EQ(services.lastReply(), (RemoteReply{"SCAN FAIL", "NONE", notReady}));
    EXPECT_EQ(services.lastMessage().colour, statuscolor::kProgress);
}

TEST_F(ScanRunTest, LostInstrumentIsClosedBeforeAnyScanStarts)
{
    // The start finds the connection gone, closes the device once and leaves no scan running.
    // Started from the panel, it reports through the message bar alone.
    services.refreshSucceeds = false;
    startScan("500.0", "502.0", "5", "1.0", "0.1");
    EXPECT_EQ(services.lastMessage().text, Text("ERRDV02 : Communication error. Connection lost."));
    EXPECT_EQ(services.lastMessage().colour, statuscolor::kError);
    EXPECT_EQ(services.deviceCloseCount, 1);
    EXPECT_FALSE(flow->ScanRunning());
    EXPECT_TRUE(services.replies.empty());
}

TEST_F(ScanRunTest, ClosingMidScanWhileAStepIsDueNeitherBlocksNorStepsAgain)
{
    startScan("500.0", "600.0", "5", "0.5", "0.1");
    ASSERT_TRUE(waitUntil([this] { return !services.moves.empty(); }, 20000));
    // Not serving events for a while leaves the next step's timer due.
    QThread::msleep(300);
    flow->FormClose();
    EXPECT_FALSE(engine->isRunning()) << "the scan's steps end with the panel";
    const qsizetype movesAtClose = services.moves.size();
    const qsizetype repliesAtClose = services.replies.size();
    // Covers about fifteen dwells of 0.1 s and a full round of the once-a-second supervision, so a
    // step or an end report still pending would be seen.
    testsupport::processEventsFor(1500);
    EXPECT_EQ(services.moves.size(), movesAtClose);
    EXPECT_EQ(services.replies.size(), repliesAtClose);
}

// The close arrives while a step waits on the instrument and lets events through, as a
// window closed during a slow move does.
TEST_F(ScanRunTest, FreeingTheFlowFromInsideAStepNeitherBlocksNorStepsAgain)
{
    // Becomes null by itself when the engine is destroyed, so the wait below can watch for that
    // without touching a deleted object.
    QPointer<SequenceEngine> steps = engine.get();
    services.moveAnswer = [this](double cwl, double) {
        if (cwl == 501.0)
            freeFlow();
        return true;
    };
    startScan("500.0", "510.0", "5", "1.0", "0.1");
    ASSERT_TRUE(waitUntil([&] { return steps.isNull(); }, 20000));
    // Three dwells long: a timer that outlived the engine would bring a third move, to 502.0.
    testsupport::processEventsFor(300);
    EXPECT_EQ(movedCwls(), (std::vector<double>{500.0, 501.0}));
}

// The progress line names each step as its move goes out, with the CWL and the time still to
// come, and is empty again once the scan has ended.
TEST_F(ScanRunTest, ProgressLineFollowsEachStep)
{
    const QLabel *line = panel->findChild<QLabel *>(QStringLiteral("Label_Progress"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), QString());
    QStringList seen;
    // The label is read while the move goes out, which requires the line to be updated before the
    // move and not after it.
    services.moveAnswer = [&](double, double) {
        seen << line->text();
        return true;
    };
    startScan("500.0", "501.0", "5", "0.5", "0.2");
    ASSERT_TRUE(waitForScanEnd());
    const QString dot = QString::fromUtf8(" · ");
    ASSERT_EQ(seen.size(), 3);
    // Three steps of 0.2 s give 0.6 s at the first move. The later times depend on how promptly
    // the timers fire, so for those steps only the text before the time is compared.
    EXPECT_EQ(seen[0], "Step 1 of 3" + dot + "500.0 nm" + dot + "0.6 s left");
    EXPECT_TRUE(seen[1].startsWith("Step 2 of 3" + dot + "500.5 nm" + dot)) << seen[1].toStdString();
    EXPECT_TRUE(seen[2].startsWith("Step 3 of 3" + dot + "501.0 nm" + dot)) << seen[2].toStdString();
    EXPECT_EQ(line->text(), QString());
}

// The time left counts down to nothing one dwell after the last step began and stays there
// until the end is told; it never goes back up.
TEST_F(ScanRunTest, TimeLeftOnlyCountsDownAndEndsAtZeroBeforeTheEndIsTold)
{
    startScan("500.0", "501.0", "5", "1.0", "0.3");
    std::vector<double> left;
    SequenceProgress last;
    while (flow->ScanRunning()) {
        const SequenceProgress progress = flow->Progress();
        // Once the end is told, the progress is idle although the scan may still count as running.
        // Such samples are left out, as their values would spoil the sequence.
        if (progress.running) {
            left.push_back(progress.secondsLeft);
            last = progress;
        }
        // Besides spacing the samples, this lets the scan's timers fire; without it the loop would
        // not end.
        testsupport::processEventsFor(20);
    }
    // Guards against too few samples, with which the check for falling values would prove little.
    ASSERT_GT(left.size(), 10u);
    for (std::size_t i = 1; i < left.size(); ++i)
        EXPECT_LE(left[i], left[i - 1] + 1e-9) << "at sample " << i;
    // Needs a sample taken after the last dwell has run out and before the end is told. The
    // supervision looks only once a second, which leaves time for one after these 0.6 s of steps.
    EXPECT_EQ(last.secondsLeft, 0.0);
    EXPECT_EQ(last.step, last.stepCount);
}

// A client told the scan's end may ask for the progress while the message bar still shows that
// end: the scan counts as running until then, but has no step left to report.
TEST_F(ScanRunTest, ProgressIsIdleOnceTheEndIsTold)
{
    // The expectations inside the hook count for nothing if it never sees the message, so the flag
    // is checked at the end.
    bool askedAtEnd = false;
    services.onStatusMessage = [&](const Text &text) {
        if (text != "Scan successful.")
            return;
        askedAtEnd = true;
        EXPECT_TRUE(flow->ScanRunning());
        EXPECT_FALSE(flow->Progress().running);
    };
    startScan("500.0", "501.0", "5", "1.0", "0.1");
    ASSERT_TRUE(waitForScanEnd());
    EXPECT_TRUE(askedAtEnd);
}

// The record gets the start, each step with its band and the end with its outcome; the
// progress follows the same steps while the scan runs.
TEST_F(ScanRunTest, StartEachStepAndTheEndAreRecordedAndProgressFollowsThem)
{
    EXPECT_FALSE(flow->Progress().running);
    std::vector<int> stepsSeen;
    services.moveAnswer = [&](double, double) {
        stepsSeen.push_back(flow->Progress().step);
        return true;
    };
    startScan("500.0", "502.0", "5", "1.0", "0.2");
    // Read before any further events are processed: the step count is known as soon as the scan
    // has started.
    const SequenceProgress atStart = flow->Progress();
    EXPECT_TRUE(atStart.running);
    EXPECT_EQ(atStart.stepCount, 3);
    ASSERT_TRUE(waitForScanEnd());
    EXPECT_EQ(stepsSeen, (std::vector<int>{1, 2, 3})) << "a step under way counts as made";
    EXPECT_FALSE(flow->Progress().running);

    std::vector<MoveAction> actions;
    std::vector<double> cwls;
    for (const MoveRecordEntry &entry : services.records) {
        actions.push_back(entry.action);
        EXPECT_EQ(entry.source, MoveSource::Operator);
        // The band is optional and read only for steps, so the entries for the start and the end
        // need not carry one.
        if (entry.action == MoveAction::ScanStep) {
            cwls.push_back(entry.band->cwl);
            EXPECT_TRUE(entry.sentPositions.has_value());
        }
    }
    EXPECT_EQ(actions, (std::vector<MoveAction>{MoveAction::ScanStart, MoveAction::ScanStep, MoveAction::ScanStep,
                                                MoveAction::ScanStep, MoveAction::ScanEnd}));
    EXPECT_EQ(cwls, (std::vector<double>{500.0, 501.0, 502.0}));
    // A success is recorded with an empty code, although its reply says NONE; the abort further
    // down is recorded with NONE itself.
    EXPECT_EQ(services.records.back().errorCode, Text());
    EXPECT_EQ(services.records.back().message, Text("Scan successful."));

    services.records.clear();
    flow->SetScanInputs("500.0", "600.0", "5", "0.5", "0.2");
    flow->Action_RemoteControl_Scan(told());
    ASSERT_TRUE(waitUntil([this] { return !services.moves.empty(); }, 20000));
    bool stopped = false;
    // The stop is answered after the abort has been reported, so by then the end entry is the last
    // in the record.
    engine->Action_RemoteControl_Stop(told([&] { stopped = true; }));
    ASSERT_TRUE(waitUntil([&] { return stopped; }, 20000));
    ASSERT_FALSE(services.records.empty());
    EXPECT_EQ(services.records.front().source, MoveSource::Remote);
    EXPECT_EQ(services.records.back().action, MoveAction::ScanEnd);
    EXPECT_EQ(services.records.back().errorCode, Text("NONE"));
    EXPECT_EQ(services.records.back().message, Text("Scan aborted."));
}

TEST_F(ScanRunTest, ARefusedScanIsRecordedWithItsCode)
{
    // The dwell of 0 is what gets this scan refused.
    flow->SetScanInputs("500.0", "502.0", "5", "1.0", "0");
    flow->Action_RemoteControl_Scan(told());
    // A refusal leaves a single entry, a start that carries the error code, with no end entry
    // after it.
    ASSERT_EQ(services.records.size(), 1);
    EXPECT_EQ(services.records[0].action, MoveAction::ScanStart);
    EXPECT_EQ(services.records[0].source, MoveSource::Remote);
    EXPECT_EQ(services.records[0].errorCode, services.lastReply().errorCode);
    EXPECT_TRUE(services.records[0].errorCode.startsWith("ERRSC"));
}

namespace {

// A remote stop that arrives while a step's move awaits the instrument's answer. The answer
// comes after `answerAfterMs`.
struct StopDuringMove {
    int answerAfterMs;
    RemoteReply stopReply;
    RemoteReply lastReply;
};

}

TEST_F(ScanRunTest, ScanEndsOnlyOnceTheMoveInFlightIsAnswered)
{
    // The stop's deadline lies between the two delays. An answer after 1.5 s ends the scan in time
    // and the stop is told OK; with 4.5 s the stop fails first and the scan's abort comes as the
    // last reply.
    const StopDuringMove cases[] = {
        {1500, RemoteReply{"STOP OK", "", ""}, RemoteReply{"STOP OK", "", ""}},
        {4500, RemoteReply{"STOP FAIL", "NONE", "Can't stop scan process."}, kAborted},
    };
    for (const StopDuringMove &c : cases) {
        SCOPED_TRACE(c.answerAfterMs);
        bool endReportedInFlight = false;
        services.onStatusMessage = [&](const Text &text) {
            // Seeing the abort message while an answer is still held would mean that the scan
            // ended ahead of its move.
            if (text == "Scan aborted." && services.heldAnswerCount() > 0)
                endReportedInFlight = true;
        };
        services.holdAnswers = true;
        // In the wait below, `answerNext() && false` releases one held answer at each look without
        // ending the wait. The move count is tested first, so the wait ends with the second move
        // still unanswered.
        startScan("500.0", "510.0", "5", "1.0", "0.1");
        // The probe, BKEN and the first step are answered; the second step's move is held.
        ASSERT_TRUE(waitUntil([&] { return services.moves.size() == 2 || (services.answerNext() && false); }, 20000));
        bool moveAnswered = false;
        std::optional<RemoteReply> stopReply;
        bool stopAnsweredAfterTheMove = false;
        engine->Action_RemoteControl_Stop(told([&] {
            stopReply = services.lastReply();
            stopAnsweredAfterTheMove = moveAnswered;
        }));
        // Uses variables of this pass by reference, which relies on the scan not ending, and so
        // the pass not finishing, before the answer has been given.
        QTimer::singleShot(c.answerAfterMs, [&] {
            moveAnswered = true;
            services.answerNext();
        });
        ASSERT_TRUE(waitForScanEnd());
        services.holdAnswers = false;
        EXPECT_FALSE(endReportedInFlight);
        ASSERT_TRUE(stopReply.has_value());
        EXPECT_EQ(*stopReply, c.stopReply);
        // A successful stop is told after the move was answered, a failed one before it.
        EXPECT_EQ(stopAnsweredAfterTheMove, c.stopReply.reply == "STOP OK");
        expectEndedWith(c.lastReply, "Scan aborted.", statuscolor::kProgress);
        // Whether or not the stop gave up waiting, the abort is reported exactly once.
        EXPECT_EQ(std::count(services.replies.begin(), services.replies.end(), kAborted), 1);
        EXPECT_EQ(movedCwls(), (std::vector<double>{500.0, 501.0}));
        services.moves.clear();
        services.replies.clear();
        services.moveAnswer = [](double, double) { return true; };
    }
}

// The settle time is added to the dwell of every step, and each step's move is answered once it
// has passed after the instrument's confirmation.
TEST_F(ScanRunTest, SettleTimeIsAddedToEveryStepsDwell)
{
    services.settleMs = 150;
    startScan("500.0", "501.0", "5", "1.0", "0.2");
    ASSERT_TRUE(waitForScanEnd());
    ASSERT_EQ(movedCwls(), (std::vector<double>{500.0, 501.0}));
    // 200 ms of dwell plus 150 ms of settling.
    EXPECT_GE(services.moves[1].atMs - services.moves[0].atMs, 350);
    int steps = 0;
    for (const MoveRecordEntry &entry : services.records) {
        if (entry.action != MoveAction::ScanStep)
            continue;
        ++steps;
        // Both times are optional, so they are checked before they are read.
        ASSERT_TRUE(entry.confirmedAtUs && entry.settledAtUs);
        // These times are in microseconds, so the 150 ms of settling are 150000.
        EXPECT_GE(*entry.settledAtUs - *entry.confirmedAtUs, 150000);
    }
    // Shows that the loop really met both steps; with no step entries its checks would pass
    // unseen.
    EXPECT_EQ(steps, 2);
    expectEndedWith(kSucceeded, "Scan successful.", statuscolor::kSuccess);
}
