/*
 * Pins down the answers of CalibrationTable on tables small enough to work out by hand: the ends
 * and step of the grid, the range of one row or column, and the cell lookup. The fixture fills a
 * builder and swaps a frozen copy of it into the table, and later changes go through the builder
 * again. Zero, false or a null pointer means that there is no answer, which is also what a query
 * gives while either flag is unset.
 */
#include "calibration/CalibrationTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class CalibrationTableTest : public ::testing::Test {
protected:
    // Every cell valid, holding its row's CWL and its column's FWHM, as a load leaves them.
    void fill(const std::vector<double> &cwls, const std::vector<double> &fwhms)
    {
        // Starting from a new builder drops the marks of an earlier fill, so a test can fill
        // twice.
        builder = CalibrationTableBuilder(int(cwls.size()), int(fwhms.size()));
        for (int column = 0; column < builder.columnCount(); ++column)
            builder.setColumnFwhm(column, fwhms[column]);
        for (int row = 0; row < builder.rowCount(); ++row) {
            builder.setRowCwl(row, cwls[row]);
            for (int column = 0; column < builder.columnCount(); ++column)
                builder.cell(row, column) = {fwhms[column], cwls[row], true, 100, 200, 300};
        }
        install();
    }

    // The cell keeps its CWL and FWHM. Installing swaps in a new block, so a cell address taken
    // from the table before this call no longer belongs to it.
    void markUnreachable(int row, int column)
    {
        CalibrationCell &cell = builder.cell(row, column);
        cell.valid = false;
        cell.position1 = cell.position2 = cell.position3 = -1;
        install();
    }

    // The table as built so far, as a load would swap it in.
    void install() { table->replace(CalibrationTableBuilder(builder).freeze()); }

    // Stands before the table, which is built from it; assigning to it later changes what the
    // table answers.
    CalibrationFlags flags{true, true};
    std::unique_ptr<CalibrationTable> table = std::make_unique<CalibrationTable>(flags);
    CalibrationTableBuilder builder{0, 0};
};

// Nothing is installed here, though both flags are set. The queries ask for 0.0, the same value
// that stands for no answer, and still must find nothing.
TEST_F(CalibrationTableTest, EmptyTableAnswersZeroEverywhere)
{
    EXPECT_EQ(table->CalMinCwl(), 0.0);
    EXPECT_EQ(table->CalMaxCwl(), 0.0);
    EXPECT_EQ(table->CalMinFwhm(), 0.0);
    EXPECT_EQ(table->CalMaxFwhm(), 0.0);
    EXPECT_EQ(table->CalMinCwlForFwhm(0.0), 0.0);
    EXPECT_EQ(table->CalMinFwhmForCwl(0.0), 0.0);
    EXPECT_EQ(table->CalCwlStep(), 0.0);
    EXPECT_FALSE(table->CalHasCwl(0.0));
}

TEST_F(CalibrationTableTest, OneRowIsBothEndsAndHasNoStep)
{
    fill({512.5}, {10.0, 20.0, 30.0});
    EXPECT_EQ(table->CalMinCwl(), 512.5);
    EXPECT_EQ(table->CalMaxCwl(), 512.5);
    EXPECT_EQ(table->CalCwlStep(), 0.0);
    EXPECT_EQ(table->CalMinFwhmForCwl(512.5), 10.0);
    EXPECT_EQ(table->CalMaxFwhmForCwl(512.5), 30.0);
    EXPECT_EQ(table->CalMinCwlForFwhm(20.0), 512.5);
    EXPECT_EQ(table->CalMaxCwlForFwhm(20.0), 512.5);
}

TEST_F(CalibrationTableTest, OneColumnStillGivesTheStepOfTheFirstTwoRows)
{
    fill({400.0, 400.5, 401.0, 401.5}, {20.0});
    EXPECT_EQ(table->CalCwlStep(), 0.5);
    EXPECT_EQ(table->CalMinFwhm(), 20.0);
    EXPECT_EQ(table->CalMaxFwhm(), 20.0);
    EXPECT_EQ(table->CalMinCwlForFwhm(20.0), 400.0);
    EXPECT_EQ(table->CalMaxCwlForFwhm(20.0), 401.5);
}

