/*
 * Checks what gridOf and cellWithPositions make of a table of five rows and three columns. The
 * fixture's builder is the working copy: a test alters it and installs a frozen copy, so the table
 * changes by being replaced and never cell by cell. The flags are shared with the table, which
 * lets a test take the instrument or the calibration away by assigning to them.
 */
#include "calibration/CalibrationGrid.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Rows 500.0 to 504.0 at 1.0 nm, columns 10, 20 and 30 nm; each valid cell's positions name
// its row and column, so no two cells share them.
class CalibrationGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int column = 0; column < 3; ++column)
            builder.setColumnFwhm(column, 10.0 * (column + 1));
        for (int row = 0; row < 5; ++row) {
            builder.setRowCwl(row, 500.0 + row);
            for (int column = 0; column < 3; ++column)
                builder.cell(row, column) = {10.0 * (column + 1), 500.0 + row, true, 100 * row, 10 * column, 7};
        }
        install();
    }

    // The cell keeps its column's FWHM and its row's CWL, so only its validity and positions
    // change.
    void markUnreachable(int row, int column)
    {
        builder.cell(row, column) = {builder.columnFwhm(column), builder.rowCwl(row), false, -1, -1, -1};
        install();
    }

    // The table as built so far, as a load would swap it in.
    void install() { table->replace(CalibrationTableBuilder(builder).freeze()); }

    // Has to stand before the table, which is built from it and answers by its present state.
    CalibrationFlags flags{true, true};
    std::unique_ptr<CalibrationTable> table = std::make_unique<CalibrationTable>(flags);
    CalibrationTableBuilder builder{5, 3};
};

TEST_F(CalibrationGridTest, ColumnsKeepTableOrderAndTheirOwnReachableCwls)
{
    // Column 1 loses both ends and keeps 501 to 503, column 2 loses its last two rows and keeps
    // 500 to 502, column 0 stays whole.
    markUnreachable(0, 1);
    markUnreachable(4, 1);
    markUnreachable(3, 2);
    markUnreachable(4, 2);

    const std::optional<CalibrationGrid> grid = calibration::gridOf(*table);

    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->cwlStep, 1.0);
    ASSERT_EQ(grid->columns.size(), 3);
    const double expected[3][3] = {{10.0, 500.0, 504.0}, {20.0, 501.0, 503.0}, {30.0, 500.0, 502.0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(grid->columns[i].fwhm, expected[i][0]) << i;
        EXPECT_EQ(grid->columns[i].lowestCwl, expected[i][1]) << i;
        EXPECT_EQ(grid->columns[i].highestCwl, expected[i][2]) << i;
    }
}

TEST_F(CalibrationGridTest, ColumnWithoutReachableCellIsLeftOut)
{
    for (int row = 0; row < 5; ++row)
        markUnreachable(row, 1);

    const std::optional<CalibrationGrid> grid = calibration::gridOf(*table);

    ASSERT_TRUE(grid);
    ASSERT_EQ(grid->columns.size(), 2);
    EXPECT_EQ(grid->columns[0].fwhm, 10.0);
    EXPECT_EQ(grid->columns[1].fwhm, 30.0);
}

TEST_F(CalibrationGridTest, NothingWithoutInstrumentOrTable)
{
    for (const CalibrationFlags state : {CalibrationFlags{false, true}, CalibrationFlags{true, false}}) {
        flags = state;
        EXPECT_FALSE(calibration::gridOf(*table));
        EXPECT_FALSE(calibration::cellWithPositions(*table, {200, 10, 7}));
    }
}

TEST_F(CalibrationGridTest, PositionsFindTheirCell)
{
    // 200 is 100 * 2 and 10 is 10 * 1, so the cell is row 2, column 1.
    const std::optional<CalibrationCell> cell = calibration::cellWithPositions(*table, {200, 10, 7});

    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->cwl, 502.0);
    EXPECT_EQ(cell->fwhm, 20.0);
}

TEST_F(CalibrationGridTest, PositionsOfNoValidCellFindNothing)
{
    markUnreachable(2, 1);
    // Each valid cell has 7 as its third position, so neither 0 nor 8 there can match.
    EXPECT_FALSE(calibration::cellWithPositions(*table, {0, 0, 0}));
    EXPECT_FALSE(calibration::cellWithPositions(*table, {200, 10, 8}));
    // An unreachable cell's -1 positions never match, even when asked for.
    EXPECT_FALSE(calibration::cellWithPositions(*table, {-1, -1, -1}));
}

}
