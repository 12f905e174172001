/*
 * Runs the list words through the real command table, band list, run and sequence engine, with the
 * panels and the services that move the instrument faked. ask() demands that a request is over
 * before execute() returns and hands back the stored reply; stored() gives its code and text as
 * well. The list, its numbering and the place a STEP has reached live on between requests, so a
 * test's results depend on the order of its calls. Moves made by a RUN come later, from the event
 * loop, so tests wait before they look.
 */
#include "remote/RemoteCommands.h"
#include "scan/BandListRun.h"
#include "scan/SequenceEngine.h"
#include "tests/remote/RemoteDoubles.h"
#include "tests/scan/ScanTestTable.h"
#include "tests/support/FakeMainServices.h"
#include "tests/support/WaitUntil.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// The list words through the command table, with the real list and its runs behind them and the
// main window's services answering as the panels see them.
class RemoteListWordsTest : public ::testing::Test {
protected:
    RemoteListWordsTest() { QLocale::setDefault(QLocale::c()); }

    // The reply the request stored; the request must be over.
    QByteArray ask(const QList<QByteArray> &fields)
    {
        // Counts the calls instead of setting a flag, so a request that tells its end twice fails
        // here as well as one that is not over yet.
        int told = 0;
        commands.execute(fields, [&] { ++told; });
        EXPECT_EQ(told, 1) << fields.join(',').constData();
        return doubles.replies.StoredRemoteReply().reply;
    }
    RemoteReply stored() const { return doubles.replies.StoredRemoteReply(); }

    // A scan holds the engine until its end is reported, which no supervision does here.
    void startAScan()
    {
        sequence::Sequence scan;
        scan.kind = SequenceProgress::Kind::Scan;
        scan.report = sequence::Report::BySupervision;
        engine.start(scan);
    }

    RemoteDoubles doubles;
    scantest::LoadedTable loaded;
    testsupport::FakeMainServices services;
    // Members are built in this order and refer to the ones above them: the engine needs the
    // services, the run needs the engine, and the commands need them all.
    SequenceEngine engine{services};
    BandListRun run{services, *loaded.table, engine};
    // The engine, not the scan double, is the sequence target here, so STATE, GETP and STOP answer
    // for it.
    remote::RemoteCommands commands{doubles.mainWindow, doubles.replies, doubles.setFlow, doubles.scanFlow, engine, &run};
};

}

TEST_F(RemoteListWordsTest, ListIsBuiltReadAndClearedWithItsEntriesNumbered)
{
    EXPECT_EQ(ask({"LADC", "510", "5"}), "LADC OK,1");
    EXPECT_EQ(ask({"LADR", "540", "560", "0.25"}), "LADR OK,2");
    EXPECT_EQ(ask({"LADC", "600", "5", "600"}), "LADC OK,3");
    // The second entry was given by its edges: (540 + 560) / 2 = 550.0 and 560 - 540 = 20.0. The
    // first had no dwell, which reads as 0.000.
    EXPECT_EQ(ask({"LGET"}), "LGET OK,3,510.0:5.0:0.000,550.0:20.0:0.250,600.0:5.0:600.000");
    EXPECT_EQ(ask({"LCUR"}), "LCUR NONE");
    EXPECT_EQ(ask({"LCLR"}), "LCLR OK");
    EXPECT_EQ(stored(), (RemoteReply{"LCLR OK", "", ""}));
    EXPECT_EQ(ask({"LGET"}), "LGET OK,0");
}

TEST_F(RemoteListWordsTest, RefusedEntryNamesItsNumberWithTheSetRulesCodeAndText)
{
    ask({"LADC", "510", "5"});
    EXPECT_EQ(ask({"LADC", "510.2", "5", "1"}), "LADC FAIL,2");
    EXPECT_EQ(stored(), (RemoteReply{"LADC FAIL,2", "ERRSE07", "The decimal place of [CWL] must be an even integer."}));
    // Still number 2: the refused entry was not added, so the next attempt takes the same place.
    // LGET below counts one entry.
    EXPECT_EQ(ask({"LADR", "500.1", "510"}), "LADR FAIL,2");
    EXPECT_EQ(stored().errorCode, "ERRSE17");
    EXPECT_EQ(ask({"LADC", "510", "5", "-2"}), "LADC FAIL,2");
    EXPECT_EQ(stored(), (RemoteReply{"LADC FAIL,2", "ERRLS01", "[Dwell] value is invalid."}));
    // A successful read keeps the refusal's code and text.
    EXPECT_EQ(ask({"LGET"}), "LGET OK,1,510.0:5.0:0.000");
    EXPECT_EQ(stored().errorCode, "ERRLS01");
}

