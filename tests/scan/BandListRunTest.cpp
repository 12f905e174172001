/*
 * Checks how a list of bands is built, stepped through by hand and run by itself with timed holds.
 * Requests go in through the run object, which moves the instrument through the fake services; the
 * tests then read the moves, records, messages and replies those services kept. Timing is real: a
 * run makes its moves from the event loop, so a test has to process events while it waits. Holding
 * the fake's answers freezes a move between its GO and its confirmation, which is how the tests
 * reach the moments in between.
 */
#include "common/DeviceMessages.h"
#include "common/StatusColors.h"
#include "scan/BandListConstants.h"
#include "scan/BandListRules.h"
#include "scan/BandListRun.h"
#include "scan/SequenceEngine.h"
#include "tests/scan/ScanTestTable.h"
#include "tests/support/FakeMainServices.h"
#include "tests/support/WaitUntil.h"

#include <QElapsedTimer>
#include <QLocale>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

using testsupport::FakeMainServices;
using Kind = ListStepOutcome::Kind;

namespace {

// The list and its runs against the main window's services as the flows see them: moves are
// answered at once unless the test holds the answers, as a slow instrument would. A run's end
// goes to the services' replies, as the remote server takes it.
class BandListRunTest : public ::testing::Test {
protected:
    BandListRunTest()
    {
        // The default locale belongs to the whole process; fixing it makes texts such as "0.05"
        // read the same on every machine.
        QLocale::setDefault(QLocale::c());
        // Has to be in place before a run starts, or lastReply() would have no RUN SUCCESS, RUN
        // FAIL or RUN ABORT to show.
        engine.TellEndsTo(services.endTaker());
    }

    // The default dwell of "0" suits tests that only step; in a run it holds an entry until a step
    // is asked for. A failed ASSERT leaves only this helper, so the calling test would carry on
    // with a shorter list.
    void addEntries(std::initializer_list<std::pair<const char *, const char *>> bands, const char *dwell = "0")
    {
        for (const auto &[cwl, fwhm] : bands)
            ASSERT_TRUE(
                run.add(MoveSource::Remote, InputMode::CwlFwhm, QString::fromLatin1(cwl), QString::fromLatin1(fwhm),
                        QString::fromLatin1(dwell))
                    .accepted);
    }

    // Steps once and returns what the step was told; nothing when it was not told yet.
    std::optional<ListStepOutcome> stepOnce(MoveSource source = MoveSource::Remote)
    {
        std::optional<ListStepOutcome> told;
        run.step(source, [&](const ListStepOutcome &outcome) { told = outcome; });
        return told;
    }

    std::optional<ListStepOutcome> startRun()
    {
        std::optional<ListStepOutcome> told;
        run.run(MoveSource::Remote, [&](const ListStepOutcome &outcome) { told = outcome; });
        return told;
    }

    // Puts each record as action:index:code, with 0 for a missing index and OK for an empty code,
    // so the second move of a run reads "7:2:OK". The first number is the enum's own value, so
    // reordering MoveAction changes the expected strings.
    QList<QByteArray> recordedActions() const
    {
        QList<QByteArray> actions;
        for (const MoveRecordEntry &entry : services.records)
            actions << QByteArray::number(int(entry.action)) + ':' + QByteArray::number(entry.index.value_or(0)) + ':' +
                           (entry.errorCode.isEmpty() ? QByteArray("OK") : entry.errorCode);
        return actions;
    }

    // Declared in the order they depend on each other: the engine takes the services, and the run
    // takes the services, the table and the engine. Destruction goes the other way, so the run
    // goes first.
    scantest::LoadedTable loaded;
    FakeMainServices services;
    SequenceEngine engine{services};
    BandListRun run{services, *loaded.table, engine};
};

}

