/*
 * Supplies the font and the colour gradient shared by the painted pictures and the widgets.
 */
#include "skin/SkinFont.h"

namespace skin {

QFont font(int pixelSize, QFont::Weight weight, qreal letterSpacing)
{
    QFont f(QString::fromLatin1(kFontFamily));
    // Pixels, not points: the places are fixed in pixels, so text must not grow with the screen's
    // DPI.
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    f.setHintingPreference(QFont::PreferNoHinting);
    if (letterSpacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

QLinearGradient spectrum(qreal x1, qreal x2)
{
    // Both ends have y 0, so the colour changes along x alone.
    QLinearGradient gradient(x1, 0, x2, 0);
    gradient.setColorAt(0.00, QColor(123, 63, 210));
    gradient.setColorAt(0.17, QColor(52, 88, 255));
    gradient.setColorAt(0.34, QColor(0, 194, 255));
    gradient.setColorAt(0.50, QColor(44, 214, 96));
    gradient.setColorAt(0.67, QColor(255, 226, 0));
    gradient.setColorAt(0.83, QColor(255, 140, 0));
    gradient.setColorAt(1.00, QColor(232, 36, 36));
    return gradient;
}

}
