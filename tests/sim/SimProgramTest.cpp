/*
 * Runs the simulator as a process of its own and checks what its users see: replies on the serial
 * port, the link to its device, the timed trace, and exit codes. Questions go out through the
 * port, while the launcher reads the trace separately, so a reply can be here before its trace
 * line. Tests that compare the trace therefore wait for the expected number of lines first. The
 * tests of the help text, the usage error and the interrupt start the process directly instead of
 * through the launcher.
 */
#include "common/WallClock.h"
#include "sim/launcher/SimulatedInstrument.h"
#include "tests/sim/SerialAsk.h"
#include "tests/support/WaitUntil.h"

#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>

namespace {

using simtest::ask;

// Both checks are needed: the first is true even for a link whose target is gone, and the second
// follows the link and so is also true for a plain file.
bool linkExists(const QString &path)
{
    return QFileInfo(path).isSymLink() && QFileInfo::exists(path);
}

}

TEST(SimProgram, AnswersCommandsTypedThroughItsDevice)
{
    SimulatedInstrument instrument({QStringLiteral("--home-ms"), QStringLiteral("20")});
    ASSERT_TRUE(instrument.start());
    EXPECT_EQ(QFileInfo(instrument.linkPath()).symLinkTarget(), instrument.devicePaths().first());
    QSerialPort port;
    ASSERT_TRUE(simtest::openAtLineSpeed(port, instrument.linkPath()));
    EXPECT_EQ(ask(port, "?"), "Razir FM Ver1.0\r");
    EXPECT_EQ(ask(port, "GO 3 120 245 330"), "GO 3 120 245 330\r");
    EXPECT_EQ(ask(port, "POS 3"), "POS 3 120 245 330\r");
    EXPECT_EQ(ask(port, "HOME 3"), "G\r");
    EXPECT_EQ(ask(port, "INFO 1"), "INFO 1 VD2401150007\r");
    EXPECT_EQ(ask(port, "BKEN 0"), "BKEN 0\r");
    // Six questions were asked, and the trace may trail the last reply.
    testsupport::waitUntil([&] { return instrument.receivedCommands().size() == 6; }, 5000);
    EXPECT_EQ(instrument.receivedCommands().first(), QStringLiteral("?"));
}

// A command sent while the instrument still owes the reply to the one before is what a real
// instrument may garble; the simulator counts it and shows it in its trace.
TEST(SimProgram, CommandArrivingWhileAReplyIsStillDueIsCountedAsOverlap)
{
    SimulatedInstrument instrument({QStringLiteral("--step-us"), QStringLiteral("500")});
    ASSERT_TRUE(instrument.start());
    QSerialPort port;
    ASSERT_TRUE(simtest::openAtLineSpeed(port, instrument.linkPath()));
    EXPECT_EQ(ask(port, "GO 3 100 100 100"), "GO 3 100 100 100\r");
    testsupport::waitUntil([&] { return !instrument.exchange().isEmpty(); }, 5000);
    EXPECT_EQ(instrument.overlapCount(), 0) << "one command answered before the next is no overlap";

    // Both commands leave in one write, so POS 3 arrives while the motors are still busy: 900
    // steps of 500 us take 450 ms. Asking them one by one would wait for the first reply and never
    // overlap.
    port.write("GO 3 1000 1000 1000\rPOS 3\r");
    QByteArray replies;
    while (replies.count('\r') < 2 && port.waitForReadyRead(5000))
        replies += port.readAll();
    EXPECT_EQ(replies, "GO 3 1000 1000 1000\rPOS 3 1000 1000 1000\r");
    // Two lines come from the first GO and four from the overlapping pair. In the list below RX
    // POS 3 stands before TX GO, which is the overlap itself.
    ASSERT_TRUE(testsupport::waitUntil([&] { return instrument.exchange().size() == 6; }, 5000));
    EXPECT_EQ(instrument.overlapCount(), 1);
    EXPECT_EQ(instrument.exchange(),
              (QStringList{QStringLiteral("RX GO 3 100 100 100"), QStringLiteral("TX GO 3 100 100 100"),
                           QStringLiteral("RX GO 3 1000 1000 1000"), QStringLiteral("RX POS 3"),
                           QStringLiteral("TX GO 3 1000 1000 1000"), QStringLiteral("TX POS 3 1000 1000 1000")}));
}

