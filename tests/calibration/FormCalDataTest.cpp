/*
 * Puts tables of known content before the window TForm_CalData and reads back its texts, sizes and
 * pixels. Each test installs its table and sets the flags before it builds the viewer. The
 * viewer's gridText counts the headings as row 0 and column 0, while the QTableWidget inside keeps
 * them in its headers, so column j of the viewer is column j - 1 of the widget.
 */
#include "calibration/CalibrationTable.h"
#include "calibration/viewer/Unit_FormCalData.h"
#include "skin/Palette.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QLocale>
#include <QPointer>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

class FormCalDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The default locale belongs to the whole process. The C locale writes a decimal point on
        // every machine, which the expected texts such as "500.0" rely on.
        QLocale::setDefault(QLocale::c());
        flags.deviceOpen = true;
        flags.calibrationValid = true;
    }
    // Leaves the system locale as the default, whatever it was before SetUp.
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    // Rows 500.0, 500.2, 512.5; columns 10 and 20; the last cell not realisable.
    void fillThreeByTwo()
    {
        // The gaps are uneven, 0.2 and then 12.3, so the step shown reveals which rows it was
        // taken from.
        const double cwls[] = {500.0, 500.2, 512.5};
        const double fwhms[] = {10.0, 20.0};
        CalibrationTableBuilder builder(3, 2);
        for (int j = 0; j < 2; ++j)
            builder.setColumnFwhm(j, fwhms[j]);
        // The positions encode the cell: "101:201:301" can only be row 1, column 1, so a swapped
        // row or column shows up in the text.
        for (int i = 0; i < 3; ++i) {
            builder.setRowCwl(i, cwls[i]);
            for (int j = 0; j < 2; ++j)
                builder.cell(i, j) = {fwhms[j], cwls[i], true, 100 * i + j, 200 * i + j, 300 * i + j};
        }
        // Overwrites what the loop put there, so it has to come after the loop and before the
        // freeze.
        builder.cell(2, 1) = {20.0, 512.5, false, -1, -1, -1};
        table->replace(builder.freeze());
    }

    CalibrationFlags flags;
    std::unique_ptr<CalibrationTable> table = std::make_unique<CalibrationTable>(flags);
};

}

TEST_F(FormCalDataTest, ShowsATableOfThreeRowsAndTwoColumns)
{
    fillThreeByTwo();
    TForm_CalData viewer(nullptr, *table, "F123", "SN0000000001");

    // Three rows and two columns, plus one of each for the headings.
    ASSERT_EQ(viewer.gridRowCount(), 4);
    ASSERT_EQ(viewer.gridColumnCount(), 3);
    const QString expected[4][3] = {
        {"", "10.0", "20.0"},
        {"500.0", "0:0:0", "1:1:1"},
        {"500.2", "100:200:300", "101:201:301"},
        {"512.5", "200:400:600", "-1:-1:-1"},
    };
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(viewer.gridText(row, column), expected[row][column]) << row << "," << column;

    // After the two names come the row and column counts, the first and last CWL, and the step of
    // the first two rows.
    const QString fields[] = {"F123", "SN0000000001", "3", "2", "500.0", "512.5", "0.2"};
    for (int field = 1; field <= 7; ++field)
        EXPECT_EQ(viewer.fieldText(field), fields[field - 1]) << field;
}

TEST_F(FormCalDataTest, WithoutAValidTableShowsEmptyFieldsAndAnEmptyGrid)
{
    fillThreeByTwo();
    // The table stays filled, so the empty window is due to the flag and not to missing data.
    flags.calibrationValid = false;
    TForm_CalData viewer(nullptr, *table, "F123", "SN0000000001");

    EXPECT_EQ(viewer.gridRowCount(), 2);
    EXPECT_EQ(viewer.gridColumnCount(), 2);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column)
            EXPECT_TRUE(viewer.gridText(row, column).isEmpty());
    for (int field = 1; field <= 7; ++field)
        EXPECT_TRUE(viewer.fieldText(field).isEmpty()) << field;
}

