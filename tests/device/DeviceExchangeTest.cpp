/*
 * Puts single exchanges through the device object against the simulated instrument and checks the
 * places where an exchange shows: the line received by the instrument, the state stored in the
 * device, and the log. Two tables feed parameterised tests, one with a worked exchange per command
 * and one with accepted and refused forms of the POS reply. The other tests cover refused
 * arguments, replies that differ from the request, time-outs and a link that was not opened. The
 * options passed at start shape the instrument's replies, so each test chooses them before its
 * first command.
 */
#include "tests/device/DeviceFixture.h"

#include "tests/support/WaitUntil.h"

#include <functional>

namespace {

// One command, the line it must put on the wire and a check of what its reply leaves in the
// device. Because run takes the completion as an argument, one test body can wait for all these
// commands in the same way.
struct WorkedExchange {
    const char *name;
    std::function<void(TDevice_VudaDoruzada &, const TDevice_VudaDoruzada::Completion &)> run;
    // Written without a line end, as both LastCommandLine and receivedCommands give it.
    const char *lineSent;
    std::function<void(const TDevice_VudaDoruzada &)> expectState;
};

// The instrument starts at 120, 245, 330, so homing and reading give different positions.
const WorkedExchange kWorkedExchanges[] = {
    {"QueryDevice", [](auto &d, const auto &done) { d.QueryDevice(done); }, "?",
     [](const auto &d) { EXPECT_EQ(d.Identity(), QStringLiteral("Razir FM Ver1.0")); }},
    {"Home", [](auto &d, const auto &done) { d.Home(done); }, "HOME 3",
     [](const auto &d) { EXPECT_EQ(d.Positions(), (device::MotorPositions{0, 0, 0})); }},
    {"ReadPosition", [](auto &d, const auto &done) { d.ReadPosition(done); }, "POS 3",
     [](const auto &d) { EXPECT_EQ(d.Positions(), (device::MotorPositions{120, 245, 330})); }},
    {"Go", [](auto &d, const auto &done) { d.Go(1200, 350, 4020, done); }, "GO 3 1200 350 4020",
     [](const auto &d) { EXPECT_EQ(d.Positions(), (device::MotorPositions{1200, 350, 4020})); }},
    {"ReadInfo", [](auto &d, const auto &done) { d.ReadInfo(1, done); }, "INFO 1",
     [](const auto &d) { EXPECT_EQ(d.InfoField(1), QStringLiteral("VD2401150007")); }},
    {"SetBken", [](auto &d, const auto &done) { d.SetBken(false, done); }, "BKEN 0",
     [](const auto &d) { EXPECT_FALSE(d.BkenState()); }},
};

// Each row runs as a test of its own with a fresh instrument, so the 1200, 350, 4020 left by the
// Go row cannot reach the ReadPosition row, which expects 120, 245, 330.
class WorkedExchangeTest : public DeviceFixture, public ::testing::WithParamInterface<WorkedExchange> {};

}

TEST_P(WorkedExchangeTest, SendsItsLineAndStoresTheReply)
{
    const WorkedExchange &exchange = GetParam();
    openInstrument({QStringLiteral("--positions"), QStringLiteral("120,245,330"), QStringLiteral("--step-us"),
                    QStringLiteral("0")});
    // The outcome is awaited first, because the stored state is settled only when the completion
    // has been called.
    ASSERT_TRUE(testsupport::outcomeOf<bool>([&](auto done) { exchange.run(*m_device, done); }));
    EXPECT_EQ(m_device->LastCommandLine(), QString::fromLatin1(exchange.lineSent));
    // The whole list is compared, so a second line already received from the same command would
    // fail here too.
    EXPECT_EQ(commandsReceived(1), QStringList{QString::fromLatin1(exchange.lineSent)});
    exchange.expectState(*m_device);
}

// gtest makes the row's name part of the test name, so names in the table must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Device, WorkedExchangeTest, ::testing::ValuesIn(kWorkedExchanges),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(DeviceFixture, AfterOpenNothingIsKnownYet)
{
    openInstrument();
    EXPECT_TRUE(m_device->IsOpen());
    EXPECT_TRUE(m_device->Identity().isEmpty());
    for (int slot = 0; slot < 5; ++slot)
        EXPECT_TRUE(m_device->InfoField(slot).isEmpty());
    EXPECT_EQ(m_device->Positions(), (device::MotorPositions{0, 0, 0}));
    // BKEN reads as on before the instrument has reported anything, so true alone does not show
    // that a reply came.
    EXPECT_TRUE(m_device->BkenState());
    // SetTimeOut logs a line of its own; Open stands alone here because the fixture sets the
    // time-out before it starts the log.
    EXPECT_EQ(logLines(), QStringList{QStringLiteral("Open <COM3,38400> Success")});
}

