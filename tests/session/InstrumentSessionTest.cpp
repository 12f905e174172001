/*
 * Drives an InstrumentSession against a test instrument that logs the commands it receives, and
 * checks both what the session tells its callers and what went over the line. Commands are asked
 * for with a callback and answered one at a time in the order of asking. Apart from that queue
 * stands the hold, taken by TryBeginDeviceOperation and given back by EndDeviceOperation, which
 * marks who is using the instrument. The later tests cover what happens when an answer comes too
 * late or the line is lost.
 */
#include "tests/support/CellCommands.h"
#include "tests/support/ConnectedSession.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using testsupport::goLine;
using testsupport::positionsOf;

namespace {

using InstrumentSessionTest = testsupport::ConnectedSession;

}

TEST_F(InstrumentSessionTest, OpenedAgainstTheInstrumentItKnowsTheInstrumentAndItsTable)
{
    connectTo({QStringLiteral("--home-ms"), QStringLiteral("50")});
    EXPECT_TRUE(m_session->IsDeviceOpen());
    EXPECT_TRUE(m_session->InformationValid());
    EXPECT_TRUE(m_session->CalibrationValid());
    EXPECT_FALSE(m_session->IsBusy());
    EXPECT_FALSE(m_session->IsCommandInFlight());
    EXPECT_EQ(m_session->Information().model, QStringLiteral("F410"));
    EXPECT_EQ(m_session->Information().serial, QStringLiteral("VD2401150007"));
    EXPECT_EQ(m_session->ConnectedPortName(), m_instrument->portName());
    EXPECT_GT(m_session->Calibration().rowCount(), 0);
    // The whole log is compared, so connecting may send these four queries and nothing else: no
    // homing and no move.
    EXPECT_EQ(m_instrument->receivedCommands(),
              (QStringList{QStringLiteral("?"), QStringLiteral("INFO 0"), QStringLiteral("INFO 1"),
                           QStringLiteral("INFO 2")}));

    m_session->Close();
    EXPECT_FALSE(m_session->IsDeviceOpen());
    EXPECT_FALSE(m_session->CalibrationValid());
    // A move asked for after Close still comes back with a result, an unconfirmed one.
    EXPECT_FALSE(move(500.0, 20.0).confirmed);
}

TEST_F(InstrumentSessionTest, SetMovesToTheTableCellAndKeepsTheConfirmedPositions)
{
    connectTo({QStringLiteral("--home-ms"), QStringLiteral("50")});
    const CalibrationCell &target = cell(500.0, 20.0);
    // Marks the end of the log so far, which already holds the connection's queries;
    // commandsSince(before) then shows only what the moves below sent.
    const qsizetype before = m_instrument->receivedCommands().size();
    const MoveResult moved = move(500.0, 20.0);
    ASSERT_TRUE(moved.confirmed);
    EXPECT_EQ(moved.sent, std::optional<MotorPositionTriple>(positionsOf(target)));
    EXPECT_EQ(commandsSince(before), QStringList{goLine(target)});
    EXPECT_EQ(m_session->Positions(), positionsOf(target));

    // Values the table does not hold bit for bit move nothing, and no positions went out.
    for (const auto &[cwl, fwhm] : {std::pair{std::nextafter(500.0, 501.0), 20.0}, std::pair{500.0, 20.5},
                                    std::pair{500.05, 20.0}}) {
        // The first pair is one double step above 500.0, about 5.7e-14 away, so a lookup with any
        // tolerance or rounding would accept it and fail here.
        SCOPED_TRACE(testing::Message() << cwl << " / " << fwhm);
        const MoveResult refused = move(cwl, fwhm);
        EXPECT_FALSE(refused.confirmed);
        EXPECT_FALSE(refused.sent.has_value());
    }
    // The list still holds the one line of the accepted move, so the three refusals sent nothing,
    // and the positions confirmed by that move stay.
    EXPECT_EQ(commandsSince(before), QStringList{goLine(target)});
    EXPECT_EQ(m_session->Positions(), positionsOf(target));
}

