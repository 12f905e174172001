/*
 * Draws a wavelength band as boxes, markers and a filled strip along a range bar. ShowSetting
 * turns the three wavelengths into columns with WavelengthToPixel, places the boxes from those
 * columns, hangs labels and markers on the boxes, and lets spanBand stretch the strip between the
 * edge markers. ClearView and ShowRange blank the values and return the parts to their design
 * places. Movement is horizontal only, so heights set at construction stay valid.
 */
#include "wavelength/ui/Unit_FormControlView.h"

#include "common/NumberText.h"
#include "skin/ClickablePicture.h"
#include "skin/MarkerPainters.h"
#include "skin/Palette.h"
#include "skin/SkinWidgets.h"

#include <QLabel>

#include <algorithm>
#include <cmath>

namespace {

// Design places: left, top, width, height.
constexpr QRect kRangeMinPlace(60, 70, 72, 32);
constexpr QRect kRangeMaxPlace(780, 70, 72, 32);
constexpr QRect kSwBoxPlace(351, 108, 103, 46);
constexpr QRect kLwBoxPlace(457, 108, 103, 46);
constexpr QRect kSwLabelPlace(360, 129, 56, 22);
constexpr QRect kLwLabelPlace(495, 129, 56, 22);
constexpr QRect kCwlBoxPlace(364, 16, 182, 46);
constexpr QRect kCwlLabelPlace(412, 19, 56, 22);
constexpr QRect kFwhmLabelPlace(468, 19, 72, 22);
// The strip runs from the SW marker's left edge to the LW marker's right edge: 460 + 8 - 442 = 26
// columns.
constexpr QRect kBandPlace(442, 68, 26, 33);
constexpr QRect kCwlMarkerPlace(451, 68, 8, 33);
constexpr QRect kSwMarkerPlace(442, 68, 8, 33);
constexpr QRect kLwMarkerPlace(460, 68, 8, 33);

// Where each box's pointer and each marker's line lie, from the picture's left edge.
constexpr int kCwlPointer = 90;
constexpr int kSwPointer = 93;
constexpr int kLwPointer = 7;
constexpr int kCwlLine = 3;
constexpr int kSwLine = 3;
constexpr int kLwLine = 4;

// Offsets from a box's left edge to its labels and its marker.
constexpr int kCwlLabelOffset = 48;
// The offsets repeat distances between design places, here 468 - 364 = 104, so a place and its
// offset must be changed together.
constexpr int kFwhmLabelOffset = 104;
constexpr int kSwLabelOffset = 9;
constexpr int kLwLabelOffset = 38;
// Puts the marker's line under the box's pointer: 87 + 3 equals the pointer's 90.
constexpr int kCwlMarkerOffset = 87;
constexpr int kSwMarkerOffset = 91;
constexpr int kLwMarkerOffset = 3;

constexpr int kRangePixelSize = 21;
constexpr int kValuePixelSize = 16;

// A wavelength far outside the range still gets a column; keep the left edge a number a
// widget can take, well off the view.
int leftEdgeAt(double column)
{
    constexpr double kFarOff = 1.0e6;
    // NaN passes through clamp unchanged, and converting it to int is undefined, so it is sent far
    // left first. Infinities are caught by the clamp.
    if (std::isnan(column))
        return static_cast<int>(-kFarOff);
    // The limit leaves room for the offsets added later, and a strip between the two extremes,
    // about two million wide, still fits Qt's widget size limit.
    return static_cast<int>(std::trunc(std::clamp(column, -kFarOff, kFarOff)));
}

void moveLeft(QWidget *widget, int left)
{
    widget->move(left, widget->y());
}

QString bracketed(double fwhm)
{
    return QStringLiteral("[ ") + numbertext::formatTwoDecimals(fwhm) + QStringLiteral(" ]");
}

}

