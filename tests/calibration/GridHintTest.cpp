/*
 * Checks the one-line hint that describes a grid by its CWL range, step and widths. The table is
 * loaded from a sample file through the real reader, turned into a grid by gridOf and formatted by
 * gridHint, so the expected texts depend on that sample's content.
 */
#include "calibration/CalibrationFile.h"
#include "calibration/CalibrationGrid.h"
#include "calibration/GridHint.h"
#include "tests/support/FixedCalibrationFile.h"

#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kSampleName = QStringLiteral("20240115_F410_VD2401150007.csv");

class GridHintTest : public ::testing::Test {
protected:
    // The load also sets calibrationValid, without which gridOf returns nothing. A failed
    // ASSERT_TRUE in here leaves only this helper, and the calling test goes on.
    void loadSample()
    {
        const calibration::CalibrationInstrument instrument{programFolder.path(), true, QStringLiteral("F410"),
                                                            QStringLiteral("VD2401150007")};
        testsupport::FixedCalibrationFile chooser(QStringLiteral(ZO_CALIBRATION_SAMPLES "/") + kSampleName);
        ASSERT_TRUE(calibration::readCalibrationFile(instrument, chooser, *table, flags).loaded);
    }

    QTemporaryDir programFolder;
    CalibrationFlags flags{true, false};
    std::unique_ptr<CalibrationTable> table = std::make_unique<CalibrationTable>(flags);
};

TEST_F(GridHintTest, SampleTableShowsItsRangeStepAndWidths)
{
    loadSample();
    EXPECT_EQ(calibration::gridHint(calibration::gridOf(*table)),
              QString::fromUtf8("400.0–700.0 nm, step 1.0 · FWHM 10 20 30 40 50"));
}

// The hint follows the operator's decimal separator, with ASCII digits, as every number shown.
TEST_F(GridHintTest, NumbersFollowTheUsersDecimalSeparator)
{
    loadSample();
    // A default-constructed QLocale is a copy of the current default, which is put back as soon as
    // the hint has been made so that later tests are unaffected.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString hint = calibration::gridHint(calibration::gridOf(*table));
    QLocale::setDefault(previous);
    EXPECT_EQ(hint, QString::fromUtf8("400,0–700,0 nm, step 1,0 · FWHM 10 20 30 40 50"));
}

TEST_F(GridHintTest, EmptyWithoutTableOrInstrument)
{
    // The three ways to an empty hint: no table loaded yet, a loaded table without the instrument,
    // and a grid that has no columns.
    EXPECT_EQ(calibration::gridHint(calibration::gridOf(*table)), QString());
    loadSample();
    flags.deviceOpen = false;
    EXPECT_EQ(calibration::gridHint(calibration::gridOf(*table)), QString());
    EXPECT_EQ(calibration::gridHint(CalibrationGrid{1.0, {}}), QString());
}

}
