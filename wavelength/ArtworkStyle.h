/*
 * Holds the shared colours and the caption font in one place, as inline definitions so that the
 * source files including it use the same objects.
 */
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

// The look shared by the set panel's and the position view's artwork and captions.
namespace artwork {

inline const QColor kBackground{22, 22, 22};
inline const QColor kFieldBackground{35, 35, 35};
inline const QColor kFrame{48, 48, 48};
inline const QColor kFrameEdge{70, 70, 70};
inline const QColor kCaptionGrey{164, 164, 164};
inline const QColor kDimGrey{110, 110, 110};
inline const QColor kYellow{255, 210, 0};
inline const QColor kGreen{40, 220, 90};
inline const QColor kBlue{60, 160, 255};
inline const QColor kBand{130, 130, 130, 150};

inline QFont openSans(int pixelSize, QFont::Weight weight = QFont::Normal)
{
    QFont font(QStringLiteral("Open Sans"));
    // Sized in pixels, not points, so captions keep fitting their pixel places whatever the
    // screen's DPI.
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

}