TEST_F(BandListRunTest, EachStepIsOneMoveToldWithItsEntryThenTheEndRewinds)
{
    addEntries({{"510", "5"}, {"520", "10"}, {"530", "20"}});
    for (int entry = 1; entry <= 3; ++entry) {
        const std::optional<ListStepOutcome> told = stepOnce();
        ASSERT_TRUE(told);
        EXPECT_EQ(told->kind, Kind::Moved);
        EXPECT_EQ(told->reached.index, entry);
        EXPECT_EQ(run.CurrentListEntry()->index, entry);
    }
    EXPECT_EQ(services.moves.size(), 3);
    EXPECT_EQ(services.moves[1].cwl, 520.0);
    EXPECT_EQ(services.moves[1].fwhm, 10.0);
    EXPECT_EQ(services.refreshCount, 0) << "a step asks the instrument nothing before its GO";
    EXPECT_FALSE(services.busy);

    // The fourth step finds no entry left: it makes no move, leaves no current entry and puts the
    // list back to its start, so the fifth reaches entry 1 again.
    EXPECT_EQ(stepOnce()->kind, Kind::End);
    EXPECT_EQ(services.moves.size(), 3);
    EXPECT_FALSE(run.CurrentListEntry());
    EXPECT_EQ(stepOnce()->reached.index, 1);
    const MoveRecordEntry &first = services.records.first();
    EXPECT_EQ(first.action, MoveAction::ListStep);
    EXPECT_EQ(first.index, 1);
    EXPECT_EQ(first.source, MoveSource::Remote);
}

// The entry reached carries the positions the instrument reported, which may differ from the
// ones its GO sent.
TEST_F(BandListRunTest, EntryReachedCarriesThePositionsTheInstrumentReported)
{
    addEntries({{"510", "5"}, {"520", "5"}}, "0.01");
    services.reachedPositions = [](const MotorPositionTriple &sent) {
        // Each position differs from what was sent, so an entry that merely kept the sent ones
        // would fail. For 510 and 5 the GO sends 5100 and 50, and the reported 5101 and 49 are
        // what must be seen.
        return MotorPositionTriple{sent[0] + 1, sent[1] - 1, 7};
    };
    EXPECT_EQ(stepOnce()->reached.positions, (MotorPositionTriple{5101, 49, 7}));
    EXPECT_EQ(run.CurrentListEntry()->positions, (MotorPositionTriple{5101, 49, 7}));
    std::optional<ListPosition> reachedInRun;
    // Reads the entry from inside the signal, while entry 2 is the current one; with a dwell of 10
    // ms the run is over soon after.
    QObject::connect(&run, &BandListRun::entryReached, [&](int index) {
        if (index == 2)
            reachedInRun = run.CurrentListEntry();
    });
    startRun();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !run.isRunning(); }));
    ASSERT_TRUE(reachedInRun);
    EXPECT_EQ(reachedInRun->index, 2);
    EXPECT_EQ(reachedInRun->positions, (MotorPositionTriple{5201, 49, 7}));
}

TEST_F(BandListRunTest, StepIsToldOnlyOnceTheInstrumentConfirmed)
{
    addEntries({{"510", "5"}});
    services.holdAnswers = true;
    std::optional<ListStepOutcome> told = stepOnce();
    EXPECT_FALSE(told);
    EXPECT_TRUE(services.busy);
    // A step takes the instrument as Flow, whereas a run takes it as ListRun.
    EXPECT_EQ(services.lastHolder, InstrumentHolder::Flow);
    EXPECT_EQ(run.activeEntry(), 1);
    ASSERT_TRUE(services.answerNext());
    EXPECT_FALSE(services.busy);
}

TEST_F(BandListRunTest, FailedMoveKeepsTheEntryForTheNextStep)
{
    addEntries({{"510", "5"}, {"520", "5"}});
    // Only the move to 510 fails, so a step that wrongly went on to entry 2 would succeed and show
    // up below as index 2.
    services.moveAnswer = [](double cwl, double) { return cwl != 510.0; };
    const std::optional<ListStepOutcome> failed = stepOnce();
    EXPECT_EQ(failed->kind, Kind::Refused);
    EXPECT_EQ(failed->index, 1);
    EXPECT_EQ(failed->failure, (CodedFailure{"ERRDV04", "Failed to change wavelength and FWHM."}));
    EXPECT_EQ(services.lastMessage().text, "ERRDV04 : Failed to change wavelength and FWHM.");
    services.moveAnswer = [](double, double) { return true; };
    EXPECT_EQ(stepOnce()->reached.index, 1);
}

