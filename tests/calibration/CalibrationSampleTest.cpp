/*
 * Loads each CSV file of the sample folder through readCalibrationFile and checks the shape of the
 * table that comes out. Every sample gets its own temporary folder, flags and table, so nothing
 * carries over from one to the next.
 */
#include "calibration/CalibrationFile.h"
#include "common/NumberText.h"
#include "tests/support/FixedCalibrationFile.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The delivered files that ship with the simulated instrument load as an operator would
// load them, and hold the grid a move needs: rows at one step, widths ascending, every cell
// either reachable or marked unreachable.
TEST(CalibrationSampleTest, ShippedSampleFilesLoadCompletely)
{
    const QFileInfoList samples = QDir(QStringLiteral(ZO_CALIBRATION_SAMPLES)).entryInfoList({"*.csv"}, QDir::Files);
    // With no samples the loop would not run and the test would pass without checking anything.
    ASSERT_FALSE(samples.isEmpty());
    for (const QFileInfo &sample : samples) {
        SCOPED_TRACE(sample.fileName().toStdString());
        QTemporaryDir programFolder;
        const QString name = sample.fileName();
        // Cuts four characters at index 9 and twelve at index 14, so the file names have to keep
        // that layout.
        const calibration::CalibrationInstrument instrument{programFolder.path(), true, name.mid(9, 4), name.mid(14, 12)};
        testsupport::FixedCalibrationFile chooser(sample.filePath());
        // The second flag starts false, and the queries answer zero until both are set, so the
        // positive step below also shows that the read has set it.
        CalibrationFlags flags{true, false};
        const auto table = std::make_unique<CalibrationTable>(flags);

        const calibration::CalibrationReadResult result = calibration::readCalibrationFile(instrument, chooser, *table, flags);
        ASSERT_TRUE(result.loaded) << result.message.toStdString();
        ASSERT_GT(table->rowCount(), 1);
        ASSERT_GT(table->columnCount(), 0);

        const double step = table->CalCwlStep();
        EXPECT_GT(step, 0.0);
        // The difference is rounded before the comparison because 500.1 - 500.0 is not exactly 0.1
        // in doubles.
        for (int row = 1; row < table->rowCount(); ++row)
            EXPECT_EQ(numbertext::roundToTenth(table->rowCwl(row) - table->rowCwl(row - 1)), step) << "row " << row;
        for (int column = 1; column < table->columnCount(); ++column)
            EXPECT_GT(table->columnFwhm(column), table->columnFwhm(column - 1));

        int unreachable = 0;
        for (int row = 0; row < table->rowCount(); ++row) {
            for (int column = 0; column < table->columnCount(); ++column) {
                const CalibrationCell &cell = table->cell(row, column);
                const bool markedX = cell.position1 == -1 && cell.position2 == -1 && cell.position3 == -1;
                EXPECT_TRUE(cell.valid || markedX) << "row " << row << " column " << column;
                unreachable += cell.valid ? 0 : 1;
            }
        }
        EXPECT_GT(unreachable, 0);
        // A width without any reachable cell answers 0.0, so the narrowest column must have at
        // least one.
        EXPECT_GT(table->CalMinCwlForFwhm(table->CalMinFwhm()), 0.0);
    }
}

}