TForm_ControlView::TForm_ControlView(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(kWidth, kHeight);
    // Later siblings lie on top, so the bar is made first, labels follow their boxes, and the
    // markers follow the strip they must stay visible on.
    Panel_Base = new QWidget(this);
    Panel_Base->setGeometry(0, 0, kWidth, kHeight);
    skin::fillBackground(Panel_Base, skin::kBackground);

    const auto picture = [this](const char *name, const QPixmap &pixmap, const QRect &place) {
        return new ClickablePicture(QString::fromLatin1(name), pixmap, place, Panel_Base);
    };
    const QRect whole(0, 0, kWidth, kHeight);
    // The bar ends at PixelRight - 1, the same last column WavelengthToPixel uses for the range
    // maximum.
    Image_Base = picture("Image_Base", skin::rangeBar(whole.size(), PixelLeft, PixelRight - 1), whole);
    Label_RangeMin = makeLabel("Label_RangeMin", kRangeMinPlace, kRangePixelSize, skin::kCaption);
    Label_RangeMax = makeLabel("Label_RangeMax", kRangeMaxPlace, kRangePixelSize, skin::kCaption);
    Image_Edit4_Base = picture("Image_Edit4_Base", skin::swBox(kSwBoxPlace.size(), kSwPointer), kSwBoxPlace);
    Image_Edit5_Base = picture("Image_Edit5_Base", skin::lwBox(kLwBoxPlace.size(), kLwPointer), kLwBoxPlace);
    Label_Edit4 = makeLabel("Label_Edit4", kSwLabelPlace, kValuePixelSize, skin::kLime);
    Label_Edit5 = makeLabel("Label_Edit5", kLwLabelPlace, kValuePixelSize, skin::kLime);
    Image_Edit3_Base = picture("Image_Edit3_Base", skin::cwlBox(kCwlBoxPlace.size(), kCwlPointer), kCwlBoxPlace);
    Label_Edit3 = makeLabel("Label_Edit3", kCwlLabelPlace, kValuePixelSize, skin::kBrightYellow);
    Label_Edit6 = makeLabel("Label_Edit6", kFwhmLabelPlace, kValuePixelSize, skin::kBrightYellow);
    Image_Pos_Range = picture("Image_Pos_Range", skin::bandFill(kBandPlace.size()), kBandPlace);
    Image_Pos_CWL = picture("Image_Pos_CWL", skin::cwlMarker(kCwlMarkerPlace.size(), kCwlLine), kCwlMarkerPlace);
    Image_Pos_SW = picture("Image_Pos_SW", skin::edgeMarker(kSwMarkerPlace.size(), kSwLine), kSwMarkerPlace);
    Image_Pos_LW = picture("Image_Pos_LW", skin::edgeMarker(kLwMarkerPlace.size(), kLwLine), kLwMarkerPlace);

    FormCreate();
}

void TForm_ControlView::FormCreate()
{
    ClearView();
}

QLabel *TForm_ControlView::makeLabel(const char *name, const QRect &place, int pixelSize, const QColor &colour)
{
    return skin::makeLabel(Panel_Base, name, place, pixelSize, colour);
}

void TForm_ControlView::ClearView()
{
    Label_RangeMin->clear();
    Label_RangeMax->clear();
    blankValues();
    restoreDesignPlaces();
}

void TForm_ControlView::ShowRange(double rangeMinimum, double rangeMaximum)
{
    writeRange(rangeMinimum, rangeMaximum);
    blankValues();
    restoreDesignPlaces();
}