TEST_F(BandListRunTest, StepsAreRefusedWithoutMovingWhenTheyCannotBeMade)
{
    // Asked before any entry is added. The later refusals each switch on one cause and put it back
    // before the next, so every answer can come from that cause alone.
    EXPECT_EQ(stepOnce()->failure, (CodedFailure{"ERRLS04", "The list is empty."}));
    addEntries({{"510", "5"}});

    services.remoteActive = true;
    EXPECT_EQ(stepOnce(MoveSource::Operator)->failure.text, QByteArray(devicetext::kRemoteControlActive));
    services.remoteActive = false;

    services.busy = true;
    EXPECT_EQ(stepOnce()->failure, (CodedFailure{"NONE", "Device busy."}));
    services.busy = false;

    services.deviceOpen = false;
    EXPECT_EQ(stepOnce()->failure, (CodedFailure{"NONE", "Device not ready. Please connect Zevurer-Oviv."}));
    EXPECT_TRUE(services.moves.isEmpty());
}

TEST_F(BandListRunTest, EntryTheTableNoLongerHoldsIsRefusedByNameAndRecorded)
{
    addEntries({{"510", "5"}, {"590", "5"}});
    // Entry 590 passed the rules when it was added and falls outside the table only now, so the
    // refusal has to come from a check made at the time of the move.
    loaded.truncateRows(141); // up to 570.0 nm
    EXPECT_EQ(stepOnce()->kind, Kind::Moved);
    const std::optional<ListStepOutcome> refused = stepOnce();
    EXPECT_EQ(refused->index, 2);
    EXPECT_EQ(refused->failure.code, QByteArray("ERRSE04"));
    EXPECT_EQ(services.records.last().errorCode, QByteArray("ERRSE04"));
    // The entry was turned down before anything was sent, so its record has a code but no
    // positions.
    EXPECT_FALSE(services.records.last().sentPositions);

    // A run looks at the whole list before its first move: entry 1 is still good, yet the run is
    // refused for entry 2 and the move count stays at the one made by the first step.
    const std::optional<ListStepOutcome> runRefused = startRun();
    EXPECT_EQ(runRefused->kind, Kind::Refused);
    EXPECT_EQ(runRefused->index, 2);
    EXPECT_FALSE(run.isRunning());
    EXPECT_EQ(services.moves.size(), 1);
}