TEST_F(DeviceFixture, InformationSlotsHoldModelSerialAndRange)
{
    openInstrument();
    for (int slot = 0; slot < 3; ++slot)
        ASSERT_TRUE(readInfo(slot));
    EXPECT_EQ(m_device->InfoField(0), QStringLiteral("F410"));
    EXPECT_EQ(m_device->InfoField(1), QStringLiteral("VD2401150007"));
    EXPECT_EQ(m_device->InfoField(2), QStringLiteral("400.0-700.0"));
    // The log counts slots from 1 and the calls count from 0, so slot 2 appears as INFO3.
    EXPECT_TRUE(logLines().contains(QStringLiteral("Command <INFO> Success : Read INFO3=400.0-700.0")));
}

TEST_F(DeviceFixture, RefusedFormsAndArgumentsSendAndLogNothing)
{
    openInstrument({QStringLiteral("--step-us"), QStringLiteral("0")});
    // Counted after opening, which has already logged its own line.
    const qsizetype linesBefore = logLines().size();
    const QString empty;
    EXPECT_FALSE(m_device->SendCommand(empty));
    EXPECT_FALSE(m_device->SendCommand(empty, 1));
    EXPECT_FALSE(m_device->SendCommand(empty, 1, 2, 3));
    EXPECT_FALSE(m_device->SendCommand(empty, true));
    // Slots run from 0 to 4, so 5 and -1 are the nearest values outside on either side; readInfo
    // is held to the same range below.
    EXPECT_FALSE(m_device->SendCommand(QStringLiteral("INFO"), 5));
    EXPECT_FALSE(m_device->SendCommand(QStringLiteral("INFO"), -1));
    EXPECT_FALSE(m_device->SendCommand(QStringLiteral("GO"), -1, 0, 0));
    EXPECT_FALSE(m_device->SendCommand(QStringLiteral("GO"), 0, 0, -1));
    // The range is 0 to 6000. One value just outside it is tried in each of the three places while
    // the other two stay valid, so a check missing for one motor would show.
    EXPECT_FALSE(go(6001, 0, 0));
    EXPECT_FALSE(go(0, -1, 0));
    EXPECT_FALSE(go(0, 0, 6001));
    EXPECT_FALSE(readInfo(5));
    EXPECT_FALSE(readInfo(-1));
    EXPECT_TRUE(m_device->InfoField(5).isEmpty());
    EXPECT_EQ(logLines().size(), linesBefore);

    // The limits themselves are sent; the instrument then has seen only these.
    EXPECT_TRUE(go(0, 0, 0));
    EXPECT_TRUE(go(6000, 6000, 6000));
    EXPECT_EQ(commandsReceived(2), (QStringList{QStringLiteral("GO 3 0 0 0"), QStringLiteral("GO 3 6000 6000 6000")}));
}

namespace {

struct PositionReply {
    const char *reply;
    bool accepted;
    device::MotorPositions stored;
};

// The instrument first moves to 7, 8, 9; a refused reply keeps those.
const PositionReply kPositionReplies[] = {
    {"POS 3 10 20 30", true, {10, 20, 30}},
    {"POS,3,10,20,30", true, {10, 20, 30}},
    {"POS , 3 ,10, 20 ,30", true, {10, 20, 30}},
    {"POS 3 10 20", false, {7, 8, 9}},
    {"POS 3 10 20 30 40", false, {7, 8, 9}},
    {"POS 2 10 20 30", false, {7, 8, 9}},
    {"POS 3 10 -20 30", false, {7, 8, 9}},
    {"POS 3 10 x 30", false, {7, 8, 9}},
};

class PositionReplyTest : public DeviceFixture, public ::testing::WithParamInterface<PositionReply> {};

}

TEST_P(PositionReplyTest, OnlyFiveFieldsWithSelectorThreeAndNoNegativePositionAreStored)
{
    const PositionReply &reply = GetParam();
    // The option replaces the reply to POS alone. GO is still answered as usual, which is how 7,
    // 8, 9 come to be stored before the read.
    openInstrument({QStringLiteral("--step-us"), QStringLiteral("0"), QStringLiteral("--answer"),
                    QStringLiteral("POS=") + QString::fromLatin1(reply.reply)});
    ASSERT_TRUE(go(7, 8, 9));
    // Taken after the move, so that the lines examined below belong to the read.
    const qsizetype linesBefore = logLines().size();
    EXPECT_EQ(readPosition(), reply.accepted);
    EXPECT_EQ(m_device->Positions(), reply.stored);
    // A refused POS reply adds no outcome line, so the log stops at the end of the wait; a refused
    // BKEN reply, by contrast, logs Fail.
    const QString outcome = logLinesAfter(linesBefore).last();
    if (reply.accepted)
        EXPECT_EQ(outcome, QStringLiteral("Command <POS> Success : 10/20/30"));
    else
        EXPECT_EQ(outcome, QStringLiteral("Wait Response End"));
}

