/*
 * Checks how the device finds a reply among the bytes it receives: a carriage return completes a
 * line, bytes ahead of a valid reply are shifted out, and the buffer holds at most 1024 bytes.
 * Instrument options put noise, a pause, a fixed answer or another identity on the line, and the
 * tests read the result from the reply text, the buffer and the log. Time-outs are long where a
 * wait must be seen to end early, and short where it has to run out.
 */
#include "tests/device/DeviceFixture.h"

#include <QElapsedTimer>

namespace {

// A wait that ends on its reply is far shorter than this; one that sleeps to its time-out is not.
constexpr int kLongTimeOutMs = 60000;
// Half the time-out, which leaves a slow machine plenty of room and still tells the two cases
// apart.
constexpr int kWellBeforeTimeOutMs = 30000;

// Matches at the start only, where QStringList::filter would also take lines holding the text
// further on.
QStringList linesStartingWith(const QStringList &lines, const QString &start)
{
    QStringList found;
    for (const QString &line : lines)
        if (line.startsWith(start))
            found += line;
    return found;
}

}

TEST_F(DeviceFixture, NoiseBeforeTheReplyIsShedOneByteAtATime)
{
    openInstrument({QStringLiteral("--noise"), QStringLiteral("xx"), QStringLiteral("--no-pacing")});
    ASSERT_TRUE(home());
    EXPECT_EQ(m_device->ReplyText(), QStringLiteral("G"));
    const QStringList lines = logLines();
    // The two x (78), then the G (47) of the HOME reply and its carriage return. Each x costs one
    // shift, hence the two shift lines.
    EXPECT_TRUE(lines.contains(QStringLiteral("RxBuffer (4) #{78}{78}{47}{0D}#")));
    EXPECT_EQ(lines.count(QStringLiteral("Shift Buffer Success")), 2);
}

TEST_F(DeviceFixture, ReplyArrivingInTwoPiecesCompletesOnCarriageReturn)
{
    // The cut falls between G and its carriage return. The first piece is no complete line, so the
    // wait has to last through the 200 ms pause.
    openInstrument({QStringLiteral("--split-at"), QStringLiteral("1"), QStringLiteral("--split-pause-ms"),
                    QStringLiteral("200")});
    ASSERT_TRUE(home());
    const QStringList received = linesStartingWith(logLines(), QStringLiteral("OnRxChar"));
    EXPECT_EQ(received, (QStringList{QStringLiteral("OnRxChar (1) #{47}#"), QStringLiteral("OnRxChar (1) #{0D}#")}));
}

TEST_F(DeviceFixture, ReplyTooShortForItsCommandEndsTheWaitAtOnceWithFailure)
{
    // The usual identity without its last character. The line is complete, so it counts as an
    // arrived reply and ends the wait, but it fails the command.
    openInstrument({QStringLiteral("--identity"), QStringLiteral("Razir FM Ver1.")});
    m_device->SetTimeOut(kLongTimeOutMs);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(queryDevice());
    EXPECT_LT(clock.elapsed(), kWellBeforeTimeOutMs);
    EXPECT_TRUE(m_device->ReplyArrived());
    EXPECT_TRUE(m_device->Identity().isEmpty());
}

TEST_F(DeviceFixture, ValidReplyEndsTheWaitLongBeforeItsTimeOut)
{
    openInstrument();
    m_device->SetTimeOut(kLongTimeOutMs);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(readPosition());
    EXPECT_LT(clock.elapsed(), kWellBeforeTimeOutMs);
}

TEST_F(DeviceFixture, IdentityWithoutTheFirmwarePrefixIsRefused)
{
    // Longer than the usual identity and different in FX for FM, so it is the text that is refused
    // and not the length.
    openInstrument({QStringLiteral("--identity"), QStringLiteral("Razir FX Ver1.0 extra")});
    EXPECT_FALSE(queryDevice());
    EXPECT_TRUE(m_device->Identity().isEmpty());
}

