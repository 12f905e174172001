#pragma once

#include <QWidget>

class QLabel;
class ClickablePicture;

// The strip under the panels that shows where the band lies in the instrument's range: the
// range limits at the bar's ends, a CWL marker with its box above the bar, the two edge
// markers with their boxes below it, and the band between the edges. What it shows lives in
// its labels' captions and its pictures' left edges; it has no other state.
class TForm_ControlView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 910;
    static constexpr int kHeight = 170;
    static constexpr int PixelLeft = 140;
    static constexpr int PixelCentre = 454;
    static constexpr int PixelRight = 769;

    explicit TForm_ControlView(QWidget *parent = nullptr);

    // Blank labels, every part at its design place.
    void ClearView();
    // Range limits written, value labels blank, every part at its design place.
    void ShowRange(double rangeMinimum, double rangeMaximum);
    // All six labels written; boxes, labels and markers placed at the band's columns.
    void ShowSetting(double rangeMinimum, double rangeMaximum, double cwl, double fwhm, double sw,
                     double lw);

    // The column of a wavelength: linear on each side of the range's middle (rounded to a
    // tenth), so the middle always falls on the centre column. Not clamped.
    static double WavelengthToPixel(double wavelength, double rangeMinimum, double rangeMaximum);

private:
    void FormCreate();
    QLabel *makeLabel(const char *name, const QRect &place, int pixelSize, const QColor &colour);
    void writeRange(double rangeMinimum, double rangeMaximum);
    void blankValues();
    void restoreDesignPlaces();
    void spanBand();

    QWidget *Panel_Base = nullptr;
    ClickablePicture *Image_Base = nullptr;
    QLabel *Label_RangeMin = nullptr;
    QLabel *Label_RangeMax = nullptr;
    ClickablePicture *Image_Edit4_Base = nullptr;
    ClickablePicture *Image_Edit5_Base = nullptr;
    QLabel *Label_Edit4 = nullptr;
    QLabel *Label_Edit5 = nullptr;
    ClickablePicture *Image_Edit3_Base = nullptr;
    QLabel *Label_Edit3 = nullptr;
    QLabel *Label_Edit6 = nullptr;
    ClickablePicture *Image_Pos_Range = nullptr;
    ClickablePicture *Image_Pos_CWL = nullptr;
    ClickablePicture *Image_Pos_SW = nullptr;
    ClickablePicture *Image_Pos_LW = nullptr;
};