// A script that goes on after a refused add would move through a list it did not ask for: the
// list neither steps nor runs, naming the entry that was left out, until it is built anew.
TEST_F(BandListRunTest, AddTheRulesRefusedKeepsTheListFromSteppingOrRunning)
{
    struct Case {
        InputMode mode;
        const char16_t *first;
        const char16_t *second;
        const char16_t *dwell;
        const char *code;
    };
    // Covers a band refused in each input mode and a dwell on either side of its range: -2 is too
    // low and 700 too high, while other tests here add entries with 600.
    const Case cases[] = {
        {InputMode::CwlFwhm, u"510.2", u"5", u"1", "ERRSE07"},
        {InputMode::SwLw, u"500.1", u"510", u"", "ERRSE17"},
        {InputMode::CwlFwhm, u"520", u"5", u"-2", "ERRLS01"},
        {InputMode::CwlFwhm, u"520", u"5", u"700", "ERRLS02"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        // Also drops the refusal remembered from the previous case, without which the next one
        // could not start afresh.
        ASSERT_TRUE(run.clear(MoveSource::Remote).accepted);
        addEntries({{"510", "5"}});
        const ListEditOutcome refused = run.add(MoveSource::Remote, c.mode, c.first, c.second, c.dwell);
        ASSERT_FALSE(refused.accepted);
        ASSERT_EQ(refused.index, 2);
        ASSERT_EQ(refused.failure.code, QByteArray(c.code));
        // An accepted add does not lift the refusal. 530 takes the second place that the refused
        // entry would have had, and the refused 540.1 after it must not replace the first failure
        // as the one named.
        addEntries({{"530", "5"}});
        const ListEditOutcome later = run.add(MoveSource::Remote, InputMode::CwlFwhm, u"540.1", u"5", u"1");
        ASSERT_EQ(later.failure.code, QByteArray("ERRSE07"));

        // Compares the step's or run's answer with the failure kept from the first refused add, so
        // the code, the text and the message on display must all be the original ones.
        const auto expectRefusedNamingIt = [&](const std::optional<ListStepOutcome> &told) {
            ASSERT_TRUE(told);
            EXPECT_EQ(told->kind, Kind::Refused);
            EXPECT_EQ(told->index, 2) << "the first refused add is named";
            EXPECT_EQ(told->failure, refused.failure);
            EXPECT_EQ(services.lastMessage().text, refused.failure.message());
            EXPECT_EQ(services.lastMessage().colour, statuscolor::kError);
        };
        expectRefusedNamingIt(stepOnce());
        expectRefusedNamingIt(startRun());
        EXPECT_FALSE(run.isRunning());
        EXPECT_FALSE(services.busy);
        EXPECT_FALSE(run.CurrentListEntry());
    }
    EXPECT_TRUE(services.moves.isEmpty());
}

TEST_F(BandListRunTest, ListWithARefusedAddMovesAgainOnceClearedOrLoadedWhole)
{
    const BandListEntry good = bandlist::checkEntry(InputMode::CwlFwhm, u"520", u"5", u"0", *loaded.table).value;
    BandListEntry bad = good;
    // Changed after the check, so the entry looks like a finished value but breaks the rules;
    // load() has to check what it is given to notice.
    bad.band.cwl = 520.3;
    const std::pair<const char *, std::function<void()>> rebuilds[] = {
        {"cleared", [&] {
             ASSERT_TRUE(run.clear(MoveSource::Remote).accepted);
             addEntries({{"520", "5"}});
         }},
        {"loaded", [&] {
             // One bad entry refuses the whole load, the good one included. The list and its
             // remembered refusal stay as they were, so the next step still answers ERRSE07 for
             // 510.2.
             EXPECT_FALSE(run.load(MoveSource::Remote, {good, bad}).accepted);
             EXPECT_EQ(stepOnce()->failure.code, QByteArray("ERRSE07")) << "a refused load changes nothing";
             ASSERT_TRUE(run.load(MoveSource::Remote, {good}).accepted);
         }},
    };
    for (const auto &[how, rebuild] : rebuilds) {
        SCOPED_TRACE(how);
        ASSERT_TRUE(run.clear(MoveSource::Remote).accepted);
        addEntries({{"510", "5"}});
        ASSERT_FALSE(run.add(MoveSource::Remote, InputMode::CwlFwhm, u"510.2", u"5", u"0").accepted);
        rebuild();
        const std::optional<ListStepOutcome> moved = stepOnce();
        ASSERT_TRUE(moved);
        EXPECT_EQ(moved->kind, Kind::Moved);
        // 520 exists only in the rebuilt list; reaching 510 would mean the old entries were still
        // there.
        EXPECT_EQ(moved->reached.band.cwl, 520.0);
        ASSERT_TRUE(run.clear(MoveSource::Remote).accepted);
        // The list is empty now, and the answer must say so: ERRLS04, not the ERRSE07 of the
        // earlier refused add.
        EXPECT_EQ(startRun()->failure.code, QByteArray("ERRLS04"));
    }
}

// Refusals that say nothing about the band asked for leave the list as the script built it.
TEST_F(BandListRunTest, AddRefusedForAFullListOrABusyProgramLeavesTheListFree)
{
    // All three add 510.2, a band the rules would refuse with ERRSE07. Getting another refusal
    // shows that the list's size and the program's state are looked at before the band, and so no
    // refused entry is remembered.
    const std::pair<const char *, std::function<ListEditOutcome()>> refusals[] = {
        {"ERRLS03", [&] {
             // Starts at 1 because the loop below has already added one entry; this fills the list
             // to exactly kMaxEntries.
             for (int i = 1; i < bandlist::kMaxEntries; ++i)
                 run.add(MoveSource::Remote, InputMode::CwlFwhm, u"510", u"5", u"0");
             return run.add(MoveSource::Remote, InputMode::CwlFwhm, u"510.2", u"5", u"0");
         }},
        {"Now Scanning.", [&] {
             startRun();
             const ListEditOutcome refused = run.add(MoveSource::Remote, InputMode::CwlFwhm, u"510.2", u"5", u"0");
             run.stop({});
             return refused;
         }},
        {"Remote control mode is activated.", [&] {
             services.remoteActive = true;
             const ListEditOutcome refused = run.add(MoveSource::Operator, InputMode::CwlFwhm, u"510.2", u"5", u"0");
             services.remoteActive = false;
             return refused;
         }},
    };
    for (const auto &[why, refuse] : refusals) {
        SCOPED_TRACE(why);
        ASSERT_TRUE(run.clear(MoveSource::Remote).accepted);
        // The long dwell keeps the run of the second refusal going until it is stopped.
        addEntries({{"510", "5"}}, "600");
        const ListEditOutcome refused = refuse();
        ASSERT_FALSE(refused.accepted);
        // ERRLS03 is matched as a code; the other two refusals are matched by their text.
        ASSERT_TRUE(refused.failure.code == why || refused.failure.text == why) << refused.failure.message().constData();
        const std::optional<ListStepOutcome> moved = stepOnce();
        ASSERT_TRUE(moved);
        EXPECT_EQ(moved->kind, Kind::Moved);
        EXPECT_EQ(moved->reached.index, 1);
        EXPECT_EQ(startRun()->kind, Kind::Started);
        run.stop({});
    }
}

TEST_F(BandListRunTest, RunHoldsEachEntryItsDwellPlusSettleThenSucceeds)
{
    // Dwells are given in seconds and the settle time in milliseconds: 0.05 s and 30 ms make each
    // hold 80 ms, the least gap allowed between two moves below. There is no upper limit, since a
    // busy machine may fire a timer late.
    addEntries({{"510", "5"}, {"520", "5"}, {"530", "5"}}, "0.05");
    ASSERT_TRUE(run.setSettle(u"30").passed);
    const std::optional<ListStepOutcome> started = startRun();
    ASSERT_TRUE(started);
    EXPECT_EQ(started->kind, Kind::Started);
    EXPECT_TRUE(run.isRunning());
    EXPECT_TRUE(services.busy);
    EXPECT_EQ(services.lastHolder, InstrumentHolder::ListRun);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !run.isRunning(); }, 10000));

    ASSERT_EQ(services.moves.size(), 3);
    for (int i = 1; i < 3; ++i)
        EXPECT_GE(services.moves[i].atMs - services.moves[i - 1].atMs, 80) << i;
    EXPECT_FALSE(services.busy);
    EXPECT_EQ(services.lastReply(), (RemoteReply{"RUN SUCCESS", "NONE", "Run successful."}));
    EXPECT_EQ(services.lastMessage().colour, statuscolor::kSuccess);
    // One record opens the run, one follows for each entry reached and one closes it; the first
    // and last belong to no entry and show 0.
    EXPECT_EQ(recordedActions(), (QList<QByteArray>{"6:0:OK", "7:1:OK", "7:2:OK", "7:3:OK", "8:0:OK"}));
}