// A script that ignores a refused add is told so at its STEP or RUN, with the add's number and
// failure, and nothing moves until the list is built anew.
TEST_F(RemoteListWordsTest, ListMissingARefusedEntryNeitherStepsNorRunsUntilBuiltAnew)
{
    ask({"LADC", "510", "5"});
    EXPECT_EQ(ask({"LADC", "510.2", "5", "1"}), "LADC FAIL,2");
    EXPECT_EQ(ask({"LADR", "540", "560"}), "LADR OK,2");
    EXPECT_EQ(ask({"LADC", "520", "5", "-1"}), "LADC FAIL,3");
    for (const char *word : {"STEP", "RUN"}) {
        const QByteArray reply = QByteArray(word) + " FAIL,2";
        // Two adds were refused, one as 2 and one as 3. STEP and RUN name the first, although a
        // good entry has since taken number 2.
        EXPECT_EQ(ask({word}), reply);
        EXPECT_EQ(stored(), (RemoteReply{reply, "ERRSE07", "The decimal place of [CWL] must be an even integer."}));
    }
    EXPECT_EQ(ask({"STATE"}), "IDLE");
    EXPECT_TRUE(services.moves.isEmpty());
    ask({"LCLR"});
    ask({"LADC", "510", "5"});
    EXPECT_TRUE(ask({"STEP"}).startsWith("STEP OK,1,510.0,5.0,"));
}

TEST_F(RemoteListWordsTest, WrongFieldCountsAreUnknownCommands)
{
    const RemoteReply unknown{"UNKNOWN COMMAND", "NONE", "Unknown Command."};
    // An empty field counts as a field, so LCLR with one is not the plain word, and the lower-case
    // lclr shows that case matters.
    for (const QList<QByteArray> &fields : QList<QList<QByteArray>>{
             {"LCLR", ""}, {"LADC", "510"}, {"LADC", "510", "5", "1", "2"}, {"LGET", "1"}, {"STEP", ""},
             {"RUN", "1", "2"}, {"SETTLE", "1", "2"}, {"lclr"}}) {
        ask(fields);
        EXPECT_EQ(stored(), unknown) << fields.join(',').constData();
    }
}

TEST(RemoteListWordsWithoutAList, AreUnknownCommands)
{
    RemoteDoubles doubles;
    // The scan double fills two places, as the scan target and as the sequence; the run argument
    // is left out, so the list words have nothing behind them.
    remote::RemoteCommands commands(doubles.mainWindow, doubles.replies, doubles.setFlow, doubles.scanFlow, doubles.scanFlow);
    commands.execute({"LCLR"}, [] {});
    EXPECT_EQ(doubles.replies.StoredRemoteReply().reply, "UNKNOWN COMMAND");
}

TEST_F(RemoteListWordsTest, StepAnswersTheEntryTheInstrumentConfirmedThenTheEnd)
{
    ask({"LADC", "510", "5"});
    // The edges follow from the entry: 510.0 - 5.0 / 2 = 507.50 and 510.0 + 5.0 / 2 = 512.50.
    EXPECT_EQ(ask({"STEP"}), "STEP OK,1,510.0,5.0,507.50,512.50,5100,50,0");
    EXPECT_EQ(stored().errorCode, "");
    EXPECT_EQ(ask({"LCUR"}), "LCUR OK,1,510.0,5.0,507.50,512.50,5100,50,0");
    EXPECT_EQ(ask({"STEP"}), "STEP END");
    services.moveAnswer = [](double, double) { return false; };
    EXPECT_EQ(ask({"STEP"}), "STEP FAIL,1");
    EXPECT_EQ(stored(), (RemoteReply{"STEP FAIL,1", "ERRDV04", "Failed to change wavelength and FWHM."}));
    ask({"LCLR"});
    EXPECT_EQ(ask({"STEP"}), "STEP FAIL");
    EXPECT_EQ(stored(), (RemoteReply{"STEP FAIL", "ERRLS04", "The list is empty."}));
}

TEST_F(RemoteListWordsTest, StepAndRunAreRefusedWhileAScanRuns)
{
    ask({"LADC", "510", "5"});
    startAScan();
    EXPECT_EQ(ask({"STEP"}), "STEP FAIL");
    EXPECT_EQ(stored(), (RemoteReply{"STEP FAIL", "NONE", "Now Scanning."}));
    EXPECT_EQ(ask({"RUN"}), "RUN FAIL");
    EXPECT_EQ(stored(), (RemoteReply{"RUN FAIL", "NONE", "Now Scanning."}));
    EXPECT_TRUE(services.moves.isEmpty());
}

TEST_F(RemoteListWordsTest, RunIsTreatedAsAScanUntilItIsStopped)
{
    ask({"LADC", "510", "5", "600"});
    ask({"LADC", "520", "5", "600"});
    EXPECT_EQ(ask({"RUN"}), "RUN OK");
    // RUN OK is answered before the first move is done, so the test waits until an entry is
    // current.
    ASSERT_TRUE(testsupport::waitUntil([&] { return run.CurrentListEntry().has_value(); }));
    EXPECT_EQ(ask({"STATE"}), "SCAN");
    const QByteArray progress = ask({"GETP"});
    EXPECT_TRUE(progress.startsWith("GETP RUN,1,2,510.0,5.0,")) << progress.constData();
    // Two holds of 600 make 1200, and the last field must be above 1199.0, so it counts what is
    // left of the whole run, with room for a little time to pass.
    EXPECT_GT(progress.split(',').last().toDouble(), 1199.0);
    for (const QList<QByteArray> &fields : QList<QList<QByteArray>>{
             {"SETC", "510", "5"}, {"SETR", "500", "520"}, {"RESET"}, {"SCAN", "510", "520", "5", "1", "1"},
             {"RUN"}, {"LCLR"}}) {
        EXPECT_EQ(ask(fields), fields.first() + " FAIL");
        EXPECT_EQ(stored().errorText, "Now Scanning.") << fields.join(',').constData();
    }
    EXPECT_TRUE(doubles.log.calls.filter("Action_RemoteControl").isEmpty());
    EXPECT_EQ(ask({"STOP"}), "STOP OK");
    EXPECT_FALSE(run.isRunning());
    EXPECT_EQ(ask({"STATE"}), "IDLE");
    EXPECT_EQ(ask({"GETP"}), "GETP IDLE");
    EXPECT_EQ(ask({"STOP"}), "STOP FAIL");
    EXPECT_EQ(stored().errorText, "No Scan.");
}

