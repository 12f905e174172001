#include "common/StatusColors.h"
#include "scan/SequenceEngine.h"
#include "tests/support/FakeMainServices.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <optional>

using sequence::End;
using testsupport::FakeMainServices;

namespace {

const sequence::EndWords kWords{"SEQ SUCCESS", "Done.", "SEQ ABORT", "Stopped.", "SEQ FAIL", true};

// The engine alone over the main window's services as the flows see them, with a face of its own
// words: what it does for both the scan and the list, tested once. Moves are answered at once
// unless the test holds the answers, as a slow instrument would.
class SequenceEngineTest : public ::testing::Test {
protected:
    SequenceEngineTest() { engine.TellEndsTo(services.endTaker()); }

    // The bands 500, 501, ... nm at FWHM 10, each held `holdMs` (none: until a step is asked).
    static QList<sequence::Step> steps(int count, std::optional<qint64> holdMs)
    {
        QList<sequence::Step> steps;
        for (int i = 0; i < count; ++i)
            steps.append({BandValues{500.0 + i, 10.0, 495.0 + i, 505.0 + i}, holdMs});
        return steps;
    }

    void start(QList<sequence::Step> bands, sequence::HoldFrom from = sequence::HoldFrom::Confirmation,
               sequence::Report report = sequence::Report::AtOnce)
    {
        sequence::Sequence run;
        run.kind = SequenceProgress::Kind::Run;
        run.source = MoveSource::Remote;
        run.steps = std::move(bands);
        run.holdFrom = from;
        run.stepAction = MoveAction::RunStep;
        run.endAction = MoveAction::RunEnd;
        run.words = kWords;
        run.report = report;
        ASSERT_TRUE(services.TryBeginDeviceOperation(InstrumentHolder::ListRun));
        engine.start(run);
    }

    bool waitForEnd() { return testsupport::waitUntil([&] { return !engine.isRunning(); }, 20000); }

    FakeMainServices services;
    SequenceEngine engine{services};
};

}

TEST_F(SequenceEngineTest, EachEndIsReportedOnceWithItsReplyRecordAndMessageThenTheInstrumentIsFree)
{
    struct Case {
        const char *name;
        std::function<void()> drive;
        RemoteReply reply;
        const char *recordedCode;
        narrowtext::Text message;
        QRgb colour;
    };
    const Case cases[] = {
        {"succeeded", [] {}, {"SEQ SUCCESS", "NONE", "Done."}, "", "Done.", statuscolor::kSuccess},
        {"aborted", [this] { engine.stop({}); }, {"SEQ ABORT", "NONE", "Stopped."}, "NONE", "Stopped.",
         statuscolor::kProgress},
        {"failed", [this] { services.moveAnswer = [](double cwl, double) { return cwl < 501.0; }; },
         {"SEQ FAIL,2", "ERRDV05", "Scan failure."}, "ERRDV05", "ERRDV05 : Scan failure.", statuscolor::kError},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        services.replies.clear();
        services.records.clear();
        services.moveAnswer = [](double, double) { return true; };
        start(steps(3, 10));
        ASSERT_TRUE(testsupport::waitUntil([&] { return !services.moves.isEmpty(); }));
        c.drive();
        ASSERT_TRUE(waitForEnd());
        EXPECT_EQ(services.replies, QList<RemoteReply>{c.reply});
        EXPECT_EQ(services.records.last().action, MoveAction::RunEnd);
        EXPECT_EQ(services.records.last().errorCode, c.recordedCode);
        EXPECT_EQ(services.lastMessage().text, c.message);
        EXPECT_EQ(services.lastMessage().colour, c.colour);
        EXPECT_FALSE(services.busy);
        EXPECT_FALSE(engine.Progress().running);
        services.moves.clear();
    }
}

// The failed move goes to the record with the sequence's failure; the sequence moves no further.
TEST_F(SequenceEngineTest, FailedMoveIsRecordedWithItsCodeAndEndsTheSequence)
{
    services.moveAnswer = [](double cwl, double) { return cwl != 501.0; };
    start(steps(4, 0));
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(services.moves.size(), 2);
    QList<QByteArray> recorded;
    for (const MoveRecordEntry &entry : services.records)
        recorded << QByteArray::number(entry.index.value_or(0)) + ':' +
                        (entry.errorCode.isEmpty() ? QByteArray("OK") : entry.errorCode);
    EXPECT_EQ(recorded, (QList<QByteArray>{"1:OK", "2:ERRDV05", "0:ERRDV05"}));
    EXPECT_EQ(services.records[1].message, "Scan failure.");
}

