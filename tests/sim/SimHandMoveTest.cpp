/*
 * Tests moving the simulated motors from outside the serial line, with "HAND a b c" lines on the
 * program's standard input. The fixture starts a simulator at 100, 200, 300 and opens its port;
 * positions changed through standard input are then read back with POS 3 over the serial line.
 * Nothing orders the two channels against each other, so tests that type raw lines first wait for
 * the trace or the complaint that shows they were handled. The last test starts the program
 * without the launcher and shows that standard input has no effect there.
 */
#include "sim/launcher/SimulatedInstrument.h"
#include "tests/sim/SerialAsk.h"
#include "tests/support/WaitUntil.h"

#include <QFile>
#include <QProcess>
#include <QSerialPort>
#include <gtest/gtest.h>

#include <iterator>
#include <unistd.h>

using simtest::ask;

namespace {

// Picks the hand moves out of the mixed RX, TX and HAND trace, in trace order. A refused line
// leaves no such entry, which the test of refused lines relies on.
QStringList handMoves(const SimulatedInstrument &instrument)
{
    QStringList moves;
    for (const QString &line : instrument.exchange())
        if (line.startsWith(QLatin1String("HAND ")))
            moves += line;
    return moves;
}

// Collects the simulator's standard error until it has complained about this many lines.
QString complaintsAbout(SimulatedInstrument &instrument, qsizetype lineCount)
{
    // Text is gathered across polls because the complaints may come in several pieces. After ten
    // seconds the text so far is returned, so callers check the count themselves.
    QString complaints;
    testsupport::waitUntil(
        [&] {
            complaints += instrument.errorOutput();
            return complaints.count(QStringLiteral("ignored")) >= lineCount;
        },
        10000);
    return complaints;
}

// The CPU time a process has used so far, from its user and system ticks in /proc.
double cpuSecondsOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1.0;
    const QByteArray text = stat.readAll();
    // The fields after the command name, which may itself hold spaces: state first, utime 12th.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // Counting from state as 0, the user ticks are field 11 and the system ticks field 12, so 13
    // fields are the least that can be read. The -1 lets the caller tell a failed read from an
    // idle process.
    if (fields.size() < 13)
        return -1.0;
    // Ticks over ticks per second: at 100 per second, 30 user and 20 system ticks make 0.5
    // seconds.
    return (fields[11].toDouble() + fields[12].toDouble()) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}

// An instrument whose motors start at known positions, with the program's line open on it.
class SimHandMove : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can take an open port
    // for granted.
    void SetUp() override
    {
        ASSERT_TRUE(m_instrument.start()) << m_instrument.errorOutput().toStdString();
        ASSERT_TRUE(simtest::openAtLineSpeed(m_port, m_instrument.linkPath()));
    }

    // Declared before the port because members are destroyed in reverse order: the port closes
    // first, then the instrument goes.
    SimulatedInstrument m_instrument{{QStringLiteral("--positions"), QStringLiteral("100,200,300")}};
    QSerialPort m_port;
};

TEST_F(SimHandMove, NextPositionQueryReadsTheHandMoveAndNothingElseCameOnTheLine)
{
    EXPECT_EQ(ask(m_port, "POS 3"), "POS 3 100 200 300\r");
    ASSERT_TRUE(m_instrument.moveByHand(1200, 3400, 2100));
    EXPECT_EQ(ask(m_port, "POS 3"), "POS 3 1200 3400 2100\r");
    // Two lines for each query and one for the hand move make five. The last TX line can reach the
    // launcher after the reply reached the port, hence the wait.
    ASSERT_TRUE(testsupport::waitUntil([&] { return m_instrument.exchange().size() == 5; }, 5000));
    EXPECT_EQ(m_instrument.exchange(),
              (QStringList{QStringLiteral("RX POS 3"), QStringLiteral("TX POS 3 100 200 300"),
                           QStringLiteral("HAND 1200 3400 2100"), QStringLiteral("RX POS 3"),
                           QStringLiteral("TX POS 3 1200 3400 2100")}));
    EXPECT_EQ(m_instrument.receivedCommands(), (QStringList{QStringLiteral("POS 3"), QStringLiteral("POS 3")}));
    EXPECT_EQ(m_instrument.devicePaths().size(), 1) << "the hand move's trace line is no device";
}

TEST_F(SimHandMove, SeveralLinesInOneWriteAreTakenInTurn)
{
    m_instrument.typeOnStandardInput("HAND 1 2 3\nHAND 0 6000 0\nHAND 4 5 6\n");
    // A question on the serial line could overtake lines still waiting in the pipe, so all three
    // moves must be in the trace before POS 3 is asked.
    ASSERT_TRUE(testsupport::waitUntil([&] { return handMoves(m_instrument).size() == 3; }, 10000));
    EXPECT_EQ(handMoves(m_instrument), (QStringList{QStringLiteral("HAND 1 2 3"), QStringLiteral("HAND 0 6000 0"),
                                                    QStringLiteral("HAND 4 5 6")}));
    EXPECT_EQ(ask(m_port, "POS 3"), "POS 3 4 5 6\r");
}

TEST_F(SimHandMove, GoAfterAHandMoveMovesFromThereAsUsual)
{
    ASSERT_TRUE(m_instrument.moveByHand(3000, 3000, 3000));
    EXPECT_EQ(ask(m_port, "GO 3 3100 2900 3000"), "GO 3 3100 2900 3000\r");
    EXPECT_EQ(ask(m_port, "POS 3"), "POS 3 3100 2900 3000\r");
    ASSERT_TRUE(m_instrument.moveByHand(0, 6000, 0));
    EXPECT_EQ(ask(m_port, "POS 3"), "POS 3 0 6000 0\r");
}