TEST_F(BandListRunTest, RunKeepsTheSettleTimeItStartedWith)
{
    addEntries({{"510", "5"}, {"520", "5"}}, "0.02");
    ASSERT_TRUE(run.setSettle(u"200").passed);
    services.holdAnswers = true;
    startRun();
    // Waits for the first move to be under way, so the settle time is changed after the start but
    // before any hold has begun.
    ASSERT_TRUE(testsupport::waitUntil([&] { return services.heldAnswerCount() == 1; }));
    ASSERT_TRUE(run.setSettle(u"0").passed);
    services.answerNext();
    // Two entries at 20 ms dwell plus 200 ms settle leave 0.44 s. Had the new settle time of 0
    // been taken up, only 0.04 s would be left.
    EXPECT_NEAR(run.RunProgress().secondsLeft, 0.44, 0.02);
    ASSERT_TRUE(testsupport::waitUntil([&] { return services.heldAnswerCount() == 1; }));
    services.answerNext();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !run.isRunning(); }));
    EXPECT_GE(services.moves[1].atMs - services.moves[0].atMs, 220);
}

TEST_F(BandListRunTest, DwellOfNothingHoldsUntilAStepIsAsked)
{
    addEntries({{"510", "5"}, {"520", "5"}}, "0");
    startRun();
    ASSERT_TRUE(testsupport::waitUntil([&] { return services.moves.size() == 1; }));
    // Gives a wrongly armed timer the time to fire: a dwell of 0 must not count as a hold that is
    // over at once.
    testsupport::processEventsFor(200);
    EXPECT_EQ(services.moves.size(), 1);
    EXPECT_TRUE(run.isRunning());
    EXPECT_EQ(run.RunProgress().step, 1);

    const std::optional<ListStepOutcome> second = stepOnce();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->kind, Kind::Moved);
    EXPECT_EQ(second->reached.index, 2);
    // With no entry left the step makes no move, and the run closes as a success, not as an abort.
    EXPECT_EQ(stepOnce()->kind, Kind::End) << "a step past the last entry ends the run";
    EXPECT_FALSE(run.isRunning());
    EXPECT_EQ(services.lastReply().reply, "RUN SUCCESS");
}