void TForm_ControlView::ShowSetting(double rangeMinimum, double rangeMaximum, double cwl,
                                    double fwhm, double sw, double lw)
{
    writeRange(rangeMinimum, rangeMaximum);
    Label_Edit3->setText(numbertext::formatTwoDecimals(cwl));
    Label_Edit4->setText(numbertext::formatTwoDecimals(sw));
    Label_Edit5->setText(numbertext::formatTwoDecimals(lw));
    Label_Edit6->setText(bracketed(fwhm));

    // With a range of 390 to 710, a CWL of 470 falls on column 297, so its box starts at 207, its
    // label at 255 and its marker at 294.
    const int cwlBox = leftEdgeAt(WavelengthToPixel(cwl, rangeMinimum, rangeMaximum) - kCwlPointer);
    const int swBox = leftEdgeAt(WavelengthToPixel(sw, rangeMinimum, rangeMaximum) - kSwPointer);
    const int lwBox = leftEdgeAt(WavelengthToPixel(lw, rangeMinimum, rangeMaximum) - kLwPointer);
    moveLeft(Image_Edit3_Base, cwlBox);
    moveLeft(Label_Edit3, cwlBox + kCwlLabelOffset);
    moveLeft(Label_Edit6, cwlBox + kFwhmLabelOffset);
    moveLeft(Image_Edit4_Base, swBox);
    moveLeft(Label_Edit4, swBox + kSwLabelOffset);
    moveLeft(Image_Edit5_Base, lwBox);
    moveLeft(Label_Edit5, lwBox + kLwLabelOffset);

    // Markers are placed from the box's whole-number edge rather than from the wavelength again,
    // so rounding cannot pull marker and box apart.
    moveLeft(Image_Pos_CWL, cwlBox + kCwlMarkerOffset);
    moveLeft(Image_Pos_SW, swBox + kSwMarkerOffset);
    moveLeft(Image_Pos_LW, lwBox + kLwMarkerOffset);
    // Comes last because it reads the edge markers' new positions.
    spanBand();
}

double TForm_ControlView::WavelengthToPixel(double wavelength, double rangeMinimum,
                                            double rangeMaximum)
{
    // Each half spans 314 columns. For 390 to 710 the middle is 550, so 470 gives 140 + 80 * 314 /
    // 160 = 297 and 630 gives 611. In a range wider than a tenth the rounded middle stays strictly
    // between the limits, which keeps both divisors above zero.
    const double middle = numbertext::roundToTenth((rangeMinimum + rangeMaximum) * 0.5);
    if (wavelength < middle)
        return PixelLeft + (wavelength - rangeMinimum) * (PixelCentre - PixelLeft)
            / (middle - rangeMinimum);
    if (wavelength > middle)
        return PixelCentre + (wavelength - middle) * (PixelRight - 1 - PixelCentre)
            / (rangeMaximum - middle);
    return PixelCentre;
}

void TForm_ControlView::writeRange(double rangeMinimum, double rangeMaximum)
{
    Label_RangeMin->setText(numbertext::formatOneDecimal(rangeMinimum));
    Label_RangeMax->setText(numbertext::formatOneDecimal(rangeMaximum));
}

void TForm_ControlView::blankValues()
{
    Label_Edit3->clear();
    Label_Edit4->clear();
    Label_Edit5->clear();
    Label_Edit6->clear();
}

// Undoes the moves of ShowSetting; a part newly moved there needs its left edge restored here too.
void TForm_ControlView::restoreDesignPlaces()
{
    moveLeft(Image_Edit3_Base, kCwlBoxPlace.left());
    moveLeft(Label_Edit3, kCwlLabelPlace.left());
    moveLeft(Label_Edit6, kFwhmLabelPlace.left());
    moveLeft(Image_Edit4_Base, kSwBoxPlace.left());
    moveLeft(Label_Edit4, kSwLabelPlace.left());
    moveLeft(Image_Edit5_Base, kLwBoxPlace.left());
    moveLeft(Label_Edit5, kLwLabelPlace.left());
    moveLeft(Image_Pos_CWL, kCwlMarkerPlace.left());
    moveLeft(Image_Pos_SW, kSwMarkerPlace.left());
    moveLeft(Image_Pos_LW, kLwMarkerPlace.left());
    spanBand();
}

// The band covers both edge markers and the columns between them.
void TForm_ControlView::spanBand()
{
    const int left = Image_Pos_SW->x();
    // If the LW marker lies so far left of the SW marker that the width would be negative, the
    // strip shrinks to nothing.
    const int width = Image_Pos_LW->x() + Image_Pos_LW->width() - left;
    Image_Pos_Range->setGeometry(left, Image_Pos_Range->y(), std::max(0, width),
                                 Image_Pos_Range->height());
}
