#pragma once

#include <QColor>
#include <QFont>
#include <QLinearGradient>

// The one look of the main window's pictures: dark surfaces, light text, an amber accent and
// the visible spectrum as the product's mark.
namespace artwork::style {

inline constexpr char kFontFamily[] = "Open Sans";

inline const QColor kBackground{22, 22, 22};
inline const QColor kSurface{30, 30, 30};
inline const QColor kSurfaceRaised{42, 42, 42};
inline const QColor kWell{13, 13, 13};
inline const QColor kEdge{56, 56, 56};
inline const QColor kEdgeSoft{40, 40, 40};
inline const QColor kTextBright{232, 232, 232};
inline const QColor kText{178, 178, 178};
inline const QColor kTextDim{128, 128, 128};
inline const QColor kAccent{255, 196, 36};

QFont font(int pixelSize, QFont::Weight weight = QFont::Normal, qreal letterSpacing = 0);

// Violet to red, for a horizontal band from x1 to x2.
QLinearGradient spectrum(qreal x1, qreal x2);

}
