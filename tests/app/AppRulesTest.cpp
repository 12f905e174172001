/*
 * Tests the application's smaller rules without its panels: the product label, the range text, the
 * port list, the command line, the calibration file dialog and the termination signals. The label
 * and range rules run from tables whose failures print the row's input. The tests share a fixture
 * that fixes the number format. Some touch the process itself, by changing the working folder or
 * raising real signals, so they take care to restore the folder and to have the handler in place
 * first.
 */
#include "app/AppOptions.h"
#include "app/CalibrationFileDialog.h"
#include "app/DeviceInformation.h"
#include "app/PortList.h"
#include "app/ShutdownSignals.h"

#include "tests/support/WaitUntil.h"

#include <QDir>
#include <QFileDialog>
#include <QHostAddress>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <utility>

namespace {

class AppRulesTest : public ::testing::Test {
protected:
    // The C locale writes 400.0 with a point whatever the machine's settings. The default holds
    // for the whole process and stays set after the test.
    AppRulesTest() { QLocale::setDefault(QLocale::c()); }
};

// The four inputs of productLabel and the label expected from them.
struct LabelCase {
    bool open;
    const char *model;
    double minimum;
    double maximum;
    const char *label;
};

// F007 from 100.0 to 950.0 shows that both limits belong to the allowed range and that leading
// zeros are kept; 99.9 and 950.1 fall just outside. The other unknown models probe the name, a
// capital F and exactly three digits, and a minimum that must be below the maximum. A closed
// instrument gives "No Device" even with a good model and range.
const LabelCase kLabelCases[] = {
    {false, "F410", 400.0, 700.0, "No Device"},
    {true, "F410", 400.0, 700.0, "ZEVURER-OVIV-410 ( 400.0 nm - 700.0 nm )"},
    {true, "F007", 100.0, 950.0, "ZEVURER-OVIV-007 ( 100.0 nm - 950.0 nm )"},
    {true, "G410", 400.0, 700.0, "ZEVURER-OVIV (Unknown Model)"},
    {true, "f410", 400.0, 700.0, "ZEVURER-OVIV (Unknown Model)"},
    {true, "F41", 400.0, 700.0, "ZEVURER-OVIV (Unknown Model)"},
    {true, "F4100", 400.0, 700.0, "ZEVURER-OVIV (Unknown Model)"},
    {true, "F4X0", 400.0, 700.0, "ZEVURER-OVIV (Unknown Model)"},
    {true, "F-10", 400.0, 700.0, "ZEVURER-OVIV (Unknown Model)"},
    {true, "F410", 99.9, 700.0, "ZEVURER-OVIV (Unknown Model)"},
    {true, "F410", 400.0, 950.1, "ZEVURER-OVIV (Unknown Model)"},
    {true, "F410", 700.0, 700.0, "ZEVURER-OVIV (Unknown Model)"},
    {true, "F410", 700.0, 400.0, "ZEVURER-OVIV (Unknown Model)"},
    {true, "F410", -1, -1, "ZEVURER-OVIV (Unknown Model)"},
    {true, "", -1, -1, "ZEVURER-OVIV (Unknown Model)"},
};

// A bound of -1 stands for one that was not read. The bounds are compared for invalid texts as
// well, so these rows also fix what a failed parse leaves behind.
struct RangeCase {
    const char *text;
    double minimum;
    double maximum;
    bool valid;
};

// Five characters for each number and one between them make eleven. With the length right, each
// number is read on its own: "abcde-700.0" gives -1 and 700.0. "-10.0-700.0" yields both numbers
// and is still invalid. 12.25 and 99.75 are exact in binary, so they are true halves: 122.5 tenths
// go to 122 and 997.5 to 998.
const RangeCase kRangeCases[] = {
    {"400.0-700.0", 400.0, 700.0, true},
    {"400.0-700.00", -1, -1, false}, // 12 characters
    {"400.0-700.", -1, -1, false},   // 10 characters
    {"", -1, -1, false},
    {"abcde-700.0", -1, 700.0, false},
    {"400.0-x00.0", 400.0, -1, false},
    {"-10.0-700.0", -10.0, 700.0, false},
    {"400.0x700.0", 400.0, 700.0, true}, // the separator is not read
    {"12.25-99.75", 12.2, 99.8, true},   // rounded to a tenth, halves to even
};

}

