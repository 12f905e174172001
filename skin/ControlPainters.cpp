/*
 * Paints the panels' buttons, field frames and ground into pixmaps. A picture starts as a
 * blankPixmap, whose device pixel ratio lets the drawing code work in window pixels, and gets
 * smoothPainting before its first shape. Reset, Go and Stop share one routine that takes the
 * glyph's painter as a function pointer; the mode and list buttons share only the button body with
 * them. Nothing is kept between calls, so a new size, state or caption needs a new picture.
 * paintFocusRing instead draws on the caller's painter and puts its state back.
 */
#include "skin/ControlPainters.h"

#include "skin/Palette.h"
#include "skin/SkinFont.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

namespace skin {

namespace {

constexpr qreal kCornerRadius = 8.0;
// Vertical centre of the glyph, counted from the button's top and not scaled with its size. The Go
// triangle spans 54 - 16 = 38 to 54 + 16 = 70, clear of the caption's box that starts at 90.
constexpr qreal kGlyphRow = 54.0;
constexpr qreal kCaptionTop = 90.0;
constexpr int kCaptionPixelSize = 15;
constexpr qreal kCaptionSpacing = 1.5;
constexpr int kFieldCaptionPixelSize = 24;
constexpr int kFieldCaptionMargin = 8;
constexpr qreal kFocusRingWidth = 2.0;
constexpr qreal kFocusRingRadius = 8.0;

// Half a pixel in on every side, so a 1-pixel pen centred on the outline stays inside the pixmap.
// A 100 x 120 button gets an outline from 0.5 to 99.5 across and 0.5 to 119.5 down.
QRectF inner(QSize size)
{
    return QRectF(0.5, 0.5, size.width() - 1.0, size.height() - 1.0);
}

// Released buttons stand out with a lighter top edge; pressed ones sink into the panel.
void paintButtonBody(QPainter &painter, QSize size, bool pressed)
{
    painter.setPen(QPen(pressed ? kBlue : kFrameEdge, 1.0));
    painter.setBrush(pressed ? kSurfaceSunken : kSurfaceRaised);
    painter.drawRoundedRect(inner(size), kCornerRadius, kCornerRadius);
    if (pressed)
        return;
    // The highlight lies on the pixel row just inside the border and stops a corner radius short
    // of both ends, so it does not run into the rounded corners.
    painter.setPen(QPen(QColor(255, 255, 255, 28), 1.0));
    painter.drawLine(QPointF(kCornerRadius, 1.5), QPointF(size.width() - kCornerRadius, 1.5));
}

QColor buttonColour(bool pressed)
{
    return pressed ? kBlue : kCaption;
}

// A circular arrow: three quarters of a ring with a head at its open end.
void paintResetGlyph(QPainter &painter, const QPointF &centre, const QColor &colour)
{
    constexpr qreal radius = 14.0;
    painter.setPen(QPen(colour, 3.0, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // drawArc counts in sixteenths of a degree, counter-clockwise from three o'clock: it starts at
    // the top, sweeps 270 degrees through left and bottom, and leaves the upper right quarter
    // open.
    painter.drawArc(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), 90 * 16,
                    270 * 16);
    QPainterPath head;
    // The head sits where the arc starts and points right into the gap, so the arrow reads as
    // clockwise.
    head.moveTo(centre.x() + 1.0, centre.y() - radius - 6.0);
    head.lineTo(centre.x() + 8.0, centre.y() - radius);
    head.lineTo(centre.x() + 1.0, centre.y() - radius + 6.0);
    head.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(head);
}

void paintGoGlyph(QPainter &painter, const QPointF &centre, const QColor &colour)
{
    constexpr qreal radius = 16.0;
    QPainterPath triangle;
    // The flat side lies 16 * 0.7 = 11.2 left of the centre and the tip 16 right of it. A
    // triangle's mass sits near its flat side, so centring its bounding box would make it look
    // shifted to the left.
    triangle.moveTo(centre.x() - radius * 0.7, centre.y() - radius);
    triangle.lineTo(centre.x() + radius, centre.y());
    triangle.lineTo(centre.x() - radius * 0.7, centre.y() + radius);
    triangle.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(triangle);
}

void paintStopGlyph(QPainter &painter, const QPointF &centre, const QColor &colour)
{
    constexpr qreal half = 13.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(centre.x() - half, centre.y() - half, 2 * half, 2 * half), 3.0, 3.0);
}

using GlyphPainter = void (*)(QPainter &, const QPointF &, const QColor &);

QPixmap button(QSize size, bool pressed, GlyphPainter glyph, const char *caption)
{
    QPixmap pixmap = blankPixmap(size);
    QPainter painter(&pixmap);
    smoothPainting(painter);
    paintButtonBody(painter, size, pressed);
    // Glyph and caption move down together when pressed: the glyph's centre from 54 to 55, the
    // caption's box from 90 to 91.
    const qreal sink = pressed ? 1.0 : 0.0;
    const QColor colour = buttonColour(pressed);
    glyph(painter, QPointF(size.width() / 2.0, kGlyphRow + sink), colour);
    // The glyph painters leave the painter without a pen, and text is drawn with the pen: without
    // this line the caption would not appear.
    painter.setPen(colour);
    painter.setFont(font(kCaptionPixelSize, QFont::Bold, kCaptionSpacing));
    painter.drawText(QRectF(0, kCaptionTop + sink, size.width(), 24), Qt::AlignCenter,
                     QString::fromLatin1(caption));
    return pixmap;
}

// The largest caption size up to the usual one that fits the frame's width.
QFont fittedCaptionFont(const QString &caption, int width)
{
    QFont captionFont = font(kFieldCaptionPixelSize, QFont::Bold);
    // Goes down from 24 one pixel at a time and measures anew at each size. It ends at 10 even if
    // the caption is still wider. The loop needs a font sized in pixels, as pixelSize() gives -1
    // for one sized in points.
    while (captionFont.pixelSize() > 10 && QFontMetrics(captionFont).horizontalAdvance(caption) > width)
        captionFont.setPixelSize(captionFont.pixelSize() - 1);
    return captionFont;
}

}

qreal artworkPixelRatio()
{
    return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
}

QPixmap blankPixmap(QSize size, const QColor &fill)
{
    const qreal ratio = artworkPixelRatio();
    // A fractional ratio is rounded to whole device pixels: 101 x 50 at 1.5 is 151.5 x 75 and
    // becomes 152 x 75. The ratio must be set before a painter opens on the pixmap, since the
    // painter takes its scale from it.
    QPixmap pixmap((QSizeF(size) * ratio).toSize());
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(fill);
    return pixmap;
}

void smoothPainting(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
}

void paintFocusRing(QPainter &painter, const QRect &rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kAccent, kFocusRingWidth));
    painter.setBrush(Qt::NoBrush);
    // Half of the pen's width falls on either side of the path, so this inset brings the ring's
    // outer edge onto the rectangle's edge instead of beyond it, where a widget would clip it.
    const qreal inset = kFocusRingWidth / 2.0;
    painter.drawRoundedRect(QRectF(rect).adjusted(inset, inset, -inset, -inset), kFocusRingRadius, kFocusRingRadius);
    painter.restore();
}

