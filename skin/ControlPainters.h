#pragma once

#include <QColor>
#include <QPixmap>
#include <QRect>
#include <QString>

class QPainter;

// The pictures the panels are built from. A panel only chooses sizes, places and captions;
// how a button, a field frame or the panel's ground looks is decided here, once.
namespace skin {

// The device pixel ratio every picture is painted at: the highest of the screens (2 on a 4K
// monitor at 200 %), so a picture is never enlarged and blurred on its way to the screen; on a
// screen of a lower ratio it is drawn reduced, which keeps it sharp.
qreal artworkPixelRatio();

// A pixmap of the size (in the window's pixels) filled with the colour, transparent unless told
// otherwise, painted at the artwork's pixel ratio: a painter on it draws in the window's
// pixels and fills the finer pixels of the screen.
QPixmap blankPixmap(QSize size, const QColor &fill = Qt::transparent);

// Smooth edges and text for everything painted after.
void smoothPainting(QPainter &painter);

// The ring around the control that has the keyboard focus, inside its rectangle.
void paintFocusRing(QPainter &painter, const QRect &rect);

// A panel's ground: the heading "Input", a rule below the panel's top row, and a dark box
// behind the product label.
QPixmap panelBase(QSize size, const QRect &headingPlace, const QRect &productPlace, int ruleRow);

// The frame around an input field: its caption (shrunk to fit the frame) and unit above the
// field's own place, where a real edit is laid.
QPixmap fieldFrame(QSize size, const QString &caption, const QColor &captionColour,
                   const QString &unit, const QRect &fieldPlace);

// A mode button; the chosen mode's button carries coloured lettering and a mark.
QPixmap modeButton(QSize size, const QString &caption, bool on);

// Reset homes the instrument, Go starts the work; pressed, both sink and turn blue.
QPixmap resetButton(QSize size, bool pressed);
QPixmap goButton(QSize size, bool pressed);
// The look of a pressed Go whose next press stops what it started.
QPixmap stopButton(QSize size);

// A narrow button that opens the list of bands: three lines with their bullets, and "LIST".
QPixmap listButton(QSize size);

}