TEST_F(AppRulesTest, ProductLabelFollowsModelAndRange)
{
    for (const LabelCase &c : kLabelCases)
        EXPECT_EQ(deviceinfo::productLabel(c.open, QString::fromLatin1(c.model), c.minimum, c.maximum),
                  QString::fromLatin1(c.label))
            << c.model << " " << c.minimum << " " << c.maximum;
}

TEST_F(AppRulesTest, RangeTextIsElevenCharactersWithTwoNumbers)
{
    for (const RangeCase &c : kRangeCases) {
        const deviceinfo::WavelengthRange range = deviceinfo::parseRangeText(QString::fromLatin1(c.text));
        EXPECT_EQ(range.valid, c.valid) << c.text;
        EXPECT_DOUBLE_EQ(range.minimum, c.minimum) << c.text;
        EXPECT_DOUBLE_EQ(range.maximum, c.maximum) << c.text;
    }
}

TEST_F(AppRulesTest, PortsSortAsTextWithoutRegardToCaseAndOnlyOnce)
{
    PortList ports;
    // Nine names leave seven: the second COM1 goes, and com2 goes as a repeat of COM2, whose
    // spelling came first and stays. Sorting as text puts COM10 and COM19 before COM2.
    for (const char *name : {"COM2", "COM19", "COM1", "COM10", "COM20", "COM11", "com2", "COM1", "COM3"})
        ports.add(QString::fromLatin1(name));
    EXPECT_EQ(ports.names(), (QStringList{"COM1", "COM10", "COM11", "COM19", "COM2", "COM20", "COM3"}));
    ports.clear();
    EXPECT_EQ(ports.count(), 0);
}

TEST_F(AppRulesTest, CommandLineTakesTheThreeFoldersAndFiles)
{
    // Mixes both ways of giving a value, as the next argument and after an equals sign.
    const CommandLine run = parseCommandLine({"zevurer-oviv", "--data-dir", "/d", "--serial-dir=/s",
                                              "--calibration-file", "/c/20240115_F410_VD2401150007.csv"});
    ASSERT_EQ(run.outcome, CommandLine::Outcome::Run);
    EXPECT_EQ(run.options.dataDir, "/d");
    EXPECT_EQ(run.options.serialDir, "/s");
    EXPECT_EQ(run.options.calibrationFile, "/c/20240115_F410_VD2401150007.csv");

    // The program's name alone fixes the defaults: no folders or file, listening on any address,
    // and recording on.
    const CommandLine plain = parseCommandLine({"zevurer-oviv"});
    EXPECT_EQ(plain.outcome, CommandLine::Outcome::Run);
    EXPECT_TRUE(plain.options.dataDir.isEmpty());
    EXPECT_TRUE(plain.options.serialDir.isEmpty());
    EXPECT_TRUE(plain.options.calibrationFile.isEmpty());
    EXPECT_EQ(plain.options.listenAddress, QHostAddress(QHostAddress::Any));
    EXPECT_TRUE(plain.options.recordMoves);

    const CommandLine unrecorded = parseCommandLine({"zevurer-oviv", "--no-record"});
    EXPECT_EQ(unrecorded.outcome, CommandLine::Outcome::Run);
    EXPECT_FALSE(unrecorded.options.recordMoves);
}

TEST_F(AppRulesTest, CommandLineListenTakesAnIpAddressOnly)
{
    for (const char *address : {"127.0.0.1", "::1", "192.168.10.20"}) {
        const CommandLine run = parseCommandLine({"zevurer-oviv", "--listen", address});
        ASSERT_EQ(run.outcome, CommandLine::Outcome::Run) << address;
        EXPECT_EQ(run.options.listenAddress, QHostAddress(QString::fromLatin1(address)));
    }
    // A host name, an address with a port and a number above 255 are all mistakes, and the message
    // has to quote what was typed.
    for (const char *wrong : {"localhost", "127.0.0.1:5050", "", "300.1.1.1"}) {
        const CommandLine mistake = parseCommandLine({"zevurer-oviv", "--listen", wrong});
        EXPECT_EQ(mistake.outcome, CommandLine::Outcome::Error) << wrong;
        EXPECT_TRUE(mistake.text.contains(QString::fromLatin1(wrong))) << wrong;
    }
}

