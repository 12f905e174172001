/*
 * Checks how the view draws a band on its wavelength bar, to the pixel and to the letter of its
 * labels. Wavelengths first go through the static mapping to pixels, and ShowSetting() then shifts
 * each group of parts by how far its wavelength lies from the design position. ClearView() and
 * ShowRange() must undo those shifts, so several tests draw a worked example before calling them.
 * Expected numbers come from one range, 490.0 to 610.5, and from the table of design places below.
 */
#include "wavelength/ui/Unit_FormControlView.h"

#include <QLabel>
#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The range of a table from 500.0 to 600.5 nm, widened by 10 nm on each side.
constexpr double kRangeMin = 490.0;
constexpr double kRangeMax = 610.5;

const char *const kValueLabels[] = {"Label_Edit3", "Label_Edit4", "Label_Edit5", "Label_Edit6"};

struct DesignLeft {
    const char *name;
    int left;
};

// Left edges with no band drawn. The CWL parts are laid out around pixel 454, the SW parts around
// 444 and the LW parts around 464, which is why the three groups shift by different amounts.
const DesignLeft kDesignPlaces[] = {
    {"Image_Edit3_Base", 364}, {"Label_Edit3", 412}, {"Label_Edit6", 468},
    {"Image_Edit4_Base", 351}, {"Label_Edit4", 360}, {"Image_Edit5_Base", 457},
    {"Label_Edit5", 495},      {"Image_Pos_CWL", 451}, {"Image_Pos_SW", 442},
    {"Image_Pos_LW", 460},     {"Image_Pos_Range", 442},
};

class ControlViewTest : public ::testing::Test {
protected:
    // The labels follow the default locale, and the expected texts use a decimal point.
    ControlViewTest() { QLocale::setDefault(QLocale::c()); }

    QWidget *part(const char *name) const
    {
        auto *widget = view.findChild<QWidget *>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    int left(const char *name) const { return part(name)->x(); }
    QString text(const char *name) const
    {
        // The cast is unchecked, so the name must be that of a label.
        return static_cast<QLabel *>(part(name))->text();
    }
    void showWorkedExample() { view.ShowSetting(kRangeMin, kRangeMax, 510.0, 20.0, 500.0, 520.0); }
    void expectDesignPlaces() const
    {
        for (const DesignLeft &place : kDesignPlaces)
            EXPECT_EQ(left(place.name), place.left) << place.name;
        // The range bar is the one part that also changes its width, so its place alone would not
        // show that it was restored.
        EXPECT_EQ(part("Image_Pos_Range")->width(), 26);
    }

    TForm_ControlView view;
};

}

// Each side gets 314 pixels, but the left covers 60.2 nm and the right 60.3, so the scales differ
// slightly. For 510 that is 140 + 20 / 60.2 * 314 = 244.32. Values beyond the limits are carried
// on along the same lines, not clamped.
TEST_F(ControlViewTest, WavelengthsMapLinearlyOnEachSideOfTheRoundedMiddle)
{
    EXPECT_NEAR(TForm_ControlView::WavelengthToPixel(510.0, kRangeMin, kRangeMax), 244.32, 0.005);
    EXPECT_NEAR(TForm_ControlView::WavelengthToPixel(500.0, kRangeMin, kRangeMax), 192.16, 0.005);
    EXPECT_NEAR(TForm_ControlView::WavelengthToPixel(520.0, kRangeMin, kRangeMax), 296.48, 0.005);
    // The middle is 550.25 rounded to the even tenth, 550.2.
    EXPECT_EQ(TForm_ControlView::WavelengthToPixel(550.2, kRangeMin, kRangeMax), 454.0);
    EXPECT_EQ(TForm_ControlView::WavelengthToPixel(kRangeMin, kRangeMin, kRangeMax), 140.0);
    EXPECT_EQ(TForm_ControlView::WavelengthToPixel(kRangeMax, kRangeMin, kRangeMax), 768.0);
    EXPECT_LT(TForm_ControlView::WavelengthToPixel(480.0, kRangeMin, kRangeMax), 140.0);
    EXPECT_GT(TForm_ControlView::WavelengthToPixel(620.0, kRangeMin, kRangeMax), 768.0);
}

// The CWL parts shift by 244 - 454 = -210, the SW parts by 192 - 444 = -252 and the LW parts by
// 296 - 464 = -168.
TEST_F(ControlViewTest, ABandIsPlacedToThePixel)
{
    showWorkedExample();
    EXPECT_EQ(left("Image_Edit3_Base"), 154);
    EXPECT_EQ(left("Label_Edit3"), 202);
    EXPECT_EQ(left("Label_Edit6"), 258);
    EXPECT_EQ(left("Image_Pos_CWL"), 241);
    EXPECT_EQ(left("Image_Edit4_Base"), 99);
    EXPECT_EQ(left("Label_Edit4"), 108);
    EXPECT_EQ(left("Image_Pos_SW"), 190);
    EXPECT_EQ(left("Image_Edit5_Base"), 289);
    EXPECT_EQ(left("Label_Edit5"), 327);
    EXPECT_EQ(left("Image_Pos_LW"), 292);
    EXPECT_EQ(left("Image_Pos_Range"), 190);
    // The bar grows by the difference of the two edge shifts: 26 + 252 - 168 = 110.
    EXPECT_EQ(part("Image_Pos_Range")->width(), 110);
}