TEST_F(SimHandMove, LinesThatAreNoHandMoveAreReportedAndChangeNothing)
{
    // One line for each kind of refusal: too few numbers, a number above 6000, a word in place of
    // a number, a command that belongs on the serial line, and an empty line.
    const QByteArray refused[] = {"HAND 1 2", "HAND 1 2 6001", "HAND one 2 3", "GO 3 1 2 3", ""};
    for (const QByteArray &line : refused)
        m_instrument.typeOnStandardInput(line + '\n');
    const QString complaints = complaintsAbout(m_instrument, std::ssize(refused));
    ASSERT_EQ(complaints.count(QStringLiteral("ignored")), std::ssize(refused)) << complaints.toStdString();
    // The quotes are part of the match, so the empty line too must be reported, as a bare pair of
    // quotes.
    for (const QByteArray &line : refused)
        EXPECT_TRUE(complaints.contains(QStringLiteral("\"%1\"").arg(QString::fromLatin1(line)))) << line.data();

    EXPECT_EQ(ask(m_port, "POS 3"), "POS 3 100 200 300\r");
    EXPECT_TRUE(handMoves(m_instrument).isEmpty());
    ASSERT_TRUE(m_instrument.moveByHand(7, 8, 9)) << "standard input is still read after a refused line";
    EXPECT_EQ(ask(m_port, "POS 3"), "POS 3 7 8 9\r");
    EXPECT_EQ(ask(m_port, "?"), "Razir FM Ver1.0\r");
}

TEST_F(SimHandMove, PositionOutsideTheRangeIsNotTaken)
{
    // 6001 is one past the highest position. The refusal shows as false from the launcher and as a
    // single complaint, while POS 3 still gives the starting positions.
    EXPECT_FALSE(m_instrument.moveByHand(1, 2, 6001, 1000));
    ASSERT_EQ(complaintsAbout(m_instrument, 1).count(QStringLiteral("ignored")), 1);
    EXPECT_EQ(ask(m_port, "POS 3"), "POS 3 100 200 300\r");
}

TEST_F(SimHandMove, EndOfStandardInputTakesTheUnfinishedLastLineAndTheLineStaysAnswered)
{
    // There is no newline at the end, so only closing the input completes this line.
    m_instrument.typeOnStandardInput("HAND 10 20 30");
    m_instrument.closeStandardInput();
    ASSERT_TRUE(testsupport::waitUntil([&] { return handMoves(m_instrument).size() == 1; }, 10000));
    EXPECT_EQ(handMoves(m_instrument).first(), QStringLiteral("HAND 10 20 30"));
    EXPECT_EQ(ask(m_port, "POS 3"), "POS 3 10 20 30\r");

    // An ended input that stayed in the poll would wake it at once, over and over.
    const qint64 pid = m_instrument.processId();
    const double before = cpuSecondsOf(pid);
    ASSERT_GE(before, 0.0);
    const double idleWallSeconds = 1.0;
    testsupport::processEventsFor(static_cast<int>(idleWallSeconds * 1000));
    // A loop that never slept would use about one second of CPU in this second of wall time; the
    // limit of 0.25 leaves room for ordinary work.
    EXPECT_LT(cpuSecondsOf(pid) - before, idleWallSeconds / 4);

    EXPECT_EQ(ask(m_port, "?"), "Razir FM Ver1.0\r");
    EXPECT_EQ(m_instrument.stop(), 0);
}

// Started by hand without the option, as the demo starts it in the background.
TEST(SimHandMoveOff, WithoutTheOptionStandardInputChangesNothing)
{
    QProcess process;
    process.start(SimulatedInstrument::programPath(),
                  {QStringLiteral("--trace"), QStringLiteral("--positions"), QStringLiteral("100,200,300")});
    ASSERT_TRUE(process.waitForStarted(10000));
    // The first trace line names the device. If none comes, the loop ends on the failed wait, the
    // path is empty and opening the port fails below.
    while (!process.canReadLine() && process.waitForReadyRead(10000)) {
    }
    const QString devicePath = QString::fromLocal8Bit(process.readLine().trimmed());
    QSerialPort port;
    ASSERT_TRUE(simtest::openAtLineSpeed(port, devicePath)) << devicePath.toStdString();

    // One line would move the motors and the other would draw a complaint, so reading either would
    // show up in the positions, the trace or the error output.
    process.write("HAND 1 2 3\nHAND one\n");
    ASSERT_TRUE(process.waitForBytesWritten(5000));
    // The lines were in the pipe before the first question went out: a simulator that read them
    // would have done so by the time it answered the second.
    EXPECT_EQ(ask(port, "POS 3"), "POS 3 100 200 300\r");
    EXPECT_EQ(ask(port, "POS 3"), "POS 3 100 200 300\r");
    process.closeWriteChannel();
    EXPECT_EQ(ask(port, "?"), "Razir FM Ver1.0\r");

    process.terminate();
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(process.readAllStandardError(), QByteArray());
    const QByteArray trace = process.readAllStandardOutput();
    EXPECT_FALSE(trace.contains("HAND")) << trace.data();
    // Proves that tracing was on, without which the absence of HAND would say nothing.
    EXPECT_TRUE(trace.contains("RX ?")) << trace.data();
}