TEST_F(AppRulesTest, CommandLinePortTakesATcpPortForThisRunOnly)
{
    // An optional keeps "not given" apart from any port number.
    EXPECT_FALSE(parseCommandLine({"zevurer-oviv"}).options.remotePort.has_value());
    // 1 and 65535 are the ends of the range, with 0 and 65536 just beyond them in the list below.
    // "50x" shows that a number with a tail is refused, not read as 50.
    for (const auto &[text, port] : {std::pair{"5051", 5051}, std::pair{"1", 1}, std::pair{"65535", 65535}}) {
        const CommandLine run = parseCommandLine({"zevurer-oviv", "--port", text});
        ASSERT_EQ(run.outcome, CommandLine::Outcome::Run) << text;
        EXPECT_EQ(run.options.remotePort, std::optional<quint16>(quint16(port))) << text;
    }
    for (const char *wrong : {"0", "65536", "-1", "50x", "", "COM1"}) {
        const CommandLine mistake = parseCommandLine({"zevurer-oviv", "--port", wrong});
        EXPECT_EQ(mistake.outcome, CommandLine::Outcome::Error) << wrong;
        EXPECT_TRUE(mistake.text.startsWith("Not a TCP port from 1 to 65535: ")) << wrong;
    }
}

TEST_F(AppRulesTest, CommandLineSettleTakesMillisecondsUpToTheListsBound)
{
    EXPECT_EQ(parseCommandLine({"zevurer-oviv"}).options.settleMs, 0);
    // Unlike the port, 0 is allowed here and is also the default. 1000 is the last value taken and
    // 1001 the first refused; "5.5" shows that only whole milliseconds count.
    for (const auto &[text, settle] : {std::pair{"0", 0}, std::pair{"50", 50}, std::pair{"1000", 1000}}) {
        const CommandLine run = parseCommandLine({"zevurer-oviv", "--settle", text});
        ASSERT_EQ(run.outcome, CommandLine::Outcome::Run) << text;
        EXPECT_EQ(run.options.settleMs, settle) << text;
    }
    for (const char *wrong : {"1001", "-1", "5.5", "", "ms"}) {
        const CommandLine mistake = parseCommandLine({"zevurer-oviv", "--settle", wrong});
        EXPECT_EQ(mistake.outcome, CommandLine::Outcome::Error) << wrong;
        EXPECT_TRUE(mistake.text.startsWith("Not a settle time from 0 to 1000 ms: ")) << wrong;
    }
}

TEST_F(AppRulesTest, RelativeFoldersAndFileAreTakenFromTheWorkingFolderOnce)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    const CommandLine run = parseCommandLine({"zevurer-oviv", "--data-dir", "data", "--serial-dir=./exp/serial/",
                                              "--calibration-file", "../cal/x.csv"});
    // The working folder belongs to the whole process, so it is put back before any assertion can
    // leave the test. The paths checked below must therefore have been made absolute while
    // parsing.
    QDir::setCurrent(before);
    ASSERT_EQ(run.outcome, CommandLine::Outcome::Run);
    const QString base = QDir::cleanPath(work.path());
    // The results are cleaned as well: "./exp/serial/" loses its dot and its last slash, and with
    // a base of /tmp/ab the file "../cal/x.csv" becomes /tmp/cal/x.csv. None of these paths has to
    // exist.
    EXPECT_EQ(run.options.dataDir, base + "/data");
    EXPECT_EQ(run.options.serialDir, base + "/exp/serial");
    EXPECT_EQ(run.options.calibrationFile, QDir::cleanPath(base + "/../cal/x.csv"));
}

TEST_F(AppRulesTest, CommandLineHelpVersionAndMistakes)
{
    // Started by its full path, the program must still show its bare name in the usage line.
    const CommandLine help = parseCommandLine({"/opt/zo/zevurer-oviv", "--help"});
    EXPECT_EQ(help.outcome, CommandLine::Outcome::ShowHelp);
    for (const char *word : {"Usage: zevurer-oviv", "--data-dir <DIR>", "--serial-dir <DIR>", "--calibration-file <FILE>",
                             "--listen <ADDRESS>", "--port <N>", "--no-record", "--settle <MS>", "--version"})
        EXPECT_TRUE(help.text.contains(QString::fromLatin1(word))) << word;

    const CommandLine version = parseCommandLine({"zevurer-oviv", "--version"});
    EXPECT_EQ(version.outcome, CommandLine::Outcome::ShowVersion);
    EXPECT_EQ(version.text, "Zevurer-Oviv v1.0\n");

    // An option without its value, a port that is no number, and an argument that belongs to no
    // option.
    for (const QStringList &wrong : {QStringList{"zevurer-oviv", "--data-dir"}, QStringList{"zevurer-oviv", "--port=COM1"},
                                     QStringList{"zevurer-oviv", "extra"}}) {
        const CommandLine mistake = parseCommandLine(wrong);
        EXPECT_EQ(mistake.outcome, CommandLine::Outcome::Error) << wrong.join(' ').toStdString();
        EXPECT_FALSE(mistake.text.isEmpty());
    }
}