// Without a name function gtest numbers the rows from 0, so the test ending in /3 is the first
// refused reply, the one with four fields.
INSTANTIATE_TEST_SUITE_P(Device, PositionReplyTest, ::testing::ValuesIn(kPositionReplies));

TEST_F(DeviceFixture, InfoReplyForAnotherSlotStoresAnEmptyValueAndSucceeds)
{
    openInstrument({QStringLiteral("--answer"), QStringLiteral("INFO=INFO 2 400.0-700.0")});
    ASSERT_TRUE(readInfo(2));
    EXPECT_EQ(m_device->InfoField(2), QStringLiteral("400.0-700.0"));
    // The instrument still answers with slot 2. The number does not match the request for slot 1,
    // so the value is dropped but the exchange counts as done, and the log shows INFO2 with
    // nothing after the equals sign.
    EXPECT_TRUE(readInfo(1));
    EXPECT_TRUE(m_device->InfoField(1).isEmpty());
    EXPECT_EQ(logLines().last(), QStringLiteral("Command <INFO> Success : Read INFO2="));
}

TEST_F(DeviceFixture, BkenStateIsWhatTheInstrumentReportsNotWhatWasAsked)
{
    openInstrument({QStringLiteral("--bken-stuck"), QStringLiteral("0")});
    // Success means that a well-formed reply came, not that the switch obeyed: the reply carries
    // 0, and both the stored state and the OFF in the log follow it.
    EXPECT_TRUE(setBken(true));
    EXPECT_FALSE(m_device->BkenState());
    EXPECT_EQ(commandsReceived(1), QStringList{QStringLiteral("BKEN 1")});
    EXPECT_EQ(logLines().last(), QStringLiteral("Command <BKEN> Success : OFF"));
}

TEST_F(DeviceFixture, BkenReplyWithAnotherStateCharacterFailsAndKeepsTheState)
{
    openInstrument({QStringLiteral("--answer"), QStringLiteral("BKEN=BKEN x")});
    EXPECT_FALSE(setBken(false));
    // On is also the starting state, so this shows that the requested off was not stored ahead of
    // a valid reply.
    EXPECT_TRUE(m_device->BkenState());
    EXPECT_EQ(logLines().last(), QStringLiteral("Command <BKEN> Fail"));
}

TEST_F(DeviceFixture, HomeWaitsPastAShortReplyTimeOut)
{
    // Homing takes 700 ms against a time-out of 100 ms, so this passes only if Home waits by a
    // longer limit than the one set.
    openInstrument({QStringLiteral("--home-ms"), QStringLiteral("700")});
    m_device->SetTimeOut(100);
    EXPECT_TRUE(home());
    EXPECT_EQ(logLines().last(), QStringLiteral("Command <HOME> Success : All"));
}

TEST_F(DeviceFixture, SilentInstrumentFailsAtTheTimeOut)
{
    // The first query is answered and fills the identity; from the second command on nothing comes
    // back.
    openInstrument({QStringLiteral("--silent-from"), QStringLiteral("2")});
    EXPECT_TRUE(queryDevice());
    m_device->SetTimeOut(300);
    EXPECT_FALSE(queryDevice());
    EXPECT_FALSE(m_device->ReplyArrived());
    // Left from the first query: a failed one does not clear what is already known.
    EXPECT_EQ(m_device->Identity(), QStringLiteral("Razir FM Ver1.0"));
    EXPECT_EQ(logLines().last(), QStringLiteral("Command <DEVICE> Fail"));
}

TEST_F(DeviceFixture, CommandsOnAClosedLinkAreRefusedWithoutALogLine)
{
    // The instrument runs but its port is not opened, so its empty command list at the end shows
    // that nothing was sent, not that nobody was listening.
    startInstrument();
    EXPECT_FALSE(queryDevice());
    EXPECT_FALSE(home());
    EXPECT_FALSE(readPosition());
    EXPECT_FALSE(go(1, 2, 3));
    EXPECT_FALSE(readInfo(0));
    EXPECT_FALSE(setBken(false));
    EXPECT_FALSE(m_device->ClearBuffer());
    EXPECT_FALSE(m_device->ShiftBuffer());
    EXPECT_FALSE(m_device->SendCommand(QStringLiteral("POS"), 3));
    EXPECT_TRUE(logLines().isEmpty());
    EXPECT_TRUE(m_instrument->receivedCommands().isEmpty());
}
