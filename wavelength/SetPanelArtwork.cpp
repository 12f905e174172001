/*
 * Paints the set panel's background, buttons and field frames as pixmaps. Each public function
 * draws a new picture for the size and state it is given and keeps nothing, so a button needs one
 * picture per state. Layers go on from back to front: the body or frame first, then captions and
 * signs over it. Buttons and frames start transparent, which leaves the corners outside their
 * rounded outline see-through.
 */
#include "SetPanelArtwork.h"

#include "ArtworkStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace setpanelartwork {

namespace {

constexpr qreal kCornerRadius = 8.0;
const QColor kPressedFill(28, 28, 28);
const QColor kReleasedFill(42, 42, 42);
const QColor kPressedEdge(90, 90, 90);

QPixmap blank(QSize size)
{
    QPixmap pixmap(size);
    // A new QPixmap holds undefined pixels until it is filled.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QRectF inner(QSize size)
{
    // The outline runs through the middles of the border pixels: a size of 100 by 50 gives 0.5 to
    // 99.5 and 0.5 to 49.5, so a one-pixel pen is drawn whole.
    return QRectF(0.5, 0.5, size.width() - 1.0, size.height() - 1.0);
}

// Released buttons stand out with a lighter top edge; pressed ones sink into the panel.
void paintButtonBody(QPainter &painter, QSize size, bool pressed)
{
    painter.setPen(QPen(pressed ? kPressedEdge : artwork::kFrameEdge, 1.0));
    painter.setBrush(pressed ? kPressedFill : kReleasedFill);
    painter.drawRoundedRect(inner(size), kCornerRadius, kCornerRadius);
    if (pressed)
        return;
    painter.setPen(QPen(QColor(255, 255, 255, 28), 1.0));
    painter.drawLine(QPointF(kCornerRadius, 1.5), QPointF(size.width() - kCornerRadius, 1.5));
}

// Two arrow heads chasing each other round a circle: the instrument goes back home.
void paintHomeArrows(QPainter &painter, const QPointF &centre, qreal radius, const QColor &colour)
{
    painter.setPen(QPen(colour, 3.0, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock. The arcs cover
    // 30 to 160 and 210 to 340 degrees and leave gaps at the left and right for the arrow heads.
    painter.drawArc(circle, 30 * 16, 130 * 16);
    painter.drawArc(circle, 210 * 16, 130 * 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    for (const qreal sign : {1.0, -1.0}) {
        // With sign 1 the head sits on the left and points down, with -1 on the right and points
        // up, both following the arcs anticlockwise.
        const QPointF tip(centre.x() - sign * radius, centre.y() + sign * 1.0);
        QPainterPath head;
        head.moveTo(tip + QPointF(-5.0, -sign * 6.0));
        head.lineTo(tip + QPointF(5.0, -sign * 6.0));
        head.lineTo(tip + QPointF(0.0, sign * 3.0));
        head.closeSubpath();
        painter.drawPath(head);
    }
}

}

QPixmap base(QSize size, const QRect &headingPlace, const QRect &productPlace)
{
    QPixmap pixmap(size);
    pixmap.fill(artwork::kBackground);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(artwork::kCaptionGrey);
    painter.setFont(artwork::openSans(21, QFont::DemiBold));
    painter.drawText(headingPlace, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Input"));
    painter.setPen(Qt::NoPen);
    painter.setBrush(artwork::kFieldBackground);
    painter.drawRoundedRect(QRectF(productPlace).adjusted(-4, -2, 4, 2), 6.0, 6.0);
    painter.setPen(QPen(artwork::kFrame, 1.0));
    // bottom() is the last row inside the rectangle: a heading at row 20 with height 30 ends at
    // 49, and the line lies at 67.5, the middle of a pixel row.
    const qreal rule = headingPlace.bottom() + 18.5;
    painter.drawLine(QPointF(headingPlace.left(), rule), QPointF(size.width() - 54.0, rule));
    return pixmap;
}

QPixmap modeButton(QSize size, const QString &caption, bool on)
{
    QPixmap pixmap = blank(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Both states use the released body; only the bar and the caption colour tell them apart.
    paintButtonBody(painter, size, false);
    if (on) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(artwork::kYellow);
        painter.drawRoundedRect(QRectF(10, 14, 4, size.height() - 28), 2, 2);
    }
    painter.setPen(on ? artwork::kYellow : artwork::kDimGrey);
    painter.setFont(artwork::openSans(20, QFont::Bold));
    painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, caption);
    return pixmap;
}

QPixmap fieldFrame(QSize size, const QString &caption, const QColor &captionColour,
                   const QRect &fieldPlace)
{
    QPixmap pixmap = blank(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(artwork::kFrameEdge, 1.0));
    painter.setBrush(artwork::kFrame);
    painter.drawRoundedRect(inner(size), kCornerRadius, kCornerRadius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(artwork::kFieldBackground);
    painter.drawRoundedRect(QRectF(fieldPlace).adjusted(-4, -4, 4, 4), 5.0, 5.0);
    // Caption and unit share the room above the field: with the field at row 80 the caption takes
    // rows 8 to 63 and the unit 63 to 78. A field top of 24 or less leaves the caption no height.
    const QRect captionPlace(0, 8, size.width(), fieldPlace.top() - 24);
    painter.setPen(captionColour);
    painter.setFont(artwork::openSans(26, QFont::Bold));
    painter.drawText(captionPlace, Qt::AlignCenter, caption);
    painter.setPen(artwork::kDimGrey);
    painter.setFont(artwork::openSans(12));
    painter.drawText(QRect(0, captionPlace.bottom(), size.width(), 16), Qt::AlignCenter,
                     QStringLiteral("nm"));
    return pixmap;
}

QPixmap resetButton(QSize size, bool pressed)
{
    QPixmap pixmap = blank(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paintButtonBody(painter, size, pressed);
    const qreal sink = pressed ? 1.0 : 0.0;
    const QColor colour = pressed ? artwork::kBlue : artwork::kCaptionGrey;
    paintHomeArrows(painter, QPointF(size.width() / 2.0, 52.0 + sink), 15.0, colour);
    painter.setPen(colour);
    painter.setFont(artwork::openSans(14, QFont::Bold));
    // Rows 52 and 88 do not follow the size, so the button must be at least 113 pixels high to
    // hold this caption when pressed.
    painter.drawText(QRectF(0, 88 + sink, size.width(), 24), Qt::AlignCenter, QStringLiteral("RESET"));
    return pixmap;
}

QPixmap goButton(QSize size, bool pressed)
{
    QPixmap pixmap = blank(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paintButtonBody(painter, size, pressed);
    const qreal sink = pressed ? 1.0 : 0.0;
    painter.setPen(pressed ? artwork::kBlue : artwork::kCaptionGrey);
    painter.setFont(artwork::openSans(46, QFont::Bold));
    // Moving the whole rectangle keeps the caption centred across and lowers it by one pixel when
    // pressed.
    painter.drawText(QRectF(0, sink, size.width(), size.height()), Qt::AlignCenter, QStringLiteral("GO"));
    return pixmap;
}

}