TEST_F(InstrumentSessionTest, ScanStepsMoveOneAfterAnotherWhileTheOperationHoldsTheInstrument)
{
    connectTo({QStringLiteral("--home-ms"), QStringLiteral("50"), QStringLiteral("--step-us"), QStringLiteral("170")});
    ASSERT_TRUE(m_session->TryBeginDeviceOperation());
    // A second begin is refused while the first stands, even from the same caller, so each
    // successful begin needs its own end.
    EXPECT_FALSE(m_session->TryBeginDeviceOperation());
    const qsizetype before = m_instrument->receivedCommands().size();
    QStringList expected;
    for (const double cwl : {500.0, 501.0, 502.0}) {
        SCOPED_TRACE(cwl);
        // MoveToSetting does not take the hold itself; that is why the steps of a scan can run
        // while the scan has it.
        ASSERT_TRUE(move(cwl, 10.0).confirmed);
        EXPECT_EQ(m_session->Positions(), positionsOf(cell(cwl, 10.0)));
        expected << goLine(cell(cwl, 10.0));
    }
    EXPECT_EQ(commandsSince(before), expected);
    EXPECT_TRUE(m_session->EndDeviceOperation());
    // The second end finds nobody holding the instrument and says so by returning false.
    EXPECT_FALSE(m_session->EndDeviceOperation());
    EXPECT_EQ(m_instrument->overlapCount(), 0);
}

// Whatever is asked for while a slow move is on the line, by the same flow or by others, waits
// its turn: nothing reaches the instrument before the move's answer, and nothing is refused.
TEST_F(InstrumentSessionTest, CommandsAskedForDuringAMoveWaitTheirTurnAndAllComplete)
{
    connectTo({QStringLiteral("--home-ms"), QStringLiteral("50"), QStringLiteral("--step-us"), QStringLiteral("300")});
    const CalibrationCell &target = cell(500.0, 20.0);
    const qsizetype before = m_instrument->receivedCommands().size();
    QStringList told;
    m_session->MoveToSetting(500.0, 20.0, [&](const MoveResult &result) {
        told << QStringLiteral("move %1").arg(result.confirmed);
    });
    // MoveToSetting returns before the instrument has answered, so the three requests below are
    // made while the line is taken and have to queue.
    EXPECT_TRUE(m_session->IsCommandInFlight());
    m_session->RefreshDevicePosition([&](bool answered) { told << QStringLiteral("probe %1").arg(answered); });
    m_session->SetBkenMode(false, [&](bool set) { told << QStringLiteral("bken %1").arg(set); });
    m_session->HomeDevice([&](bool homed) { told << QStringLiteral("home %1").arg(homed); });
    // The busy flag is the flows' lock, not the line's.
    EXPECT_TRUE(m_session->TryBeginDeviceOperation());

    ASSERT_TRUE(testsupport::waitUntil([&] { return told.size() == 4; }, 20000));
    // A bool put through arg becomes 1 or 0, so "move 1" stands for a confirmed move. The order of
    // the entries shows the callbacks run in the order of asking.
    EXPECT_EQ(told, (QStringList{QStringLiteral("move 1"), QStringLiteral("probe 1"), QStringLiteral("bken 1"),
                                 QStringLiteral("home 1")}));
    // One line for each request in the same order, and no extra query after the move or the
    // homing.
    EXPECT_EQ(commandsSince(before), (QStringList{goLine(target), QStringLiteral("POS 3"), QStringLiteral("BKEN 0"),
                                                  QStringLiteral("HOME 3")}));
    EXPECT_EQ(m_instrument->overlapCount(), 0);
    EXPECT_FALSE(m_session->IsCommandInFlight());
}

