/*
 * Drives the device object against the simulated instrument and checks the order in which commands
 * go out and their outcomes come back. Each test asks for several commands without waiting in
 * between, collects the outcomes through callbacks, and runs the event loop until the expected
 * number has been told. The outcome list is then compared with the log, the positions or what the
 * instrument received. Time-outs are chosen per test, so that either the reply, the time-out, the
 * closing or the unplugging decides the result.
 */
#include "tests/device/DeviceFixture.h"

#include "tests/support/WaitUntil.h"

#include <QList>

// The line carries one command at a time: whoever asks while a command is on the line waits
// its turn, in order, and nothing is refused for that.

namespace {

// The outcomes of commands asked for one after another, in the order they were told.
struct ToldOutcomes {
    // Appended to by every callback made here, so a command told twice shows up as an extra entry.
    QList<QPair<QString, bool>> told;

    // The callback holds a pointer to this object, so the object must stay in place until the
    // outcome has been told. The name is copied into the callback.
    TDevice_VudaDoruzada::Completion of(const QString &name)
    {
        return [this, name](bool succeeded) { told.append({name, succeeded}); };
    }
};

}

TEST_F(DeviceFixture, CommandsAskedForWhileOneIsOnTheLineRunInOrderEachWithItsOwnReply)
{
    // Slows the motors, so the first move is still under way while the other three commands are
    // asked for.
    openInstrument({QStringLiteral("--step-us"), QStringLiteral("1000")});
    ToldOutcomes outcomes;
    m_device->Go(1500, 1500, 1500, outcomes.of(QStringLiteral("go")));
    ASSERT_TRUE(m_device->IsAwaitingReply());
    m_device->ReadPosition(outcomes.of(QStringLiteral("position")));
    m_device->Home(outcomes.of(QStringLiteral("home")));
    m_device->Go(200, 300, 400, outcomes.of(QStringLiteral("second go")));
    // The move already on the line is not counted, only the three behind it.
    EXPECT_EQ(m_device->QueuedCount(), 3);

    ASSERT_TRUE(testsupport::waitUntil([&] { return outcomes.told.size() == 4; }, 20000));
    EXPECT_EQ(outcomes.told, (QList<QPair<QString, bool>>{{QStringLiteral("go"), true},
                                                          {QStringLiteral("position"), true},
                                                          {QStringLiteral("home"), true},
                                                          {QStringLiteral("second go"), true}}));
    // The first move ended at 1500 and the home followed it, so these values can only come from
    // the last command.
    EXPECT_EQ(m_device->Positions(), (device::MotorPositions{200, 300, 400}));
    EXPECT_EQ(commandsReceived(4), (QStringList{QStringLiteral("GO 3 1500 1500 1500"), QStringLiteral("POS 3"),
                                                QStringLiteral("HOME 3"), QStringLiteral("GO 3 200 300 400")}));
    // Counted on the instrument's side, so it does not rely on the device's own view of when the
    // line is free.
    EXPECT_EQ(m_instrument->overlapCount(), 0);
    // Each command went out only once the one before it was answered.
    EXPECT_EQ(logLines().filter(QStringLiteral("Command <")),
              (QStringList{QStringLiteral("Send Command <GO 3 1500 1500 1500>"),
                           QStringLiteral("Command <GO> Success : 1500/1500/1500"),
                           QStringLiteral("Send Command <POS 3>"),
                           QStringLiteral("Command <POS> Success : 1500/1500/1500"),
                           QStringLiteral("Send Command <HOME 3>"), QStringLiteral("Command <HOME> Success : All"),
                           QStringLiteral("Send Command <GO 3 200 300 400>"),
                           QStringLiteral("Command <GO> Success : 200/300/400")}));
}

// The caller told of an outcome may ask for the next command at once; it queues behind those
// already waiting.
TEST_F(DeviceFixture, CommandAskedForByAToldCallerQueuesBehindThoseWaiting)
{
    openInstrument();
    ToldOutcomes outcomes;
    // The second move is asked for from inside the first command's callback, when the move to
    // 1/2/3 is already queued. Were it put at the front, the order told would change and the
    // motors would end at 1/2/3 instead of 10/20/30.
    m_device->ReadPosition([&](bool succeeded) {
        outcomes.told.append({QStringLiteral("first"), succeeded});
        m_device->Go(10, 20, 30, outcomes.of(QStringLiteral("asked by first")));
    });
    m_device->Go(1, 2, 3, outcomes.of(QStringLiteral("waiting")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return outcomes.told.size() == 3; }, 20000));
    EXPECT_EQ(outcomes.told, (QList<QPair<QString, bool>>{{QStringLiteral("first"), true},
                                                          {QStringLiteral("waiting"), true},
                                                          {QStringLiteral("asked by first"), true}}));
    EXPECT_EQ(m_device->Positions(), (device::MotorPositions{10, 20, 30}));
    EXPECT_EQ(m_instrument->overlapCount(), 0);
}

