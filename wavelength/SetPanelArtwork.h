#pragma once

#include <QColor>
#include <QPixmap>
#include <QRect>
#include <QString>

// The set panel's pictures. Replacing this unit (with bitmaps, say) changes the look and
// nothing else; the panel only places the pictures and shows one of each pair.
namespace setpanelartwork {

// The panel's background: the heading and a dark box behind the product label.
QPixmap base(QSize size, const QRect &headingPlace, const QRect &productPlace);

// A mode button; the chosen mode's button has coloured lettering.
QPixmap modeButton(QSize size, const QString &caption, bool on);

// The frame around an input field, captioned with what the field holds; the field itself is
// a real edit laid over fieldPlace.
QPixmap fieldFrame(QSize size, const QString &caption, const QColor &captionColour,
                   const QRect &fieldPlace);

QPixmap resetButton(QSize size, bool pressed);
QPixmap goButton(QSize size, bool pressed);

}