// Past the first entry, a step asked for while the run moves on by itself waits for that move and
// then moves on from it; one step waits at a time.
TEST_F(BandListRunTest, StepAskedDuringALaterMoveFollowsOnceThatMoveIsConfirmed)
{
    // The short first dwell lets the run go on to entry 2 by itself. The 600 s of the others rule
    // out the timer as the cause of the third move, which can then come only from the waiting
    // step.
    addEntries({{"510", "5"}}, "0.01");
    addEntries({{"520", "5"}, {"530", "5"}}, "600");
    services.holdAnswers = true;
    startRun();
    ASSERT_TRUE(testsupport::waitUntil([&] { return services.heldAnswerCount() == 1; }));
    services.answerNext();
    ASSERT_TRUE(testsupport::waitUntil([&] { return services.heldAnswerCount() == 1; }));
    ASSERT_EQ(services.moves.size(), 2);
    std::optional<ListStepOutcome> told;
    std::optional<ListStepOutcome> refused;
    // Asked while the move to entry 2 is unconfirmed, so it is kept waiting; the second request
    // finds that place taken and is refused at once.
    run.step(MoveSource::Remote, [&](const ListStepOutcome &outcome) { told = outcome; });
    run.step(MoveSource::Remote, [&](const ListStepOutcome &outcome) { refused = outcome; });
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->failure.text, QByteArray("Device busy.")) << "one step waits at a time";
    // Confirms entry 2, which sends the waiting step's move to entry 3 straight away. The step
    // itself is told nothing until the next answer confirms that move.
    services.answerNext();
    EXPECT_FALSE(told);
    ASSERT_EQ(services.moves.size(), 3);
    services.answerNext();
    ASSERT_TRUE(told);
    EXPECT_EQ(told->reached.index, 3);
    EXPECT_EQ(run.RunProgress().step, 3);
    run.stop({});
}