// A move slower than the reply time-out fails, but its late reply still comes: the move is told
// it was confirmed late, and the next command waits for that and gets its own reply, never the
// move's.
TEST_F(DeviceFixture, LateReplyOfATimedOutCommandIsNeverTakenForTheNextOne)
{
    openInstrument({QStringLiteral("--step-us"), QStringLiteral("1000")});
    // Must be shorter than the slowed move, so that the move first fails, yet the wait for the
    // late reply that follows must still outlast the move.
    m_device->SetTimeOut(300);
    ToldOutcomes outcomes;
    QList<bool> lateWaits;
    m_device->SetLateWaitHandler([&](bool waiting) { lateWaits.append(waiting); });
    // The first callback hears the time-out, the last one hears how the wait for the late reply
    // ended. That is why two commands give three outcomes here.
    m_device->Go(1500, 1500, 1500, outcomes.of(QStringLiteral("slow go")), {},
                 outcomes.of(QStringLiteral("slow go late")));
    m_device->ReadPosition(outcomes.of(QStringLiteral("position")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return outcomes.told.size() == 3; }, 20000));

    EXPECT_EQ(outcomes.told, (QList<QPair<QString, bool>>{{QStringLiteral("slow go"), false},
                                                          {QStringLiteral("slow go late"), true},
                                                          {QStringLiteral("position"), true}}));
    // One start and one end of the wait; a second pair would mean the line had been held twice.
    EXPECT_EQ(lateWaits, (QList<bool>{true, false}));
    // The position query went out only once the instrument had answered the move.
    EXPECT_EQ(m_instrument->overlapCount(), 0);
    EXPECT_EQ(m_device->Positions(), (device::MotorPositions{1500, 1500, 1500}));
    // The same move is logged twice, first as Fail at its time-out and then as Success when its
    // reply arrives, and both lines come before the position query is sent.
    EXPECT_EQ(logLines().filter(QStringLiteral("Command <")),
              (QStringList{QStringLiteral("Send Command <GO 3 1500 1500 1500>"), QStringLiteral("Command <GO> Fail"),
                           QStringLiteral("Command <GO> Success : 1500/1500/1500"),
                           QStringLiteral("Send Command <POS 3>"),
                           QStringLiteral("Command <POS> Success : 1500/1500/1500")}));
}

// An instrument that never answers a timed-out command frees the line once the late wait is over.
TEST_F(DeviceFixture, TimedOutCommandWithoutLateReplyFreesTheLineAfterItsLateWait)
{
    // Leaves INFO unanswered while the identity query still gets its reply, so only the first
    // command can time out.
    openInstrument({QStringLiteral("--answer"), QStringLiteral("INFO=")});
    m_device->SetTimeOut(200);
    ToldOutcomes outcomes;
    // No late callback is given, so the end of the late wait adds no third outcome.
    m_device->ReadInfo(0, outcomes.of(QStringLiteral("unanswered")));
    m_device->QueryDevice(outcomes.of(QStringLiteral("identity")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return outcomes.told.size() == 2; }, 20000));
    EXPECT_EQ(outcomes.told, (QList<QPair<QString, bool>>{{QStringLiteral("unanswered"), false},
                                                          {QStringLiteral("identity"), true}}));
    EXPECT_FALSE(m_device->IsAwaitingReply());
}

TEST_F(DeviceFixture, ClosingTellsTheCommandOnTheLineAndEveryWaitingOneOnce)
{
    openInstrument({QStringLiteral("--silent-from"), QStringLiteral("1")});
    // Far longer than the test runs, so the failures below can only come from Close, not from a
    // time-out.
    m_device->SetTimeOut(60000);
    ToldOutcomes outcomes;
    m_device->ReadPosition(outcomes.of(QStringLiteral("on the line")));
    m_device->Go(1, 2, 3, outcomes.of(QStringLiteral("waiting")));
    m_device->Home(outcomes.of(QStringLiteral("waiting too")));
    // Gives the position query time to reach the instrument, which the check of received commands
    // at the end depends on.
    testsupport::processEventsFor(100);
    m_device->Close();
    // Checked without running the event loop after Close: all three callbacks must have run before
    // it returns, the command on the line first and the waiting ones in their order.
    EXPECT_EQ(outcomes.told, (QList<QPair<QString, bool>>{{QStringLiteral("on the line"), false},
                                                          {QStringLiteral("waiting"), false},
                                                          {QStringLiteral("waiting too"), false}}));
    // Leaves room for an outcome told a second time to show up.
    testsupport::processEventsFor(200);
    EXPECT_EQ(outcomes.told.size(), 3);
    EXPECT_EQ(m_instrument->receivedCommands(), QStringList{QStringLiteral("POS 3")});
}

TEST_F(DeviceFixture, UnpluggedPortFailsEachWaitingCommandOnceAndSendsNothingMore)
{
    // The port goes away at the first command and stays away for longer than the test can last, so
    // no later command can succeed.
    openInstrument({QStringLiteral("--unplug-at"), QStringLiteral("1"), QStringLiteral("--replug-ms"),
                    QStringLiteral("600000")});
    m_device->SetTimeOut(1000);
    ToldOutcomes outcomes;
    for (const QString &name : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")})
        m_device->ReadPosition(outcomes.of(name));
    ASSERT_TRUE(testsupport::waitUntil([&] { return outcomes.told.size() == 3; }, 30000));
    testsupport::processEventsFor(300);
    EXPECT_EQ(outcomes.told, (QList<QPair<QString, bool>>{{QStringLiteral("a"), false},
                                                          {QStringLiteral("b"), false},
                                                          {QStringLiteral("c"), false}}));
    // The second and third queries fail without ever being written, so just one send is logged for
    // three commands.
    EXPECT_EQ(logLines().filter(QStringLiteral("Send Command")), QStringList{QStringLiteral("Send Command <POS 3>")});
}