QPixmap panelBase(QSize size, const QRect &headingPlace, const QRect &productPlace, int ruleRow)
{
    QPixmap pixmap = blankPixmap(size, kBackground);
    QPainter painter(&pixmap);
    smoothPainting(painter);
    painter.setPen(kCaption);
    painter.setFont(font(20, QFont::DemiBold, 0.3));
    painter.drawText(headingPlace, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Input"));
    // QRect::bottom() is top + height - 1: a heading at 24 with height 28 ends at 51, and the
    // accent bar fills rows 53 to 55.
    painter.fillRect(QRectF(headingPlace.left(), headingPlace.bottom() + 2, 40, 3), kAccent);
    painter.setPen(QPen(kEdge, 1.0));
    painter.setBrush(kFieldBackground);
    painter.drawRoundedRect(QRectF(productPlace).adjusted(-4.5, -2.5, 4.5, 2.5), 6.0, 6.0);
    painter.setPen(QPen(kEdgeSoft, 1.0));
    painter.drawLine(QPointF(headingPlace.left(), ruleRow + 0.5),
                     QPointF(productPlace.right() + 4, ruleRow + 0.5));
    return pixmap;
}

QPixmap fieldFrame(QSize size, const QString &caption, const QColor &captionColour,
                   const QString &unit, const QRect &fieldPlace)
{
    QPixmap pixmap = blankPixmap(size);
    QPainter painter(&pixmap);
    smoothPainting(painter);
    painter.setPen(QPen(kFrameEdge, 1.0));
    painter.setBrush(kFrame);
    painter.drawRoundedRect(inner(size), kCornerRadius, kCornerRadius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kFieldBackground);
    painter.drawRoundedRect(QRectF(fieldPlace).adjusted(-4, -4, 4, 4), 6.0, 6.0);

    // The unit's row is 16 high and starts 26 above the field: a field at 70 puts it on rows 44 to
    // 59. The caption gets the space from 6 down to there, aligned to the bottom so that it stays
    // next to the unit at whatever size it was fitted. The field's top must be above 32, or no
    // height is left for the caption.
    const int unitTop = fieldPlace.top() - 26;
    painter.setPen(captionColour);
    painter.setFont(fittedCaptionFont(caption, size.width() - 2 * kFieldCaptionMargin));
    painter.drawText(QRect(0, 6, size.width(), unitTop - 6), Qt::AlignHCenter | Qt::AlignBottom, caption);
    painter.setPen(kDim);
    painter.setFont(font(12, QFont::DemiBold, 0.5));
    painter.drawText(QRect(0, unitTop, size.width(), 16), Qt::AlignCenter, unit);
    return pixmap;
}

QPixmap modeButton(QSize size, const QString &caption, bool on)
{
    QPixmap pixmap = blankPixmap(size);
    QPainter painter(&pixmap);
    smoothPainting(painter);
    // The body is drawn released in both states; only the mark and the lettering tell the chosen
    // mode.
    paintButtonBody(painter, size, false);
    if (on) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(kYellow);
        painter.drawRoundedRect(QRectF(10, 14, 4, size.height() - 28), 2, 2);
    }
    painter.setPen(on ? kYellow : kDim);
    painter.setFont(font(20, QFont::Bold));
    painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, caption);
    return pixmap;
}

