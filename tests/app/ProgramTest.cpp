/*
 * Runs the built program as a separate process and judges it from outside: by its exit code, its
 * printed text, the settings and calibration files it leaves, and its answers over TCP. The tests
 * that need a connection link a simulated instrument into the serial folder and wait for its home
 * command before they end the program. The others run on an empty serial folder through a small
 * helper that gathers standard error. Settings are read back only after the process has ended,
 * because the program writes them at exit.
 */
#include "sim/launcher/SimulatedInstrument.h"
#include "tests/app/AppTestSupport.h"
#include "tests/remote/TestClient.h"

#include "tests/support/WaitUntil.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace apptest;

namespace {

// Besides the two display variables, the Qt platform choice is removed too; an inherited
// "offscreen" would let the program start without a display and hide a need for one.
QProcessEnvironment headlessEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return environment;
}

// The program offscreen on a data folder and an empty serial folder: it runs without an
// instrument, which these tests do not need.
class ProgramRun {
public:
    // Starts the program at once and does not wait for it; a failed start shows only later, when
    // the awaited text or the normal exit does not come.
    ProgramRun(const QString &dataFolder, const QStringList &arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_program.setProcessEnvironment(environment);
        m_program.start(QStringLiteral(ZO_APP_PROGRAM),
                        QStringList{"--data-dir", dataFolder, "--serial-dir", m_serial.path()} + arguments);
    }

    // Waits for the text on standard error; everything printed so far stays readable.
    bool waitForError(const QString &text)
    {
        // Each read drains the pipe, and a message may arrive in pieces, so the pieces are joined
        // and the whole text so far is searched. A text that arrived during an earlier wait is
        // therefore found too.
        return testsupport::waitUntil(
            [&] {
                m_errors += QString::fromLocal8Bit(m_program.readAllStandardError());
                return m_errors.contains(text);
            },
            60000);
    }

    // Ends the program the normal way; its exit code.
    int end()
    {
        // On Unix this sends SIGTERM, which the program is expected to turn into a normal close.
        // The result is -1 both when it does not end within 60 seconds and when it crashes, so a
        // comparison with 0 covers every failure.
        m_program.terminate();
        if (!m_program.waitForFinished(60000))
            return -1;
        // Takes in what was printed during shutdown; checks on the complete output, such as
        // counting a message, must come after this call.
        m_errors += QString::fromLocal8Bit(m_program.readAllStandardError());
        return m_program.exitStatus() == QProcess::NormalExit ? m_program.exitCode() : -1;
    }

    const QString &errors() const { return m_errors; }

private:
    // Declared before the process so that it is destroyed after it: the folder outlives the
    // program even when a test leaves early and the QProcess destructor kills it.
    SerialFolder m_serial;
    QProcess m_program;
    QString m_errors;
};

}

TEST(ProgramTest, HelpAndVersionPrintWithoutADisplay)
{
    for (const char *option : {"--help", "--version"}) {
        QProcess program;
        program.setProcessEnvironment(headlessEnvironment());
        program.start(QStringLiteral(ZO_APP_PROGRAM), {QString::fromLatin1(option)});
        ASSERT_TRUE(program.waitForFinished(60000)) << option;
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << option;
        EXPECT_EQ(program.exitCode(), 0) << option;
        const QString printed = QString::fromLocal8Bit(program.readAllStandardOutput());
        // Comparing with a QLatin1String compares the characters; two plain C strings would
        // compare as pointers.
        EXPECT_TRUE(printed.contains(option == QLatin1String("--help") ? "--serial-dir <DIR>" : "Zevurer-Oviv v1.0"))
            << qPrintable(printed);
    }
}

TEST(ProgramTest, TerminatedProgramClosesNormallyAndKeepsTheFoundPort)
{
    QTemporaryDir data;
    QTemporaryDir delivered;
    SerialFolder serial;
    const QString calibrationFile = SimulatedInstrument::writeDeliveredCalibration(delivered.path());
    ASSERT_FALSE(calibrationFile.isEmpty());
    // The data folder starts empty, so the name COM4 can reach the settings file only through this
    // run's own search for the instrument.
    SimulatedInstrument instrument({}, QStringLiteral("COM4"));
    ASSERT_TRUE(instrument.start());
    ASSERT_TRUE(serial.link(QStringLiteral("COM4"), instrument.linkPath()));

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(ZO_APP_PROGRAM), {"--data-dir", data.path(), "--serial-dir", serial.path(),
                                                   "--calibration-file", calibrationFile});
    ASSERT_TRUE(program.waitForStarted(30000));
    // The home move is the last step of the connection; the port was taken before it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return instrument.receivedCommands().contains("HOME 3"); }, 90000))
        << qPrintable(QString::fromLocal8Bit(program.readAllStandardError()));

    // The time from signal to exit is only recorded as a test property; the sole limit on it is
    // the 60 second wait.
    QElapsedTimer sinceSignal;
    sinceSignal.start();
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(60000));
    ::testing::Test::RecordProperty("exit_after_ms", int(sinceSignal.elapsed()));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    const QByteArray settings = readSettings(data.path());
    EXPECT_TRUE(settings.contains("PortName=COM4")) << settings.constData();
    EXPECT_TRUE(settings.contains("Type=Zevurer-Oviv v1")) << settings.constData();
    // The calibration was delivered in another folder, so its presence under Cal shows that the
    // program stored it in its data folder.
    EXPECT_TRUE(QFileInfo::exists(data.filePath("Cal/F410_VD2401150007.csv")));
}