TEST_F(BandListRunTest, StopDuringAHoldEndsTheRunAtOnce)
{
    addEntries({{"510", "5"}, {"520", "5"}}, "600");
    startRun();
    // A current entry means the first move was confirmed, so the stop falls in the 600 s hold and
    // not in a move.
    ASSERT_TRUE(testsupport::waitUntil([&] { return run.CurrentListEntry().has_value(); }));
    // Optional, so that a callback never called can be told from one called with false; it must
    // have been called by the time stop() returns.
    std::optional<bool> ended;
    run.stop([&](bool e) { ended = e; });
    EXPECT_EQ(ended, true);
    EXPECT_FALSE(run.isRunning());
    EXPECT_FALSE(services.busy);
    EXPECT_EQ(services.moves.size(), 1);
    EXPECT_EQ(services.lastReply(), (RemoteReply{"RUN ABORT", "NONE", "Run aborted."}));
    // An aborted run closes its record with the code NONE, whereas a successful one leaves the
    // code empty.
    EXPECT_EQ(services.records.last().errorCode, "NONE");
}

TEST_F(BandListRunTest, FailedMoveEndsTheRunNamingItsEntry)
{
    addEntries({{"510", "5"}, {"520", "5"}}, "0.01");
    services.moveAnswer = [](double cwl, double) { return cwl != 520.0; };
    startRun();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !run.isRunning(); }));
    // The reply carries the number of the failed entry after the comma. The code is the run's own
    // ERRDV05; a single step whose move fails gives ERRDV04.
    EXPECT_EQ(services.lastReply(), (RemoteReply{"RUN FAIL,2", "ERRDV05", "Scan failure."}));
    EXPECT_EQ(services.lastMessage().text, "ERRDV05 : Scan failure.");
    EXPECT_FALSE(services.busy);
}

TEST_F(BandListRunTest, ListCannotChangeOrRunTwiceWhileItRuns)
{
    // The 600 s dwell keeps the run alive through all the refusals below; once it is stopped, the
    // same clear() is accepted.
    addEntries({{"510", "5"}}, "600");
    startRun();
    const ListEditOutcome added = run.add(MoveSource::Remote, InputMode::CwlFwhm, u"520", u"5", u"1");
    EXPECT_FALSE(added.accepted);
    EXPECT_EQ(added.failure, (CodedFailure{"NONE", "Now Scanning."}));
    EXPECT_FALSE(run.clear(MoveSource::Remote).accepted);
    EXPECT_EQ(startRun()->failure, (CodedFailure{"NONE", "Now Scanning."}));
    EXPECT_EQ(run.list().size(), 1);
    run.stop({});
    EXPECT_TRUE(run.clear(MoveSource::Remote).accepted);
}

TEST_F(BandListRunTest, ProgressCountsTheHoldsLeftButNotThoseUntilAStep)
{
    addEntries({{"510", "5"}}, "2");
    addEntries({{"520", "5"}}, "0");
    addEntries({{"530", "10"}}, "3");
    ASSERT_TRUE(run.setSettle(u"100").passed);
    services.holdAnswers = true;
    EXPECT_FALSE(run.RunProgress().running);
    startRun();
    const SequenceProgress starting = run.RunProgress();
    EXPECT_TRUE(starting.running);
    EXPECT_EQ(starting.step, 0);
    EXPECT_EQ(starting.stepCount, 3);
    // Entry 1 counts 2 s and entry 3 counts 3 s, each with 0.1 s of settle time, which makes 5.2.
    // Entry 2 waits for a step, so neither its dwell nor its settle time is counted; with the
    // latter it would be 5.3.
    EXPECT_DOUBLE_EQ(starting.secondsLeft, 5.2);
    ASSERT_TRUE(testsupport::waitUntil([&] { return services.heldAnswerCount() == 1; }));
    services.answerNext();
    const SequenceProgress holding = run.RunProgress();
    EXPECT_EQ(holding.step, 1);
    EXPECT_EQ(holding.cwl, 510.0);
    // The first hold starts at the confirmation, so nearly all of it is still left; the tolerance
    // covers the time spent since.
    EXPECT_NEAR(holding.secondsLeft, 5.2, 0.05);
    run.stop({});
}