TEST_F(FormCalDataTest, GridGrowsWithTheWindowAndClosingFreesIt)
{
    fillThreeByTwo();
    // QPointer turns null when the window is destroyed, which is how the end of the test sees that
    // closing has freed it.
    QPointer<TForm_CalData> viewer = new TForm_CalData(nullptr, *table, "F123", "SN0000000001");
    viewer->show();
    auto *grid = viewer->findChild<QTableWidget *>("StringGrid_CalData");
    ASSERT_TRUE(grid);
    const QSize before = grid->size();
    viewer->resize(viewer->width() + 200, viewer->height() + 100);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->width(), before.width() + 200);
    EXPECT_EQ(grid->height(), before.height() + 100);

    viewer->close();
    // The deletion is posted as an event and no event loop runs here, so it has to be delivered by
    // hand before the pointer is looked at.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(viewer.isNull());
}

// Four-digit positions are wider than the grid's usual column; no digit may be cut off, and a
// table wider than the window scrolls.
TEST_F(FormCalDataTest, EveryCellsTextShowsWholeInTheProgramsLookAndAWideTableScrolls)
{
    CalibrationTableBuilder wide(3, CalibrationTable::kMaxColumns);
    for (int j = 0; j < wide.columnCount(); ++j)
        wide.setColumnFwhm(j, 5.0 * (j + 1));
    for (int i = 0; i < wide.rowCount(); ++i) {
        wide.setRowCwl(i, 1000.0 + i);
        for (int j = 0; j < wide.columnCount(); ++j)
            wide.cell(i, j) = {wide.columnFwhm(j), wide.rowCwl(i), true, 5888, 5705 + j, 5718};
    }
    table->replace(wide.freeze());
    TForm_CalData viewer(nullptr, *table, "F410", "VD2401150007");
    const QSize designed = viewer.size();
    viewer.show();
    auto *grid = viewer.findChild<QTableWidget *>("StringGrid_CalData");
    ASSERT_TRUE(grid);

    const QFontMetrics metrics(grid->font());
    // Makes sure the test bites: if "5888:5705:5718" fitted a usual column, the width checks below
    // would pass without any widening.
    EXPECT_GT(metrics.horizontalAdvance(viewer.gridText(1, 1)), 112 - 8) << "the widest text fits no usual column";
    // Row 0 is included, so the column headings have to fit as well as the cells.
    for (int j = 1; j < viewer.gridColumnCount(); ++j)
        for (int i = 0; i < viewer.gridRowCount(); ++i) {
            const QString text = viewer.gridText(i, j);
            EXPECT_GE(grid->columnWidth(j - 1), metrics.horizontalAdvance(text) + 8) << qPrintable(text);
        }
    EXPECT_GE(grid->verticalHeader()->width(), metrics.horizontalAdvance(viewer.gridText(1, 0)) + 8);
    // The extra width must go into scrolling: the window keeps the size it had before it was
    // shown, and the scroll bar gets a range.
    EXPECT_EQ(viewer.size(), designed);
    EXPECT_GT(grid->horizontalScrollBar()->maximum(), 0);

    EXPECT_EQ(viewer.palette().color(QPalette::Window), QColor(22, 22, 22));
    // Takes one pixel near the top of the middle of the cells; on qGray's scale of 0 to 255, below
    // 80 is dark.
    const QImage shown = grid->viewport()->grab().toImage();
    EXPECT_LT(qGray(shown.pixel(shown.width() / 2, 5)), 80) << "a cell in the light grey of the plain style";
}

// The header rows beyond the last column and below the last row are the headers' own ground: in
// the dark of the cells, never the platform's white.
TEST_F(FormCalDataTest, HeaderStripsBeyondTheCellsAreInTheProgramsLook)
{
    fillThreeByTwo();
    TForm_CalData viewer(nullptr, *table, "F123", "SN0000000001");
    // Larger than the small table needs, so that both headers run on past their last section.
    viewer.resize(800, 400);
    const auto *grid = viewer.findChild<QTableWidget *>(QStringLiteral("StringGrid_CalData"));
    ASSERT_NE(grid, nullptr);
    // The window is never shown, so rendering it once gets the layout done before the headers are
    // measured.
    viewer.grab();

    const QImage across = grid->horizontalHeader()->grab().toImage();
    const QImage down = grid->verticalHeader()->grab().toImage();
    // With more than 8 pixels to spare, the points 4 pixels from the end surely lie beyond the
    // last section.
    ASSERT_GT(across.width(), grid->horizontalHeader()->length() + 8);
    ASSERT_GT(down.height(), grid->verticalHeader()->length() + 8);
    EXPECT_EQ(across.pixelColor(across.width() - 4, across.height() / 2), skin::kWell);
    EXPECT_EQ(down.pixelColor(down.width() / 2, down.height() - 4), skin::kWell);
}