QPixmap resetButton(QSize size, bool pressed)
{
    return button(size, pressed, paintResetGlyph, "RESET");
}

QPixmap goButton(QSize size, bool pressed)
{
    return button(size, pressed, paintGoGlyph, "GO");
}

QPixmap stopButton(QSize size)
{
    return button(size, true, paintStopGlyph, "STOP");
}

QPixmap listButton(QSize size)
{
    QPixmap pixmap = blankPixmap(size);
    QPainter painter(&pixmap);
    smoothPainting(painter);
    paintButtonBody(painter, size, false);
    const qreal left = size.width() / 2.0 - 10.0;
    for (int line = 0; line < 3; ++line) {
        // The rows fall at 44, 54 and 64, so the middle one lines up with the glyphs of the other
        // buttons.
        const qreal y = kGlyphRow - 10.0 + 10.0 * line;
        painter.setPen(Qt::NoPen);
        painter.setBrush(kCaption);
        painter.drawEllipse(QPointF(left, y), 2.0, 2.0);
        painter.setPen(QPen(kCaption, 2.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(left + 6.0, y), QPointF(left + 20.0, y));
    }
    painter.setPen(kCaption);
    painter.setFont(font(11, QFont::Bold, 0.5));
    painter.drawText(QRectF(0, kCaptionTop, size.width(), 20), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("LIST"));
    return pixmap;
}

}