TEST_F(AppRulesTest, CalibrationDialogAsksForAnExistingFileOfTheInstrument)
{
    calibration::CalibrationFileRequest request;
    request.presetFileName = "F410_VD2401150007.csv";
    request.title = "Please Select Zevurer-Oviv Calibration Data File, And Click OK. (F410/VD2401150007)";
    request.filter = "Zevurer-Oviv CalData File (*.csv)";
    request.defaultSuffix = "csv";
    request.initialFolder = ".";
    // The dialog is built but not shown, so its settings can be read back without anyone to answer
    // it. It has no parent, and the unique_ptr deletes it.
    const std::unique_ptr<QFileDialog> dialog = makeCalibrationFileDialog(request, nullptr);
    EXPECT_EQ(dialog->windowTitle(), request.title);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog->defaultSuffix(), "csv");
    EXPECT_EQ(dialog->nameFilters(), QStringList{request.filter});
    ASSERT_EQ(dialog->selectedFiles().size(), 1);
    // The folder in front depends on where the test runs, so only the file's name is compared.
    EXPECT_TRUE(dialog->selectedFiles().first().endsWith("/F410_VD2401150007.csv"));
}

TEST_F(AppRulesTest, CommandLineFileReplacesTheDialogAndNoDisplayMeansNoChoice)
{
    QTemporaryDir folder;
    const QString delivered = folder.filePath("20240115_F410_VD2401150007.csv");
    // Created and left empty: the path is accepted because the file exists, whatever it contains.
    QFile file(delivered);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    // Each answer comes before choose returns: there is nothing to wait for.
    const auto answerOf = [](const QString &commandLineFile) {
        // The outer optional tells whether the callback ran, the inner one what it chose. If it
        // did not run, "no answer" is returned, which matches none of the expectations below. The
        // callback writes to this local by reference, so it must not run after the lambda has
        // returned.
        std::optional<std::optional<QString>> answered;
        CalibrationFileDialog(commandLineFile, nullptr)
            .choose(calibration::CalibrationFileRequest{}, [&](const std::optional<QString> &chosen) { answered = chosen; });
        EXPECT_TRUE(answered.has_value()) << commandLineFile.toStdString();
        return answered.value_or(QStringLiteral("no answer"));
    };
    EXPECT_EQ(answerOf(delivered), std::optional<QString>(delivered));
    // A file that does not exist and a path that is a folder both end in no choice.
    EXPECT_EQ(answerOf(folder.filePath("20240115_F410_VD2401150008.csv")), std::nullopt);
    EXPECT_EQ(answerOf(folder.path()), std::nullopt);

    // Guards the next check, whose expected answer holds only without a display.
    ASSERT_FALSE(hasDisplay()) << "the tests run offscreen";
    EXPECT_EQ(answerOf(QString()), std::nullopt);
}

TEST_F(AppRulesTest, TerminationSignalsArriveOnTheGuiThreadOnceTheProgramListens)
{
    ShutdownSignals shutdown;
    // Must hold before the first raise: without a handler, SIGTERM would end the test process.
    ASSERT_TRUE(shutdown.isActive());
    QSignalSpy spy(&shutdown, &ShutdownSignals::shutdownRequested);
    // A signal during start-up waits until the program listens.
    ASSERT_EQ(std::raise(SIGTERM), 0);
    // Waits for something that must not happen. The signal may not be lost either, as the count
    // has to reach 1 once listen() is called.
    EXPECT_FALSE(testsupport::waitUntil([&] { return spy.count() > 0; }, 300));
    shutdown.listen();
    ASSERT_TRUE(testsupport::waitUntil([&] { return spy.count() == 1; }, 10000));
    EXPECT_EQ(spy.first().first().toInt(), SIGTERM);
    // Raising SIGTERM a second time shows that the handler stays in place after its first signal.
    // Clearing the spy brings the count back to 0, so each round waits for its own signal.
    for (int signalNumber : {SIGTERM, SIGINT}) {
        spy.clear();
        ASSERT_EQ(std::raise(signalNumber), 0);
        ASSERT_TRUE(testsupport::waitUntil([&] { return spy.count() == 1; }, 10000));
        EXPECT_EQ(spy.first().first().toInt(), signalNumber);
    }
}
