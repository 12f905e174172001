/*
 * Runs the simulator program with its calibration-writing option and checks the file it leaves:
 * its name, its bytes against a committed sample, and its row count for another range. The last
 * test needs no process: it loads that sample through the application's own parser and compares
 * the cells with the motor model. The tests that run the program each write into a temporary
 * directory of their own, so they share nothing but the sample.
 */
#include "calibration/CalibrationFileParser.h"
#include "calibration/CalibrationTable.h"
#include "sim/CalibrationWriter.h"
#include "sim/launcher/SimulatedInstrument.h"
#include "sim/MotorModel.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr char kSampleName[] = "20240115_F410_VD2401150007.csv";

// An unreadable file gives empty bytes, the same as an empty file, so callers must rule out
// emptiness or look for content.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int runSimulator(const QStringList &arguments)
{
    QProcess process;
    process.start(SimulatedInstrument::programPath(), arguments);
    // The -1 stands for a run that did not start or did not end in ten seconds, apart from the 0
    // and 1 the tests expect.
    if (!process.waitForFinished(10000))
        return -1;
    return process.exitCode();
}

}

TEST(SimCalibration, WrittenFileEqualsTheCommittedSample)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    ASSERT_EQ(runSimulator({QStringLiteral("--write-calibration"), directory.path()}), 0);
    const QStringList written = QDir(directory.path()).entryList(QDir::Files);
    ASSERT_EQ(written, QStringList{QString::fromLatin1(kSampleName)});
    EXPECT_EQ(QString::fromLatin1(kSampleName).size(), 30);
    const QByteArray sample = readFile(QStringLiteral(ZO_SIM_SAMPLES_DIR "/") + QString::fromLatin1(kSampleName));
    // Without this check two unreadable files would both be empty and compare as equal.
    ASSERT_FALSE(sample.isEmpty());
    EXPECT_TRUE(readFile(directory.filePath(written.first())) == sample)
        << "regenerate the sample with: zevurer-oviv-sim --write-calibration sim/samples";
}

TEST(SimCalibration, FileNamedByThePathIsWrittenThere)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString path = directory.filePath(QStringLiteral("table.csv"));
    ASSERT_EQ(runSimulator({QStringLiteral("--write-calibration"), path, QStringLiteral("--range"),
                            QStringLiteral("450.0-650.0")}),
              0);
    // Both ends of the range get a row: 650 - 450 + 1 = 201, just as 400 to 700 gives 301 in the
    // sample.
    EXPECT_TRUE(readFile(path).contains("ROW,201\r\n"));
}

TEST(SimCalibration, IdentityThatCannotNameTheFileIsRefused)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    EXPECT_EQ(runSimulator({QStringLiteral("--write-calibration"), directory.path(), QStringLiteral("--model"),
                            QStringLiteral("F41")}),
              1);
    EXPECT_EQ(runSimulator({QStringLiteral("--write-calibration"), directory.path(), QStringLiteral("--range"),
                            QStringLiteral("400-700")}),
              1);
    // Neither refused run may leave a file behind, not even an empty one.
    EXPECT_TRUE(QDir(directory.path()).isEmpty());
}

TEST(SimCalibration, SampleLoadsAsTheDefaultInstrumentsTable)
{
    const QByteArray sample = readFile(QStringLiteral(ZO_SIM_SAMPLES_DIR "/") + QString::fromLatin1(kSampleName));
    const CalibrationFlags flags{true, true};
    auto table = std::make_unique<CalibrationTable>(flags);
    const auto result = calibration::loadCalibrationBytes(sample, u"F410", u"VD2401150007", *table);
    ASSERT_TRUE(result.ok) << result.stage;
    ASSERT_EQ(table->rowCount(), 301);
    ASSERT_EQ(table->columnCount(), 5);
    EXPECT_EQ(table->CalMinCwl(), 400.0);
    EXPECT_EQ(table->CalMaxCwl(), 700.0);
    EXPECT_EQ(table->CalCwlStep(), 1.0);

    // Every cell is the motor model's answer for its band, "x" where the model has none.
    const sim::MotorModel model(*sim::parseRange("400.0-700.0"));
    int unreachable = 0;
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column) {
            const CalibrationCell &cell = table->cell(row, column);
            EXPECT_EQ(cell.fwhm, sim::kCalibrationFwhms.at(column));
            const auto positions = model.positionsFor(cell.cwl, cell.fwhm);
            ASSERT_EQ(cell.valid, positions.has_value()) << cell.cwl << " " << cell.fwhm;
            if (!positions) {
                ++unreachable;
                continue;
            }
            EXPECT_EQ((sim::MotorPositions{cell.position1, cell.position2, cell.position3}), *positions);
        }
    }
    // If no cell were unreachable, the loop would never have tested the "x" case.
    EXPECT_GT(unreachable, 0);
    // Row 150 is the middle of 301 rows, the band at 550, where even the last width column must be
    // reachable.
    EXPECT_TRUE(table->cell(150, 4).valid);
}