TEST_F(ControlViewTest, ABandWritesAllLabelsWithTwoDecimalsAndTheRangeWithOne)
{
    showWorkedExample();
    EXPECT_EQ(text("Label_RangeMin"), "490.0");
    EXPECT_EQ(text("Label_RangeMax"), "610.5");
    EXPECT_EQ(text("Label_Edit3"), "510.00");
    EXPECT_EQ(text("Label_Edit4"), "500.00");
    EXPECT_EQ(text("Label_Edit5"), "520.00");
    EXPECT_EQ(text("Label_Edit6"), "[ 20.00 ]");
}

TEST_F(ControlViewTest, TopsAndSizesNeverChange)
{
    const QRect cwlBox = part("Image_Edit3_Base")->geometry();
    const QRect swLabel = part("Label_Edit4")->geometry();
    showWorkedExample();
    EXPECT_EQ(part("Image_Edit3_Base")->y(), cwlBox.y());
    EXPECT_EQ(part("Image_Edit3_Base")->size(), cwlBox.size());
    EXPECT_EQ(part("Label_Edit4")->y(), swLabel.y());
    EXPECT_EQ(part("Label_Edit4")->size(), swLabel.size());
}

// 550.2 is the rounded middle and maps to pixel 454, so the CWL parts shift by nothing.
TEST_F(ControlViewTest, ABandAtTheMiddleStandsAtTheDesignPlaces)
{
    view.ShowSetting(kRangeMin, kRangeMax, 550.2, 20.0, 540.2, 560.2);
    EXPECT_EQ(left("Image_Edit3_Base"), 364);
    EXPECT_EQ(left("Image_Pos_CWL"), 451);
}

TEST_F(ControlViewTest, ClearingBlanksEveryLabelAndRestoresEveryPlace)
{
    // A band is drawn first, so the parts are away from their places and have something to
    // restore.
    showWorkedExample();
    view.ClearView();
    EXPECT_TRUE(text("Label_RangeMin").isEmpty());
    EXPECT_TRUE(text("Label_RangeMax").isEmpty());
    for (const char *name : kValueLabels)
        EXPECT_TRUE(text(name).isEmpty()) << name;
    expectDesignPlaces();
}

TEST_F(ControlViewTest, ARangeShowsOnlyTheLimitsAndRestoresEveryPlace)
{
    showWorkedExample();
    view.ShowRange(kRangeMin, kRangeMax);
    EXPECT_EQ(text("Label_RangeMin"), "490.0");
    EXPECT_EQ(text("Label_RangeMax"), "610.5");
    for (const char *name : kValueLabels)
        EXPECT_TRUE(text(name).isEmpty()) << name;
    expectDesignPlaces();
}

TEST_F(ControlViewTest, ANewViewIsBlankAtItsDesignPlaces)
{
    EXPECT_EQ(view.size(), QSize(910, 170));
    EXPECT_TRUE(text("Label_RangeMin").isEmpty());
    expectDesignPlaces();
}

TEST_F(ControlViewTest, TheUsersDecimalSeparatorIsShown)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    showWorkedExample();
    // The default is put back before the checks, since it is shared by the whole process.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(text("Label_RangeMax"), "610,5");
    EXPECT_EQ(text("Label_Edit6"), "[ 20,00 ]");
}

// Values no check would pass still leave the view in one piece.
TEST_F(ControlViewTest, WildValuesAreDrawnOffTheBarWithoutHarm)
{
    // The edges must land on their own sides of the view, which is 910 pixels wide, even when the
    // values are far too large for a pixel position.
    view.ShowSetting(kRangeMin, kRangeMax, 1e300, 1e300, -1e300, 1e300);
    EXPECT_LT(left("Image_Pos_SW"), 0);
    EXPECT_GT(left("Image_Pos_LW"), 910);
    // A range without width would make the scale divide by zero, and in the next call no
    // comparison with NaN holds. The view must still paint, and a normal range must bring it back.
    view.ShowSetting(0.0, 0.0, 1.0, 2.0, 0.5, 1.5);
    view.ShowSetting(std::nan(""), std::nan(""), std::nan(""), 0.0, std::nan(""), std::nan(""));
    EXPECT_FALSE(view.grab().isNull());
    view.ShowRange(kRangeMin, kRangeMax);
    expectDesignPlaces();
}
