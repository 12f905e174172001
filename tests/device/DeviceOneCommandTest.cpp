#include "tests/device/DeviceFixture.h"

#include "tests/support/WaitUntil.h"

#include <QTimer>

// The line carries one command at a time, whatever runs inside a command's wait.

TEST_F(DeviceFixture, CommandWhileAnotherAwaitsItsReplyIsRefusedSendsNothingAndSaysSo)
{
    openInstrument({QStringLiteral("--step-us"), QStringLiteral("1000")});
    bool awaiting = false;
    bool homed = true;
    bool probed = true;
    QTimer::singleShot(200, [&] {
        awaiting = m_device->IsAwaitingReply();
        homed = m_device->Home();
        probed = m_device->ReadPosition();
    });
    ASSERT_TRUE(m_device->Go(1500, 1500, 1500));

    EXPECT_TRUE(awaiting);
    EXPECT_FALSE(homed);
    EXPECT_FALSE(probed);
    EXPECT_FALSE(m_device->IsAwaitingReply());
    EXPECT_EQ(m_device->Positions(), (device::MotorPositions{1500, 1500, 1500}));
    testsupport::processEventsFor(200);
    EXPECT_EQ(m_instrument->receivedCommands(), QStringList{QStringLiteral("GO 3 1500 1500 1500")});
    EXPECT_EQ(m_instrument->overlapCount(), 0);
    const QStringList lines = logLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("Command <HOME> Refused : <GO 3 1500 1500 1500> awaits its reply")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Command <POS> Refused : <GO 3 1500 1500 1500> awaits its reply")));
    EXPECT_EQ(lines.filter(QStringLiteral("Send Command")), QStringList{QStringLiteral("Send Command <GO 3 1500 1500 1500>")});
}

// A handler that ran inside a move's wait may itself wait, and the move's answer arrive in
// the meantime. Once the answer is in, the line is free: a command started there gets its own
// reply, and the move that returns later keeps its own outcome without undoing the newer one.
TEST_F(DeviceFixture, CommandStartedAfterTheAnswerButBeforeTheWaitReturnedGetsItsOwnReply)
{
    openInstrument({QStringLiteral("--step-us"), QStringLiteral("1000")});
    device::MotorPositions afterFirstAnswer{};
    bool secondMoved = false;
    QTimer::singleShot(200, [&] {
        testsupport::waitUntil([&] { return !m_device->IsAwaitingReply(); }, 10000);
        afterFirstAnswer = m_device->Positions();
        secondMoved = m_device->Go(200, 300, 400);
    });
    EXPECT_TRUE(m_device->Go(1000, 1000, 1000));

    EXPECT_EQ(afterFirstAnswer, (device::MotorPositions{1000, 1000, 1000}));
    EXPECT_TRUE(secondMoved);
    EXPECT_EQ(m_device->Positions(), (device::MotorPositions{200, 300, 400}));
    EXPECT_EQ(logLines().filter(QStringLiteral("Command <GO>")),
              (QStringList{QStringLiteral("Command <GO> Success : 1000/1000/1000"),
                           QStringLiteral("Command <GO> Success : 200/300/400")}));
    EXPECT_EQ(m_instrument->overlapCount(), 0);
}