// Each command and each reply carries its moment on the program's clock: the command when it came,
// the reply once its last byte left, after the motors' time. Half a second of motion here.
TEST(SimProgram, TraceTimesEachCommandOnArrivalAndEachReplyOnceSent)
{
    SimulatedInstrument instrument({QStringLiteral("--step-us"), QStringLiteral("500")});
    ASSERT_TRUE(instrument.start());
    QSerialPort port;
    ASSERT_TRUE(simtest::openAtLineSpeed(port, instrument.linkPath()));
    // The two clock readings enclose the whole exchange, so both trace times must fall between
    // them.
    const std::int64_t before = wallclock::nowUs();
    EXPECT_EQ(ask(port, "GO 3 1000 1000 1000"), "GO 3 1000 1000 1000\r");
    const std::int64_t after = wallclock::nowUs();
    ASSERT_TRUE(testsupport::waitUntil([&] { return instrument.exchange().size() == 2; }, 5000));
    EXPECT_EQ(instrument.exchange(),
              (QStringList{QStringLiteral("RX GO 3 1000 1000 1000"), QStringLiteral("TX GO 3 1000 1000 1000")}));
    const QList<qint64> times = instrument.exchangeAtUs();
    ASSERT_EQ(times.size(), 2);
    EXPECT_EQ(instrument.receivedAtUs(), QList<qint64>{times[0]});
    EXPECT_LE(before, times[0]);
    // 1000 steps of 500 us make 500000 us, the least time between the command's arrival and the
    // end of its reply.
    EXPECT_GE(times[1] - times[0], 500000);
    EXPECT_LE(times[1], after);
}

TEST(SimProgram, HelpDocumentsEveryOption)
{
    QProcess process;
    process.start(SimulatedInstrument::programPath(), {QStringLiteral("--help")});
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 0);
    const QString help = QString::fromLocal8Bit(process.readAllStandardOutput());
    // Each entry includes the placeholder of its value, so the help must show what an option takes
    // as well as its name.
    const char *options[] = {"--serial-dir DIR", "--port COMn", "--identity TEXT", "--model TEXT", "--serial TEXT",
                             "--range TEXT", "--home-ms MS", "--step-us US", "--no-pacing", "--silent-from K",
                             "--noise TEXT", "--split-at N", "--unplug-at K", "--replug-ms MS",
                             "--write-calibration FILE-OR-DIR", "--hand-on-stdin", "--help"};
    for (const char *option : options)
        EXPECT_TRUE(help.contains(QString::fromLatin1(option))) << option;
}

TEST(SimProgram, UnknownOptionIsAUsageError)
{
    QProcess process;
    process.start(SimulatedInstrument::programPath(), {QStringLiteral("--baud"), QStringLiteral("9600")});
    ASSERT_TRUE(process.waitForFinished(10000));
    // A usage error exits with 2, distinct from the 1 of a refused calibration run and the 0 of a
    // clean end.
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_TRUE(process.readAllStandardError().contains("unknown option --baud"));
}

TEST(SimProgram, TerminationRemovesItsLinkAndEndsCleanly)
{
    SimulatedInstrument instrument;
    ASSERT_TRUE(instrument.start());
    ASSERT_TRUE(linkExists(instrument.linkPath()));
    EXPECT_EQ(instrument.stop(), 0);
    // Asks only whether a link is there, because linkExists would also be false for a leftover
    // link whose device has gone.
    EXPECT_FALSE(QFileInfo(instrument.linkPath()).isSymLink());
}

TEST(SimProgram, InterruptRemovesItsLinkAndEndsCleanly)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    QProcess process;
    process.start(SimulatedInstrument::programPath(),
                  {QStringLiteral("--serial-dir"), directory.path(), QStringLiteral("--port"), QStringLiteral("COM9")});
    const QString link = directory.filePath(QStringLiteral("COM9"));
    // The link shows that the program is up. A SIGINT that came before it handles the signal would
    // kill it and fail the check for a normal exit.
    ASSERT_TRUE(testsupport::waitUntil([&] { return linkExists(link); }, 10000));
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(10000));
    // Tells a program that handled the signal and returned from one that the signal ended.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_FALSE(QFileInfo(link).isSymLink());
}

TEST(SimProgram, UnplugRemovesThePortAndComesBackOnAFreshDevice)
{
    SimulatedInstrument instrument({QStringLiteral("--unplug-at"), QStringLiteral("2"), QStringLiteral("--replug-ms"),
                                    QStringLiteral("300")});
    ASSERT_TRUE(instrument.start());
    QSerialPort port;
    port.setPortName(instrument.linkPath());
    ASSERT_TRUE(port.open(QIODevice::ReadWrite));
    EXPECT_EQ(ask(port, "?"), "Razir FM Ver1.0\r");
    // The second command pulls the plug, so no byte comes back and the reply stays empty.
    EXPECT_EQ(ask(port, "?"), "");
    // A second device path in the trace marks the return of the port, 300 ms after the unplugging
    // by the option above.
    ASSERT_TRUE(testsupport::waitUntil([&] { return instrument.devicePaths().size() == 2; }, 10000));
    EXPECT_TRUE(linkExists(instrument.linkPath()));
    // The open port still belongs to the device that vanished. The link keeps its name but now
    // leads to the new device, so it has to be opened again.
    port.close();
    port.setPortName(instrument.linkPath());
    ASSERT_TRUE(port.open(QIODevice::ReadWrite));
    EXPECT_EQ(ask(port, "?"), "Razir FM Ver1.0\r");
}