TEST_F(DeviceFixture, LoneCarriageReturnIsNoReply)
{
    // An empty answer puts just the carriage return on the line. It is received, as the count of 1
    // shows, yet the wait does not take it for a reply.
    openInstrument({QStringLiteral("--answer"), QStringLiteral("POS=")});
    m_device->SetTimeOut(1000);
    EXPECT_FALSE(readPosition());
    EXPECT_FALSE(m_device->ReplyArrived());
    EXPECT_EQ(m_device->ReceiveCount(), 1);
}

TEST_F(DeviceFixture, NulAndHighBytesBeforeTheReplyAreShed)
{
    // With the 12 bytes of the reply this makes 312, well under the 1024 the buffer holds, so
    // shedding is tested apart from overflow.
    openInstrument({QStringLiteral("--noise-length"), QStringLiteral("300")});
    ASSERT_TRUE(readPosition());
    EXPECT_EQ(m_device->ReplyText(), QStringLiteral("POS 3 0 0 0"));
}

namespace {

// A POS reply is 12 bytes with its carriage return; the noise before it brings the line to
// the given length.
struct LineLength {
    int total;
    bool accepted;
};

class ReceiveCapTest : public DeviceFixture, public ::testing::WithParamInterface<LineLength> {};

const QByteArray kPositionReply("POS 3 0 0 0\r");

}

TEST_P(ReceiveCapTest, BufferKeepsTheFirst1024BytesAndDropsTheRest)
{
    const LineLength length = GetParam();
    // For a total of 1024 this gives 1012 bytes of noise, and the carriage return is the last byte
    // to fit. At 1025 it is the one byte dropped, so the line is never completed.
    const int noise = length.total - static_cast<int>(kPositionReply.size());
    openInstrument({QStringLiteral("--no-pacing"), QStringLiteral("--noise"), QStringLiteral("Q").repeated(noise)});
    m_device->SetTimeOut(2000);
    EXPECT_EQ(readPosition(), length.accepted);
    EXPECT_LE(m_device->ReceiveCount(), 1024);
    if (length.accepted) {
        EXPECT_EQ(m_device->ReplyText(), QStringLiteral("POS 3 0 0 0"));
        return;
    }
    // For 1025 these are 1013 Q and the reply without its carriage return; for 3000 they are all
    // Q.
    const QByteArray expected = (QByteArray(noise, 'Q') + kPositionReply).left(1024);
    EXPECT_EQ(m_device->ReceivedBytes(), expected);
}

INSTANTIATE_TEST_SUITE_P(Device, ReceiveCapTest,
                         ::testing::Values(LineLength{1023, true}, LineLength{1024, true}, LineLength{1025, false},
                                           LineLength{3000, false}));

TEST_F(DeviceFixture, OverflowedBufferTakesRepliesAgainAfterTheNextClear)
{
    openInstrument({QStringLiteral("--no-pacing"), QStringLiteral("--answer"),
                    QStringLiteral("INFO=") + QStringLiteral("Q").repeated(1500)});
    m_device->SetTimeOut(1500);
    EXPECT_FALSE(readInfo(0));
    EXPECT_EQ(m_device->ReceiveCount(), 1024);
    // The buffer is cleared before a command is sent, so the 1024 bytes left from INFO do not keep
    // the POS reply out.
    EXPECT_TRUE(readPosition());
}

TEST_F(DeviceFixture, TimeOutIsClampedAndLogged)
{
    startInstrument();
    // Zero and negative values become 100, not the lowest accepted value of 1; anything above
    // 60000 is cut to 60000.
    const std::pair<int, int> cases[] = {{0, 100}, {-5, 100}, {1, 1}, {500, 500}, {60000, 60000}, {60001, 60000}};
    for (const auto &[asked, stored] : cases) {
        m_device->SetTimeOut(asked);
        EXPECT_EQ(m_device->TimeOut(), stored) << asked;
        EXPECT_EQ(logLines().last(), QStringLiteral("Set TimeOut <%1>").arg(stored));
    }
}