TEST_F(CalibrationTableTest, StepIsRoundedToOneDecimalPlace)
{
    fill({500.0, 500.1}, {10.0});
    // In doubles the difference is about 0.10000000000002, so the step below equals 0.1 only
    // because it is rounded.
    EXPECT_NE(500.1 - 500.0, 0.1);
    EXPECT_EQ(table->CalCwlStep(), 0.1);
}

TEST_F(CalibrationTableTest, TableWithoutColumnsHasCwlsButNoFwhms)
{
    fill({450.0, 451.0}, {});
    EXPECT_EQ(table->CalMinCwl(), 450.0);
    EXPECT_EQ(table->CalMaxCwl(), 451.0);
    EXPECT_EQ(table->CalMinFwhm(), 0.0);
    EXPECT_EQ(table->CalMaxFwhm(), 0.0);
    EXPECT_EQ(table->CalMinFwhmForCwl(450.0), 0.0);
    EXPECT_EQ(table->CalMaxFwhmForCwl(450.0), 0.0);
    EXPECT_TRUE(table->CalHasCwl(451.0));
}

TEST_F(CalibrationTableTest, UnreachableCellsAreSkippedAndAnAllUnreachableColumnGivesZero)
{
    // After the marks, width 40 has no valid cell, width 20 keeps 500.1 and 500.2, and width 10
    // lacks 500.2. Row 500.2 is thus left with 20 alone, and row 500.0 with 10 alone.
    fill({500.0, 500.1, 500.2, 500.3}, {10.0, 20.0, 40.0});
    for (int row = 0; row < 4; ++row)
        markUnreachable(row, 2);
    markUnreachable(0, 1);
    markUnreachable(3, 1);
    markUnreachable(2, 0);

    EXPECT_EQ(table->CalMinCwlForFwhm(40.0), 0.0);
    EXPECT_EQ(table->CalMaxCwlForFwhm(40.0), 0.0);
    EXPECT_EQ(table->CalMinCwlForFwhm(20.0), 500.1);
    EXPECT_EQ(table->CalMaxCwlForFwhm(20.0), 500.2);
    EXPECT_EQ(table->CalMinFwhmForCwl(500.2), 20.0);
    EXPECT_EQ(table->CalMaxFwhmForCwl(500.2), 20.0);
    EXPECT_EQ(table->CalMaxFwhmForCwl(500.0), 10.0);
    // The overall maximum comes from the column's own width and not from its cells, so 40.0 stays
    // although that column has no valid cell.
    EXPECT_EQ(table->CalMaxFwhm(), 40.0);
}

TEST_F(CalibrationTableTest, AMatchingColumnWithoutValidCellsPassesTheSearchOn)
{
    // Two columns share the width 20.0. The first has no valid cell, so the search goes on to the
    // second, whose first valid row is 500.1.
    fill({500.0, 500.1, 500.2}, {20.0, 20.0});
    markUnreachable(0, 0);
    markUnreachable(1, 0);
    markUnreachable(2, 0);
    markUnreachable(0, 1);
    EXPECT_EQ(table->CalMinCwlForFwhm(20.0), 500.1);

    // The same for rows: two of them share 500.0 and the first has no valid cell. The second keeps
    // only width 10, which is then both the minimum and the maximum.
    fill({500.0, 500.0}, {10.0, 20.0});
    markUnreachable(0, 0);
    markUnreachable(0, 1);
    markUnreachable(1, 1);
    EXPECT_EQ(table->CalMinFwhmForCwl(500.0), 10.0);
    EXPECT_EQ(table->CalMaxFwhmForCwl(500.0), 10.0);
}

TEST_F(CalibrationTableTest, ValuesAreComparedBitExactly)
{
    fill({500.0, 500.1}, {20.0});
    EXPECT_FALSE(table->CalHasCwl(500.05));
    EXPECT_TRUE(table->CalHasCwl(500.1));
    // There is no tolerance: this value lies a tiny step above the double for 500.1 and is a
    // different CWL. Likewise 20.000000000000004 below is the next double after 20.0.
    EXPECT_FALSE(table->CalHasCwl(500.1000000000001));
    EXPECT_EQ(table->CalMinFwhmForCwl(500.05), 0.0);
    EXPECT_EQ(table->CalMinCwlForFwhm(20.000000000000004), 0.0);
    EXPECT_EQ(table->CalMinCwlForFwhm(20.0), 500.0);
}