// A time-out fails only its own command; the read-back that follows tells where the filter is.
TEST_F(InstrumentSessionTest, MoveSlowerThanTheReplyTimeOutFailsAloneAndTheNextQueryReadsTheArrivedBand)
{
    connectTo({QStringLiteral("--home-ms"), QStringLiteral("50"), QStringLiteral("--step-us"), QStringLiteral("400")});
    // Keeps the port and lowers the reply time-out to 300, less than the move takes at this step
    // time. The connection above was made with the time-out it had before.
    m_session->SetConnectedPort(m_instrument->portName(), 300);
    const CalibrationCell &target = cell(500.0, 20.0);
    std::optional<MoveResult> moved;
    std::optional<bool> probed;
    m_session->MoveToSetting(500.0, 20.0, [&](const MoveResult &result) { moved = result; });
    m_session->RefreshDevicePosition([&](bool answered) { probed = answered; });
    // Waiting for the probe is enough: it was queued behind the move, so the move's callback must
    // have run by then.
    ASSERT_TRUE(testsupport::waitUntil([&] { return probed.has_value(); }, 20000));
    ASSERT_TRUE(moved.has_value());
    EXPECT_FALSE(moved->confirmed);
    // sent is filled although the move failed, because its line did go out. A move refused by the
    // table leaves sent empty, which lets a caller tell a filter that may have moved from one that
    // was never told to.
    EXPECT_EQ(moved->sent, std::optional<MotorPositionTriple>(positionsOf(target)));
    EXPECT_TRUE(*probed);
    // The move's failure did not set the positions; the probe's answer after it did.
    EXPECT_EQ(m_session->Positions(), positionsOf(target));
    EXPECT_TRUE(m_session->IsDeviceOpen());
    EXPECT_EQ(m_instrument->overlapCount(), 0);
}

// Who holds the instrument decides what a read-back costs: while a scan or a run holds it, the
// band comes from the positions confirmed last and the condition is the sequence's; while a flow
// holds it the instrument is asked in its turn.
TEST_F(InstrumentSessionTest, ReadBackFollowsWhoHoldsTheInstrument)
{
    connectTo({QStringLiteral("--home-ms"), QStringLiteral("50")});
    // Gives the session confirmed positions before anyone takes the hold. Without them the cases
    // that do not ask the instrument would have no band to answer with.
    ASSERT_TRUE(move(500.0, 20.0).confirmed);
    struct Case {
        InstrumentHolder holder;
        bool asksTheInstrument;
        ProgramCondition condition;
    };
    const Case cases[] = {
        {InstrumentHolder::Scan, false, ProgramCondition::Scanning},
        {InstrumentHolder::ListRun, false, ProgramCondition::Scanning},
        {InstrumentHolder::Flow, true, ProgramCondition::Moving},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.holder));
        ASSERT_TRUE(m_session->TryBeginDeviceOperation(c.holder));
        EXPECT_EQ(m_session->Holder(), c.holder);
        EXPECT_TRUE(m_session->IsBusy());
        EXPECT_EQ(m_session->Condition(), c.condition);
        const qsizetype before = m_instrument->receivedCommands().size();
        std::optional<BandReading> band;
        m_session->ReadBand([&](const BandReading &reading) { band = reading; });
        ASSERT_TRUE(testsupport::waitUntil([&] { return band.has_value(); }, 20000));
        EXPECT_EQ(band->kind, BandReading::Kind::Cell);
        EXPECT_EQ(band->cwl, 500.0);
        // The band is 500 in all three cases, so only the log tells the two ways apart: one POS 3
        // for a flow, nothing for a scan or a run.
        EXPECT_EQ(commandsSince(before), c.asksTheInstrument ? QStringList{QStringLiteral("POS 3")} : QStringList{});
        EXPECT_TRUE(m_session->EndDeviceOperation());
        EXPECT_EQ(m_session->Holder(), InstrumentHolder::Nobody);
    }
}

TEST_F(InstrumentSessionTest, ConnectionStepsHoldTheInstrumentUntilTheirEndAndAClosedOneIsHeldByNobody)
{
    connectTo({QStringLiteral("--home-ms"), QStringLiteral("50")});
    // Accepting the device takes the hold for the connection's steps, so no begin can get in until
    // EndConnectionSteps.
    m_session->AcceptIdentifiedDevice();
    EXPECT_TRUE(m_session->IsConnecting());
    EXPECT_FALSE(m_session->TryBeginDeviceOperation());
    EXPECT_FALSE(m_session->EndDeviceOperation()) << "a flow's end does not end the connection's steps";
    EXPECT_TRUE(m_session->IsConnecting());
    m_session->EndConnectionSteps();
    EXPECT_FALSE(m_session->IsBusy());

    ASSERT_TRUE(m_session->TryBeginDeviceOperation(InstrumentHolder::ListRun));
    // Closes with the run still holding the instrument and never ended, to show that Close itself
    // clears the hold.
    m_session->Close();
    EXPECT_EQ(m_session->Holder(), InstrumentHolder::Nobody);
    EXPECT_FALSE(m_session->TryBeginDeviceOperation()) << "no instrument is open";
}

