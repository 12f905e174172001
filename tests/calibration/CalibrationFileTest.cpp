/*
 * Runs readCalibrationFile on real temporary folders: a program folder, whose Cal subfolder holds
 * the kept copy, and a delivery folder for the file a user would pick. A kept file is loaded
 * without a question; otherwise the scripted chooser supplies a path, and that file is checked by
 * name, copied into Cal and loaded. Tests judge a read by its message, the calibrationValid flag,
 * the table, the number of questions asked and what is left on disk. State carries over between
 * reads, so loops set it up again for each case.
 */
#include "calibration/CalibrationFile.h"
#include "common/StatusColors.h"
#include "tests/calibration/CalibrationFileBuilder.h"

#include "tests/support/RestrictedPlaces.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace calibrationtest;
using calibration::CalibrationFileRequest;
using calibration::CalibrationReadResult;

namespace {

// Answers the file dialog from the test's script and remembers what it was asked.
class ScriptedChooser : public calibration::CalibrationFileChooser {
public:
    std::optional<QString> chooseCalibrationFile(const CalibrationFileRequest &request) override
    {
        // Recorded even when the answer is empty, so the list's size tells how often the user
        // would have been asked.
        requests.append(request);
        return answer;
    }

    // Empty means the user cancelled, which is also the starting state. The same answer is given
    // again until a test changes it.
    std::optional<QString> answer;
    QList<CalibrationFileRequest> requests;
};

// Date, model and serial. The kept copy goes without the date, and the last two parts must agree
// with kModel and kSerial.
constexpr char kDeliveredName[] = "20240105_F123_SN2401000007.csv";

class CalibrationFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works on a folder
        // that was not created.
        ASSERT_TRUE(programFolder.isValid());
        ASSERT_TRUE(deliveryFolder.isValid());
        instrument = {programFolder.path(), true, kModel, kSerial};
    }

    // Always below programFolder. A test that points the instrument at another folder has to build
    // its own path.
    QString keptPath() const { return programFolder.filePath("Cal/F123_SN2401000007.csv"); }

    void writeKept(const QByteArray &content)
    {
        // A new program folder has no Cal yet, and opening a file for writing does not create
        // folders.
        ASSERT_TRUE(QDir().mkpath(programFolder.filePath("Cal")));
        writeFile(keptPath(), content);
    }

    QString deliver(const QString &name, const QByteArray &content)
    {
        const QString path = deliveryFolder.filePath(name);
        writeFile(path, content);
        return path;
    }

    static void writeFile(const QString &path, const QByteArray &content)
    {
        // The file is flushed and closed when this object goes out of scope, so the content is on
        // disk before the caller reads it back.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(content), content.size());
    }

    static QByteArray contentOf(const QString &path)
    {
        QFile file(path);
        // A file that cannot be opened looks like an empty one, so compare only with content that
        // is not empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QStringList keptFolderEntries() const
    {
        // Hidden entries are listed so that a leftover temporary file shows up. A missing Cal
        // folder gives an empty list as well.
        return QDir(programFolder.filePath("Cal")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    // One call stands for one connection of the instrument.
    CalibrationReadResult read() { return calibration::readCalibrationFile(instrument, chooser, *table, flags); }

    // A table from an earlier load of three rows and two columns, to show that a failure
    // leaves it in place.
    void pretendEarlierLoad()
    {
        CalibrationTableBuilder earlier(3, 2);
        // CWL 600.0 to 602.0, away from the 500s of the builder's files.
        for (int row = 0; row < 3; ++row)
            earlier.setRowCwl(row, 600.0 + row);
        // Kept so that a test can check for this very object, not merely for an equal table.
        earlierTable = earlier.freeze();
        table->replace(earlierTable);
        // Set so that expectFailure can see the failing read clear it.
        flags.calibrationValid = true;
    }

    void expectFailure(const CalibrationReadResult &result, const std::string &message)
    {
        // Covers the result and the flag only; whether the table stayed in place is left to the
        // caller.
        EXPECT_FALSE(result.loaded);
        EXPECT_EQ(result.message.toStdString(), message);
        EXPECT_EQ(result.colour, statuscolor::kError);
        EXPECT_FALSE(flags.calibrationValid);
    }

    QTemporaryDir programFolder;
    QTemporaryDir deliveryFolder;
    calibration::CalibrationInstrument instrument;
    ScriptedChooser chooser;
    CalibrationFlags flags{true, false};
    std::unique_ptr<CalibrationTable> table = std::make_unique<CalibrationTable>(flags);
    std::shared_ptr<const CalibrationTableData> earlierTable;
};

TEST_F(CalibrationFileTest, KeptFileLoadsWithoutAskingWhateverTheDeliveredFileWasCalled)
{
    writeKept(joined(wellFormedLines(3, 2)));
    const CalibrationReadResult result = read();
    EXPECT_TRUE(result.loaded);
    EXPECT_TRUE(result.message.isEmpty());
    EXPECT_TRUE(flags.calibrationValid);
    EXPECT_TRUE(chooser.requests.isEmpty());
    EXPECT_EQ(table->rowCount(), 3);
    // The highest of the three rows at 500.0, 500.1 and 500.2.
    EXPECT_EQ(table->CalMaxCwl(), 500.2);
    EXPECT_TRUE(QFile::exists(keptPath()));
}

TEST_F(CalibrationFileTest, FirstConnectionAsksForTheDeliveredFileAndKeepsACopy)
{
    const QByteArray content = joined(wellFormedLines(4, 3));
    // Only the delivery folder holds the file at this point, so the read has to ask.
    chooser.answer = deliver(kDeliveredName, content);
    const CalibrationReadResult result = read();

    EXPECT_TRUE(result.loaded);
    EXPECT_TRUE(flags.calibrationValid);
    ASSERT_EQ(chooser.requests.size(), 1);
    const CalibrationFileRequest &request = chooser.requests[0];
    EXPECT_EQ(request.presetFileName, "F123_SN2401000007.csv");
    EXPECT_EQ(request.title, "Please Select Zevurer-Oviv Calibration Data File, And Click OK. (F123/SN2401000007)");
    EXPECT_EQ(request.filter, "Zevurer-Oviv CalData File (*.csv)");
    EXPECT_EQ(request.defaultSuffix, "csv");
    EXPECT_EQ(request.initialFolder, ".");
    // The copy must match byte for byte, line ends included.
    EXPECT_EQ(contentOf(keptPath()), content);
    // The exact list also rules out a temporary file left beside the copy.
    EXPECT_EQ(keptFolderEntries(), QStringList({"F123_SN2401000007.csv"}));

    // With no answer to give, the second read can only succeed from the kept copy, and the count
    // of questions stays at 1.
    chooser.answer.reset();
    EXPECT_TRUE(read().loaded);
    EXPECT_EQ(chooser.requests.size(), 1);
}

TEST_F(CalibrationFileTest, CancelledChoiceLeavesNoTable)
{
    pretendEarlierLoad();
    // The chooser's answer was never set, which counts as a cancelled dialog.
    expectFailure(read(), "ERRDV10 : No calibration data file.");
    // The earlier rows are still there although the flag now says they do not count.
    EXPECT_EQ(table->rowCount(), 3);
    EXPECT_TRUE(keptFolderEntries().isEmpty());
}

TEST_F(CalibrationFileTest, DeliveredNameMustBelongToTheInstrument)
{
    struct Case {
        const char *name;
        bool accepted;
    };
    // The date must be digits and not before 20180101, and model and serial must match in case.
    // Separators and extension are free, as the name with dashes and .dat shows, but the length is
    // not: 8+1+4+1+12+4 makes 30 characters, so a date of seven digits or the ending .csvx is
    // refused.
    const Case cases[] = {
        {"20240105_F123_SN2401000007.csv", true},
        {"20180101_F123_SN2401000007.csv", true},
        {"20240105-F123-SN2401000007.dat", true},
        {"2024015_F123_SN2401000007.csv", false},
        {"20240105_F123_SN2401000007.csvx", false},
        {"20171231_F123_SN2401000007.csv", false},
        {"2024O105_F123_SN2401000007.csv", false},
        {"20240105_f123_SN2401000007.csv", false},
        {"20240105_F123_sn2401000007.csv", false},
        {"20240105_F124_SN2401000007.csv", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A copy kept by an accepted case would be loaded without asking, and the next name would
        // never be looked at.
        QFile::remove(keptPath());
        pretendEarlierLoad();
        // The content is well formed in every case, so the name alone decides.
        chooser.answer = deliver(c.name, joined(wellFormedLines(2, 2)));
        const CalibrationReadResult result = read();
        if (c.accepted) {
            EXPECT_TRUE(result.loaded);
            EXPECT_TRUE(QFile::exists(keptPath()));
        } else {
            expectFailure(result, "ERRDV08 : Invalid calibration data file.");
            // A refused name must not leave a copy, or the next connection would load it without
            // asking.
            EXPECT_TRUE(keptFolderEntries().isEmpty());
            EXPECT_EQ(table->rowCount(), 3);
        }
    }
}

TEST_F(CalibrationFileTest, FailedCopyLeavesNothingInTheCalibrationFolder)
{
    pretendEarlierLoad();
    // A folder with a proper delivered name passes the name check and fails only when it is to be
    // copied.
    const QString chosenFolder = deliveryFolder.filePath(kDeliveredName);
    ASSERT_TRUE(QDir().mkpath(chosenFolder));
    chooser.answer = chosenFolder;
    expectFailure(read(), "ERRDV09 : Fail to copy calibration data file.");
    EXPECT_TRUE(keptFolderEntries().isEmpty());
    EXPECT_EQ(table->rowCount(), 3);

    // Again a good name, this time in a folder that does not exist.
    chooser.answer = deliveryFolder.filePath("gone/20240105_F123_SN2401000007.csv");
    expectFailure(read(), "ERRDV09 : Fail to copy calibration data file.");
    EXPECT_TRUE(keptFolderEntries().isEmpty());
}

TEST_F(CalibrationFileTest, CopyOntoAFullDiskLeavesNoEmptyKeptFile)
{
    testsupport::FullDisk disk;
    // Mounting needs rights that a build machine may not grant; the test is then skipped, not
    // failed.
    if (!disk.isMounted())
        GTEST_SKIP() << "mounting a small tmpfs is not permitted here";
    instrument.programFolder = disk.path();
    // Made while there is still room, so that writing the copy is what fails and not making the
    // folder.
    ASSERT_TRUE(QDir().mkpath(disk.path() + "/Cal"));
    // The source lies in the delivery folder, off the full disk, and stays readable.
    chooser.answer = deliver(kDeliveredName, joined(wellFormedLines(40, 6)));
    ASSERT_TRUE(disk.fill());

    expectFailure(read(), "ERRDV09 : Fail to copy calibration data file.");
    // An empty or partial file left here would be taken for the kept one at the next connection.
    // keptFolderEntries() looks in programFolder, so the folder is listed directly.
    EXPECT_TRUE(QDir(disk.path() + "/Cal").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());

    // With room again, the next connection keeps the file whole.
    QFile::remove(disk.path() + "/filler");
    // The chooser still gives the same path, and with nothing kept it is asked again.
    EXPECT_TRUE(read().loaded);
    EXPECT_EQ(contentOf(disk.path() + "/Cal/F123_SN2401000007.csv"), contentOf(*chooser.answer));
}

TEST_F(CalibrationFileTest, FolderInPlaceOfTheKeptFileIsLeftAloneAndTheCopyFails)
{
    // A folder carrying the kept file's name, with something in it to lose.
    ASSERT_TRUE(QDir().mkpath(keptPath()));
    writeFile(keptPath() + "/inside.txt", "keep me");
    chooser.answer = deliver(kDeliveredName, joined(wellFormedLines(2, 2)));
    expectFailure(read(), "ERRDV09 : Fail to copy calibration data file.");
    // The folder does not pass for a kept file, so the user is asked before the copy fails.
    EXPECT_EQ(chooser.requests.size(), 1);
    EXPECT_EQ(contentOf(keptPath() + "/inside.txt"), "keep me");
    EXPECT_EQ(keptFolderEntries(), QStringList({"F123_SN2401000007.csv"}));
}

TEST_F(CalibrationFileTest, CalibrationFolderThatCannotBeMadeFailsTheCopy)
{
    // A plain file called Cal stands where the folder would have to be made.
    writeFile(programFolder.filePath("Cal"), "a file, not a folder");
    chooser.answer = deliver(kDeliveredName, joined(wellFormedLines(2, 2)));
    expectFailure(read(), "ERRDV09 : Fail to copy calibration data file.");
    EXPECT_EQ(contentOf(programFolder.filePath("Cal")), "a file, not a folder");
}

TEST_F(CalibrationFileTest, InstrumentThatCannotNameItsFileIsRefused)
{
    struct Case {
        bool informationValid;
        QString model;
        QString serial;
    };
    // After the invalid-information case come lengths off by one: a model has 4 characters and a
    // serial 12. The remaining values have the right length, "../../../etc" with its 12 among
    // them, so they are refused for their characters alone: path separators, a colon, wildcards,
    // quotes, angle brackets, a bar and control characters including NUL and DEL.
    const Case cases[] = {
        {false, kModel, kSerial},
        {true, "F12", kSerial},
        {true, "F1234", kSerial},
        {true, kModel, "SN240100000"},
        {true, kModel, "SN24010000070"},
        {true, "../a", kSerial},
        {true, "F\\23", kSerial},
        {true, "F:23", kSerial},
        {true, kModel, "SN24*1000007"},
        {true, kModel, "SN24?1000007"},
        {true, kModel, "SN24\"1000007"},
        {true, kModel, "SN24<1000007"},
        {true, kModel, "SN24>1000007"},
        {true, kModel, "SN24|1000007"},
        {true, kModel, "../../../etc"},
        {true, "F\t23", kSerial},
        {true, QString::fromLatin1("F\0" "23", 4), kSerial},
        {true, "F\x7f" "23", kSerial},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model.toStdString() + " / " + c.serial.toStdString());
        instrument = {programFolder.path(), c.informationValid, c.model, c.serial};
        // Repeated for each case because the failure before it cleared the flag.
        pretendEarlierLoad();
        chooser.answer = deliver(kDeliveredName, joined(wellFormedLines(2, 2)));
        expectFailure(read(), "ERRDV06 : Device might be problem.");
        EXPECT_EQ(table->rowCount(), 3);
    }
    // Checked once after the loop: no case may have asked the user or created anything, not even
    // the Cal folder.
    EXPECT_TRUE(chooser.requests.isEmpty());
    EXPECT_TRUE(QDir(programFolder.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

TEST_F(CalibrationFileTest, DamagedKeptFileFailsByStageAndIsDeleted)
{
    struct Case {
        const char *what;
        QByteArray file;
        std::string message;
    };
    auto spoiled = [](int rows, int columns, int line, int field, const QByteArray &value) {
        QList<QByteArray> lines = wellFormedLines(rows, columns);
        setField(lines, line, field, value);
        return joined(lines);
    };
    auto withLine = [](int rows, int columns, int line, const QByteArray &text) {
        QList<QByteArray> lines = wellFormedLines(rows, columns);
        lines[line - 1] = text;
        return joined(lines);
    };
    const std::string text = "Calibration data file might be problem.";
    // Each file breaks one rule, and the code names the stage that stopped it. Four rows make 10
    // lines, one fewer than ROW 5 needs. The six-line file has a complete header and still fails
    // on its length. A capital X is not the unreachable mark, so it counts as a cell with too few
    // parts.
    const Case cases[] = {
        {"model word in lower case", spoiled(3, 2, 1, 1, "model"), "ERRDV11 : " + text + " (Model)"},
        {"another model", spoiled(3, 2, 1, 2, "F124"), "ERRDV11 : " + text + " (Model)"},
        {"model line of one field", withLine(3, 2, 1, "Model"), "ERRDV11 : " + text + " (Model)"},
        {"another serial", spoiled(3, 2, 2, 3, "SN2401000008"), "ERRDV12 : " + text + " (Serial)"},
        {"serial line of two fields", withLine(3, 2, 2, "Serial,SN2401000007"), "ERRDV12 : " + text + " (Serial)"},
        {"COLUMN 21", spoiled(3, 2, 4, 2, "21"), "ERRDV13 : " + text + " (tCol)"},
        {"COLUMN -1", spoiled(3, 2, 4, 2, "-1"), "ERRDV13 : " + text + " (tCol)"},
        {"COLUMNS", spoiled(3, 2, 4, 1, "COLUMNS"), "ERRDV13 : " + text + " (tCol)"},
        {"ROW 5 with 10 lines", spoiled(4, 2, 5, 2, "5"), "ERRDV14 : " + text + " (tRow)"},
        {"ROW 1001", spoiled(3, 2, 5, 2, "1001"), "ERRDV14 : " + text + " (tRow)"},
        {"ROW abc", spoiled(3, 2, 5, 2, "abc"), "ERRDV14 : " + text + " (tRow)"},
        {"too few widths", withLine(3, 2, 6, "CWL,FWHM,10"), "ERRDV15 : " + text + " (tWid)"},
        {"data row too short", withLine(3, 2, 8, "2,500.1,1:1:1"), "ERRDV17 : " + text + " (2)"},
        {"first field 4 in row 5", spoiled(6, 2, 11, 1, "4"), "ERRDV18 : " + text + " (5)"},
        {"first field not a number", spoiled(6, 2, 7, 1, "one"), "ERRDV18 : " + text + " (1)"},
        {"cell 1200:350", spoiled(3, 2, 9, 4, "1200:350"), "ERRDV19 : " + text + " (3/2)"},
        {"cell X", spoiled(3, 2, 7, 3, "X"), "ERRDV19 : " + text + " (1/1)"},
        {"empty cell", spoiled(3, 2, 8, 3, ""), "ERRDV19 : " + text + " (2/1)"},
        {"cell of four parts", spoiled(3, 2, 8, 4, "1:2:3:4"), "ERRDV19 : " + text + " (2/2)"},
        {"6 lines", joined(wellFormedLines(0, 2).mid(0, 6)), "ERRDV20 : " + text},
        {"empty file", QByteArray(), "ERRDV20 : " + text},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        pretendEarlierLoad();
        // Written for each case, since the read before it deleted the kept file.
        writeKept(c.file);
        expectFailure(read(), c.message);
        EXPECT_EQ(table->data(), earlierTable) << "a damaged file leaves the table it found";
        // The rows up to 602.0 are still held, but with the flag cleared the maximum reads as 0.0.
        EXPECT_EQ(table->CalMaxCwl(), 0.0);
        EXPECT_FALSE(QFile::exists(keptPath()));
    }
    // A damaged kept file ends the read; the user is not asked for another within the same
    // connection.
    EXPECT_TRUE(chooser.requests.isEmpty());
}

TEST_F(CalibrationFileTest, AfterAFailedLoadTheNextConnectionAsksAgain)
{
    // One line only, too short to get as far as the model check.
    writeKept("Model,F123\r\n");
    expectFailure(read(), "ERRDV20 : Calibration data file might be problem.");
    EXPECT_TRUE(chooser.requests.isEmpty());

    // The failed read deleted the kept file, which is why this one asks and can recover.
    chooser.answer = deliver(kDeliveredName, joined(wellFormedLines(2, 2)));
    EXPECT_TRUE(read().loaded);
    EXPECT_EQ(chooser.requests.size(), 1);
    EXPECT_TRUE(flags.calibrationValid);
}

TEST_F(CalibrationFileTest, DeviceHoldsNoTable)
{
    // Set first, so that the check sees the call clear it.
    flags.calibrationValid = true;
    const CalibrationReadResult result = calibration::readCalibrationFromDevice(flags);
    expectFailure(result, "ERRDV07 : No calibration data in device.");
}

}