// Every query and the cell lookup of a move agree on what equal means, down to the sign of zero.
TEST_F(CalibrationTableTest, CellLookupUsesTheQueriesComparison)
{
    // The row at 0.0 is there for the -0.0 case: == would call the two equal, but the lookup must
    // not.
    fill({0.0, 500.0, 500.1}, {10.0, 20.0});
    struct Case {
        double cwl;
        double fwhm;
        // The address of the cell itself, so another cell holding equal values would not pass;
        // null where no cell is to be found.
        const CalibrationCell *expected;
    };
    const Case cases[] = {
        {500.1, 20.0, &table->cell(2, 1)},
        {500.0, 10.0, &table->cell(1, 0)},
        {0.0, 20.0, &table->cell(0, 1)},
        {-0.0, 20.0, nullptr},
        {500.1000000000001, 20.0, nullptr},
        {500.1, 20.000000000000004, nullptr},
        {500.05, 20.0, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.cwl << " / " << c.fwhm);
        EXPECT_EQ(table->cellAt(c.cwl, c.fwhm), c.expected);
        // 20.0 is a width the table has, so a null here can only come from the CWL. That matters
        // for the case whose own width is the one that fails.
        const bool rowFound = table->cellAt(c.cwl, 20.0) != nullptr;
        EXPECT_EQ(table->CalHasCwl(c.cwl), rowFound);
        EXPECT_EQ(table->CalMinFwhmForCwl(c.cwl), rowFound ? 10.0 : 0.0);
    }
    // The addresses in cases belong to the block replaced here, which is why the next line asks
    // the table for its cell again.
    markUnreachable(2, 1);
    EXPECT_EQ(table->cellAt(500.1, 20.0), &table->cell(2, 1)) << "the lookup leaves validity to the move";
    flags.calibrationValid = false;
    EXPECT_EQ(table->cellAt(500.0, 20.0), nullptr);
}

TEST_F(CalibrationTableTest, DescendingRowsAreTakenAsTheyStand)
{
    // Minimum and maximum are simply the first and last row, with no sorting, so the minimum is
    // the larger number here and the step, 699.9 - 700.0 rounded, is negative.
    fill({700.0, 699.9, 699.8}, {10.0});
    EXPECT_EQ(table->CalMinCwl(), 700.0);
    EXPECT_EQ(table->CalMaxCwl(), 699.8);
    EXPECT_EQ(table->CalCwlStep(), -0.1);
}

TEST_F(CalibrationTableTest, EveryQueryAnswersZeroUnlessBothFlagsAreSet)
{
    fill({500.0, 500.5}, {10.0, 20.0});
    const CalibrationFlags lacking[] = {{false, true}, {true, false}, {false, false}};
    for (const CalibrationFlags &state : lacking) {
        flags = state;
        SCOPED_TRACE(testing::Message() << "open " << state.deviceOpen << " valid " << state.calibrationValid);
        EXPECT_EQ(table->CalMinCwl(), 0.0);
        EXPECT_EQ(table->CalMaxCwl(), 0.0);
        EXPECT_EQ(table->CalMinFwhm(), 0.0);
        EXPECT_EQ(table->CalMaxFwhm(), 0.0);
        EXPECT_EQ(table->CalMinCwlForFwhm(10.0), 0.0);
        EXPECT_EQ(table->CalMaxCwlForFwhm(10.0), 0.0);
        EXPECT_EQ(table->CalMinFwhmForCwl(500.0), 0.0);
        EXPECT_EQ(table->CalMaxFwhmForCwl(500.0), 0.0);
        EXPECT_EQ(table->CalCwlStep(), 0.0);
        EXPECT_FALSE(table->CalHasCwl(500.0));
    }
    // Setting both flags again brings the answers back without another fill: the flags hide the
    // data and do not clear it.
    flags = {true, true};
    EXPECT_EQ(table->CalMaxCwl(), 500.5);
    EXPECT_EQ(table->CalMaxFwhmForCwl(500.5), 20.0);
}

}