TEST_F(RemoteListWordsTest, StepDuringARunMovesItOn)
{
    // No dwell is given, and the run is still expected on entry 1 when STEP comes, so it is the
    // STEP that moves it on.
    ask({"LADC", "510", "5"});
    ask({"LADC", "520", "5"});
    EXPECT_EQ(ask({"RUN"}), "RUN OK");
    ASSERT_TRUE(testsupport::waitUntil([&] { return run.CurrentListEntry().has_value(); }));
    EXPECT_TRUE(ask({"STEP"}).startsWith("STEP OK,2,520.0,"));
    EXPECT_EQ(ask({"STEP"}), "STEP END");
    EXPECT_FALSE(run.isRunning());
}

TEST_F(RemoteListWordsTest, SettleIsReadAndSetWithinItsBounds)
{
    EXPECT_EQ(ask({"SETTLE"}), "SETTLE OK,0");
    EXPECT_EQ(ask({"SETTLE", "25"}), "SETTLE OK,25");
    EXPECT_EQ(ask({"SETTLE", "2000"}), "SETTLE FAIL");
    EXPECT_EQ(stored().errorCode, "ERRLS06");
    EXPECT_EQ(ask({"SETTLE"}), "SETTLE OK,25");
}

// A STEP in the instant between RUN OK and the run's first move waits for that move.
TEST_F(RemoteListWordsTest, StepSentRightAfterRunOkAnswersTheFirstEntry)
{
    ask({"LADC", "510", "5", "600"});
    ask({"LADC", "520", "5", "600"});
    EXPECT_EQ(ask({"RUN"}), "RUN OK");
    bool over = false;
    // ask() cannot be used, because this STEP may be over only after execute() has returned.
    commands.execute({"STEP"}, [&] { over = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return over; }));
    EXPECT_TRUE(stored().reply.startsWith("STEP OK,1,510.0,")) << stored().reply.constData();
    EXPECT_EQ(ask({"LCUR"}).left(9), "LCUR OK,1");
    EXPECT_EQ(ask({"STOP"}), "STOP OK");
}

// A run ended by a STEP past its last entry has its end stored, and the STEP END it answers
// keeps that end's code and text, which a script reads to learn how the run ended; no entry is
// current after a run's success, however it came.
TEST_F(RemoteListWordsTest, RunEndedByAStepOrByItsLastHoldStoresItsSuccessAndLeavesNoEntryCurrent)
{
    ask({"LADC", "510", "5"});
    ask({"LADC", "520", "5"});
    QList<RemoteReply> ends;
    // Ends go to this list and not to the reply store, so the text that STEP END stores below must
    // have come through the commands themselves.
    engine.TellEndsTo([&](const RemoteReply &reply) { ends.append(reply); });
    EXPECT_EQ(ask({"RUN"}), "RUN OK");
    ASSERT_TRUE(testsupport::waitUntil([&] { return run.CurrentListEntry().has_value(); }));
    EXPECT_TRUE(ask({"STEP"}).startsWith("STEP OK,2,"));
    EXPECT_EQ(ask({"STEP"}), "STEP END");
    EXPECT_EQ(stored(), (RemoteReply{"STEP END", "NONE", "Run successful."}));
    EXPECT_EQ(ends, (QList<RemoteReply>{{"RUN SUCCESS", "NONE", "Run successful."}}));
    EXPECT_EQ(ask({"ECODE"}), "NONE");
    // ECODE has stored its own reply, yet the text can still be read: asking for one leaves the
    // code and text in place.
    EXPECT_EQ(ask({"ETEXT"}), "Run successful.");
    EXPECT_EQ(ask({"LCUR"}), "LCUR NONE");

    ask({"LCLR"});
    ask({"LADC", "510", "5", "0.01"});
    EXPECT_EQ(ask({"RUN"}), "RUN OK");
    ASSERT_TRUE(testsupport::waitUntil([&] { return !run.isRunning(); }));
    EXPECT_EQ(ends.last(), (RemoteReply{"RUN SUCCESS", "NONE", "Run successful."}));
    EXPECT_EQ(ask({"LCUR"}), "LCUR NONE");
    EXPECT_EQ(ask({"STEP"}).left(9), "STEP OK,1") << "the next step begins the list again";
}