TEST(ProgramTest, FoldersAndFileGivenRelativeAreTakenFromTheStartingFolder)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    // The folder "data" is not made here; finding files in it at the end shows that the program
    // created it.
    ASSERT_TRUE(QDir(work.path()).mkpath("exp/serial") && QDir(work.path()).mkpath("delivered"));
    const QString calibrationFile = SimulatedInstrument::writeDeliveredCalibration(work.filePath("delivered"));
    ASSERT_FALSE(calibrationFile.isEmpty());
    SimulatedInstrument instrument({}, QStringLiteral("COM1"));
    ASSERT_TRUE(instrument.start());
    ASSERT_TRUE(QFile::link(instrument.linkPath(), work.filePath("exp/serial/COM1")));

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    // The three relative paths count from this folder, not from the test's own: "exp/serial" must
    // lead to the link made above, or the instrument is never found.
    program.setWorkingDirectory(work.path());
    program.start(QStringLiteral(ZO_APP_PROGRAM),
                  {"--data-dir", "data", "--serial-dir", "exp/serial", "--calibration-file",
                   "delivered/" + QFileInfo(calibrationFile).fileName()});
    ASSERT_TRUE(program.waitForStarted(30000));
    ASSERT_TRUE(testsupport::waitUntil([&] { return instrument.receivedCommands().contains("HOME 3"); }, 90000))
        << qPrintable(QString::fromLocal8Bit(program.readAllStandardError()));
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 0);

    EXPECT_TRUE(readSettings(work.filePath("data")).contains("PortName=COM1"));
    EXPECT_TRUE(QFileInfo::exists(work.filePath("data/Cal/F410_VD2401150007.csv")));
}

// A second copy, or another program on the port, must not leave a script driving the wrong
// filter without a word: the program says so, and --port gives it another port for this run.
TEST(ProgramTest, TakenRemotePortIsToldAndPortOptionServesAnotherWithoutTouchingTheSettings)
{
    // Port 0 lets the system pick a free port. The holder keeps listening until the test ends, so
    // the port from the settings stays taken during both runs.
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::Any, 0));
    const quint16 taken = holder.serverPort();
    QTemporaryDir data;
    const QByteArray settings = settingsWith("COM1", "Razir FM Ver1.0") + "[Remote]\r\nPortNum=" +
                                QByteArray::number(taken) + "\r\n";
    writeSettings(data.path(), settings);
    // The expected text includes the system's reason and the closing line feed, so the wait ends
    // only once the whole message has arrived.
    const QString notice =
        QStringLiteral("Remote control is off: TCP port %1 on every network interface cannot be opened "
                       "(The bound address is already in use). Another program holds the port; --port N chooses "
                       "another.\n")
            .arg(taken);

    ProgramRun blocked(data.path(), {});
    EXPECT_TRUE(blocked.waitForError(notice)) << qPrintable(blocked.errors());
    // A taken port is not fatal: the program keeps running without remote control and still exits
    // with 0.
    EXPECT_EQ(blocked.end(), 0);
    EXPECT_EQ(blocked.errors().count(QStringLiteral("Remote control is off")), 1) << qPrintable(blocked.errors());

    const quint16 other = freePort();
    ASSERT_NE(other, 0);
    ProgramRun elsewhere(data.path(), {"--port", QString::number(other)});
    TestClient client;
    // The program needs time to start listening, so early attempts may be refused; each new
    // attempt first drops the connection left by the one before.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            client.disconnect();
            return client.connectTo(other) && client.isConnected();
        },
        60000));
    client.send("VER\r");
    EXPECT_EQ(client.nextReply(30000), "Zevurer-Oviv v1.0");
    client.disconnect();
    // Nothing has read this run's standard error yet; ending it fills the text that the next check
    // searches.
    EXPECT_EQ(elsewhere.end(), 0);
    EXPECT_FALSE(elsewhere.errors().contains(QStringLiteral("Remote control is off"))) << qPrintable(elsewhere.errors());
    // The port given on the command line must not be saved. The line end in the pattern makes the
    // number match whole: without it, 5000 would also be found in 50001.
    const QByteArray written = readSettings(data.path());
    EXPECT_TRUE(written.contains("PortNum=" + QByteArray::number(taken) + "\r\n")) << written.constData();
}

TEST(ProgramTest, ForeignSettingsFileIsToldOnStandardErrorAndTakenOverAtExit)
{
    QTemporaryDir data;
    // The file has a valid section but no Type line, so its DebugMode=1 must not be used. At exit
    // the built-in 0 replaces it, which the last check looks for.
    writeSettings(data.path(), "[Device]\r\nDebugMode=1\r\n");
    const QString path = QDir(data.path()).filePath(QStringLiteral("VudaDoruzada.ini"));

    // A free port of its own keeps this run independent of whatever holds the built-in one.
    ProgramRun program(data.path(), {"--port", QString::number(freePort())});
    EXPECT_TRUE(program.waitForError(
        QStringLiteral("Settings file %1 not used: it has no line Type=Zevurer-Oviv v1 in its section [Info]. "
                       "The built-in settings apply; at exit the program writes its eight keys (Type=Zevurer-Oviv "
                       "v1 among them) over the file's values, keeping its other lines.\n")
            .arg(path)))
        << qPrintable(program.errors());
    EXPECT_EQ(program.end(), 0);

    const QByteArray written = readSettings(data.path());
    EXPECT_TRUE(written.contains("Type=Zevurer-Oviv v1")) << written.constData();
    EXPECT_TRUE(written.contains("DebugMode=0")) << written.constData();
}