// A stop ends a hold at once, waits for a move under way, and is told false after its deadline;
// the sequence then still ends aborted once that move is answered.
TEST_F(SequenceEngineTest, StopEndsAHoldAtOnceAndWaitsForAMoveUnderWayWithinItsDeadline)
{
    struct Case {
        const char *name;
        bool duringAMove;
        int answerAfterMs;
        bool endedInTime;
    };
    const Case cases[] = {
        {"during a hold", false, 0, true},
        {"during a move", true, 200, true},
        {"during a move past the deadline", true, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        services.moves.clear();
        services.replies.clear();
        services.holdAnswers = c.duringAMove;
        start(steps(3, 600000));
        ASSERT_TRUE(testsupport::waitUntil([&] { return services.moves.size() == 1; }));
        if (!c.duringAMove) {
            ASSERT_TRUE(testsupport::waitUntil([&] { return !engine.isMoving(); }));
        }
        std::optional<bool> told;
        engine.stop([&](bool ended) { told = ended; });
        if (c.duringAMove) {
            EXPECT_FALSE(told);
            EXPECT_TRUE(engine.isRunning());
            if (c.endedInTime)
                testsupport::processEventsFor(c.answerAfterMs);
            else
                ASSERT_TRUE(testsupport::waitUntil([&] { return told.has_value(); }, 20000));
            EXPECT_TRUE(engine.isRunning()) << "the move under way is still to be answered";
            services.answerNext();
        }
        ASSERT_TRUE(told.has_value());
        EXPECT_EQ(*told, c.endedInTime);
        ASSERT_TRUE(waitForEnd());
        EXPECT_EQ(services.lastReply().reply, "SEQ ABORT");
        EXPECT_EQ(services.moves.size(), 1) << "no move after the stop";
        services.holdAnswers = false;
    }
}

// A lost instrument ends a sequence that waits to move or holds a band at once, whichever way its
// face reports ends, naming the step it would have moved to; one whose move is under way ends
// with that move's failure.
TEST_F(SequenceEngineTest, LostInstrumentEndsTheSequenceNowOrWithTheMoveUnderWay)
{
    struct Case {
        const char *name;
        int stepCount;
        bool duringAMove;
        sequence::Report report;
        const char *reply;
    };
    const Case cases[] = {
        {"during a hold", 3, false, sequence::Report::AtOnce, "SEQ FAIL,2"},
        {"during the last hold", 1, false, sequence::Report::AtOnce, "SEQ FAIL,1"},
        {"during a hold, ends told by supervision", 3, false, sequence::Report::BySupervision, "SEQ FAIL,2"},
        {"during a move", 3, true, sequence::Report::AtOnce, "SEQ FAIL,1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        services.moves.clear();
        services.replies.clear();
        services.moveAnswer = [](double, double) { return true; };
        services.holdAnswers = c.duringAMove;
        start(steps(c.stepCount, 600000), sequence::HoldFrom::Confirmation, c.report);
        ASSERT_TRUE(testsupport::waitUntil([&] { return services.moves.size() == 1; }));
        if (!c.duringAMove) {
            ASSERT_TRUE(testsupport::waitUntil([&] { return !engine.isMoving(); }));
        }
        engine.instrumentLost();
        if (c.duringAMove) {
            EXPECT_TRUE(engine.isRunning()) << "the move under way ends the sequence";
            services.moveAnswer = [](double, double) { return false; };
            services.answerNext();
            if (c.report == sequence::Report::AtOnce) {
                ASSERT_TRUE(waitForEnd());
            }
        }
        EXPECT_FALSE(engine.isRunning());
        EXPECT_EQ(services.replies, QList<RemoteReply>({{c.reply, "ERRDV05", "Scan failure."}}));
        EXPECT_FALSE(services.busy);
        EXPECT_EQ(services.moves.size(), 1) << "no move after the loss";
        services.holdAnswers = false;
    }
}

// The scan's hold runs from its step's beginning, the list's from the instrument's confirmation:
// with a move that takes 150 ms and a hold of 300 ms, the next move follows some 300 ms or some
// 450 ms after the previous one went out.
TEST_F(SequenceEngineTest, HoldIsCountedFromTheStepsBeginningOrFromTheConfirmation)
{
    struct Case {
        sequence::HoldFrom from;
        qint64 least;
        qint64 most;
    };
    const Case cases[] = {{sequence::HoldFrom::StepBeginning, 295, 440}, {sequence::HoldFrom::Confirmation, 445, 2000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.from));
        services.moves.clear();
        services.holdAnswers = true;
        start(steps(2, 300), c.from);
        for (int answered = 0; answered < 2; ++answered) {
            ASSERT_TRUE(testsupport::waitUntil([&] { return services.heldAnswerCount() == 1; }));
            testsupport::processEventsFor(150);
            services.answerNext();
        }
        ASSERT_TRUE(waitForEnd());
        ASSERT_EQ(services.moves.size(), 2);
        const qint64 gap = services.moves[1].atMs - services.moves[0].atMs;
        EXPECT_GE(gap, c.least);
        EXPECT_LE(gap, c.most);
        services.holdAnswers = false;
    }
}

// A step asked for moves on: before the first move it is told the first, during a hold it ends
// the hold, past the last step it ends the sequence as succeeded and is told so with the
// success's code and text.
TEST_F(SequenceEngineTest, StepOnMovesToTheNextBandAndPastTheLastEndsTheSequence)
{
    start(steps(2, std::nullopt));
    std::optional<ListStepOutcome> first;
    engine.stepOn([&](const ListStepOutcome &outcome) { first = outcome; });
    EXPECT_FALSE(first);
    ASSERT_TRUE(testsupport::waitUntil([&] { return first.has_value(); }));
    EXPECT_EQ(first->reached.index, 1);
    testsupport::processEventsFor(100);
    EXPECT_EQ(services.moves.size(), 1) << "a band of no hold waits for a step";

    std::optional<ListStepOutcome> second;
    engine.stepOn([&](const ListStepOutcome &outcome) { second = outcome; });
    ASSERT_TRUE(second);
    EXPECT_EQ(second->reached.index, 2);
    EXPECT_EQ(second->reached.band.cwl, 501.0);

    std::optional<ListStepOutcome> past;
    engine.stepOn([&](const ListStepOutcome &outcome) { past = outcome; });
    ASSERT_TRUE(past);
    EXPECT_EQ(past->kind, ListStepOutcome::Kind::End);
    EXPECT_EQ(past->failure, (CodedFailure{"NONE", "Done."}));
    EXPECT_FALSE(engine.isRunning());
    EXPECT_EQ(services.lastReply().reply, "SEQ SUCCESS");
}

// Reported by its face's supervision, the end waits until the face asks, and a stop asked for
// meanwhile wins over the finish.
TEST_F(SequenceEngineTest, EndLeftToTheSupervisionWaitsForItAndAStopWinsOverTheFinish)
{
    start(steps(1, 10), sequence::HoldFrom::StepBeginning, sequence::Report::BySupervision);
    ASSERT_TRUE(testsupport::waitUntil([&] { return engine.finishedAs().has_value(); }));
    EXPECT_TRUE(engine.isRunning());
    EXPECT_EQ(engine.finishedAs(), End::Succeeded);
    EXPECT_EQ(engine.pendingEnd(), End::Succeeded);
    EXPECT_TRUE(services.replies.isEmpty());
    engine.stop({});
    EXPECT_EQ(engine.pendingEnd(), End::Aborted);
    engine.reportEnd();
    EXPECT_FALSE(engine.isRunning());
    EXPECT_EQ(services.lastReply().reply, "SEQ ABORT");
}

TEST_F(SequenceEngineTest, ProgressCountsTheStepUnderWayAndTheHoldsLeft)
{
    services.holdAnswers = true;
    start(steps(3, 1000));
    const SequenceProgress starting = engine.Progress();
    EXPECT_TRUE(starting.running);
    EXPECT_EQ(starting.kind, SequenceProgress::Kind::Run);
    EXPECT_EQ(starting.step, 0);
    EXPECT_EQ(starting.stepCount, 3);
    EXPECT_DOUBLE_EQ(starting.secondsLeft, 3.0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return services.heldAnswerCount() == 1; }));
    EXPECT_EQ(engine.Progress().step, 1);
    EXPECT_DOUBLE_EQ(engine.Progress().secondsLeft, 3.0) << "held from the confirmation, not yet begun";
    services.answerNext();
    EXPECT_EQ(engine.Progress().cwl, 500.0);
    EXPECT_NEAR(engine.Progress().secondsLeft, 3.0, 0.05);
    engine.stop({});
    EXPECT_FALSE(engine.Progress().running);
}

// The remote stop's replies, the scan's and the run's alike.
TEST_F(SequenceEngineTest, RemoteStopRepliesAsTheScansStopDoes)
{
    std::optional<RemoteReply> reply;
    const RemoteTold take = [&](const RemoteOutcome &outcome) { reply = outcome; };
    engine.Action_RemoteControl_Stop(take);
    EXPECT_EQ(reply, (RemoteReply{"STOP FAIL", "NONE", "No Scan."}));
    start(steps(2, 600000));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !services.moves.isEmpty() && !engine.isMoving(); }));
    services.deviceOpen = false;
    engine.Action_RemoteControl_Stop(take);
    EXPECT_EQ(reply, (RemoteReply{"STOP FAIL", "NONE", "Device not ready. Please connect Zevurer-Oviv."}));
    EXPECT_TRUE(engine.isRunning());
    services.deviceOpen = true;
    engine.Action_RemoteControl_Stop(take);
    EXPECT_EQ(reply, (RemoteReply{"STOP OK", "", ""}));
    EXPECT_FALSE(engine.isRunning());
}