// A step asked for while the run starts, before its first move or while that move is under way,
// is told that move: entry 1 is reached and held like any other, never skipped.
TEST_F(BandListRunTest, StepDuringTheRunsStartIsToldTheMoveToTheFirstEntry)
{
    // The first round asks right after the start, before the event loop has made any move; the
    // second asks while the first move waits for its answer.
    for (const bool duringTheFirstMove : {false, true}) {
        SCOPED_TRACE(duringTheFirstMove);
        // The fake keeps its moves from round to round, and the count of one below is meant for
        // each round alone.
        services.moves.clear();
        ASSERT_TRUE(run.clear(MoveSource::Remote).accepted);
        addEntries({{"510", "5"}, {"520", "5"}}, "600");
        services.holdAnswers = duringTheFirstMove;
        ASSERT_EQ(startRun()->kind, Kind::Started);
        if (duringTheFirstMove) {
            ASSERT_TRUE(testsupport::waitUntil([&] { return services.heldAnswerCount() == 1; }));
        }
        std::optional<ListStepOutcome> told = stepOnce();
        EXPECT_FALSE(told) << "told only once the first move was confirmed";
        // Confirms the first move in the second round. In the first round no answer is being held,
        // and it is the wait below that lets the move happen.
        services.answerNext();
        ASSERT_TRUE(testsupport::waitUntil([&] { return told.has_value(); }));
        EXPECT_EQ(told->kind, Kind::Moved);
        EXPECT_EQ(told->reached.index, 1);
        // The step was given the run's own move and added none; the 600 s dwell keeps the second
        // entry out of the count.
        EXPECT_EQ(services.moves.size(), 1);
        EXPECT_TRUE(run.isRunning());
        EXPECT_EQ(run.RunProgress().step, 1);
        services.holdAnswers = false;
        run.stop({});
    }
}

// Every move of a list, a step's and a run's, is answered or held only once the settle time
// after the instrument's confirmation has passed, and the record says when that was.
TEST_F(BandListRunTest, StepAndRunMovesWaitTheSettleTimeAfterTheirConfirmation)
{
    addEntries({{"510", "5"}, {"520", "5"}}, "0.02");
    ASSERT_TRUE(run.setSettle(u"150").passed);
    std::optional<ListStepOutcome> told = stepOnce();
    EXPECT_FALSE(told) << "the answer waits the settle time";
    ASSERT_TRUE(testsupport::waitUntil([&] { return told.has_value(); }));
    EXPECT_EQ(told->kind, Kind::Moved);
    const MoveRecordEntry &stepped = services.records.last();
    ASSERT_TRUE(stepped.confirmedAtUs && stepped.settledAtUs);
    // Record times are in microseconds, so the settle time of 150 ms is 150000.
    EXPECT_GE(*stepped.settledAtUs - *stepped.confirmedAtUs, 150000);

    ASSERT_TRUE(run.clear(MoveSource::Remote).accepted);
    addEntries({{"510", "5"}, {"520", "5"}}, "0.02");
    startRun();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !run.isRunning(); }, 10000));
    int runSteps = 0;
    for (const MoveRecordEntry &entry : services.records) {
        // The records still hold the single step made earlier, which is not part of the run.
        if (entry.action != MoveAction::RunStep)
            continue;
        ++runSteps;
        ASSERT_TRUE(entry.confirmedAtUs && entry.settledAtUs);
        EXPECT_GE(*entry.settledAtUs - *entry.confirmedAtUs, 150000) << *entry.index;
    }
    // Makes sure the loop really checked both entries; with no matching record it would have
    // passed without testing anything.
    EXPECT_EQ(runSteps, 2);
    // 20 ms of dwell and 150 ms of settle time make 170. The last two moves are compared because
    // the first in the list belongs to the step made before the run.
    EXPECT_GE(services.moves[services.moves.size() - 1].atMs - services.moves[services.moves.size() - 2].atMs, 170)
        << "held its dwell and settle time from the confirmation";
}
