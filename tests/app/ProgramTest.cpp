#include "sim/launcher/SimulatedInstrument.h"
#include "tests/app/AppTestSupport.h"

#include "tests/support/WaitUntil.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace apptest;

namespace {

QProcessEnvironment headlessEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return environment;
}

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
    EXPECT_TRUE(QFileInfo::exists(data.filePath("Cal/F410_VD2401150007.csv")));
}

TEST(ProgramTest, FoldersAndFileGivenRelativeAreTakenFromTheStartingFolder)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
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
