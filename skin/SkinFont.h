#pragma once

#include <QFont>
#include <QLinearGradient>

// The one typeface of the application's pictures, labels and fields.
namespace skin {

inline constexpr char kFontFamily[] = "Open Sans";

QFont font(int pixelSize, QFont::Weight weight = QFont::Normal, qreal letterSpacing = 0);

// Violet to red, for a horizontal band from x1 to x2: the product's mark.
QLinearGradient spectrum(qreal x1, qreal x2);

}