// The move failed when its time ran out, and the line is kept for its late answer: meanwhile the
// condition says so, and the late confirmation is told with where the instrument says it is,
// which is where the session then places it.
TEST_F(InstrumentSessionTest, LateConfirmationOfAMoveIsToldAndPlacesTheInstrument)
{
    connectTo({QStringLiteral("--home-ms"), QStringLiteral("50"), QStringLiteral("--step-us"), QStringLiteral("400")});
    m_session->SetConnectedPort(m_instrument->portName(), 300);
    const CalibrationCell &target = cell(500.0, 20.0);
    int awaited = 0;
    // Two levels on purpose: the outer optional says whether the signal has come, the inner one
    // whether the wait ended with a confirmation. With a single level, a wait that ended without
    // one would look like a wait still going on.
    std::optional<std::optional<LateConfirmation>> ended;
    QObject::connect(m_session.get(), &InstrumentSession::lateReplyAwaited, [&] { ++awaited; });
    QObject::connect(m_session.get(), &InstrumentSession::lateReplyWaitEnded,
                     [&](const std::optional<LateConfirmation> &confirmed) { ended = confirmed; });
    std::optional<MoveResult> moved;
    std::optional<ProgramCondition> conditionWhenTold;
    // The condition is taken inside the callback, as by the time waitUntil returns the late answer
    // may have come in and changed it.
    m_session->MoveToSetting(500.0, 20.0, [&](const MoveResult &result) {
        moved = result;
        conditionWhenTold = m_session->Condition();
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return moved.has_value(); }, 20000));
    EXPECT_FALSE(moved->confirmed);
    EXPECT_TRUE(moved->lateReplyAwaited);
    EXPECT_EQ(awaited, 1) << "told before the move's own failure";
    EXPECT_EQ(conditionWhenTold, ProgramCondition::LateReply);
    EXPECT_TRUE(m_session->IsAwaitingLateReply());
    EXPECT_EQ(m_session->LateReplyWaitMs(), 15000);

    ASSERT_TRUE(testsupport::waitUntil([&] { return ended.has_value(); }, 20000));
    ASSERT_TRUE(ended->has_value()) << "the instrument confirmed the move late";
    EXPECT_EQ((*ended)->reached, positionsOf(target));
    // answeredAtUs is set for the failed move as well, so both times can be compared; the
    // confirmation has to be the later one.
    EXPECT_GT((*ended)->confirmedAtUs, *moved->answeredAtUs);
    // The test asks for nothing after the failure, so positions and band can only have come from
    // the late confirmation.
    EXPECT_EQ(m_session->Positions(), positionsOf(target));
    const BandReading band = m_session->ConfirmedBand();
    EXPECT_EQ(band.kind, BandReading::Kind::Cell);
    EXPECT_EQ(band.cwl, 500.0);
    EXPECT_EQ(m_session->Condition(), ProgramCondition::Ready);
}

// An instrument unplugged while nothing used it: the session tells its owner at once, and no
// longer counts it as an instrument, though it stays open until the owner closes it.
TEST_F(InstrumentSessionTest, UnpluggedInstrumentIsToldAndIsNoInstrumentBeforeItIsClosed)
{
    // A replug time of 600000 ms is ten minutes, far beyond the waits below, so the instrument
    // does not come back while the test looks.
    connectTo({QStringLiteral("--home-ms"), QStringLiteral("50"), QStringLiteral("--replug-ms"),
               QStringLiteral("600000")});
    ASSERT_EQ(m_session->Condition(), ProgramCondition::Ready);
    int lost = 0;
    QObject::connect(m_session.get(), &InstrumentSession::lineLost, [&] { ++lost; });
    ASSERT_TRUE(m_instrument->unplug());
    ASSERT_TRUE(testsupport::waitUntil([&] { return lost > 0; }, 10000));
    EXPECT_TRUE(m_session->IsDeviceOpen());
    EXPECT_TRUE(m_session->IsLineLost());
    EXPECT_EQ(m_session->Condition(), ProgramCondition::NoInstrument);
    // Keeps events running for another 300 ms so that a second lineLost for the same loss would be
    // counted.
    testsupport::processEventsFor(300);
    EXPECT_EQ(lost, 1);
    m_session->Close();
    EXPECT_EQ(m_session->Condition(), ProgramCondition::NoInstrument);
}
