/*
 * Paints the scan panel's background, field frames and picture buttons into pixmaps. Each public
 * function makes its own pixmap and paints from back to front, so the frame must come before the
 * title, glyph or caption that lies on it. The background is filled opaque, while fields and
 * buttons start out transparent so that the panel shows around their rounded corners. Nothing is
 * kept between calls.
 */
#include "ScanPanelArtwork.h"

#include "ArtworkStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace scanpanelartwork {

namespace {

constexpr qreal kCornerRadius = 8.0;
constexpr int kHeadingPixelSize = 18;
constexpr int kTitlePixelSize = 14;
constexpr int kCaptionPixelSize = 17;
const QRect kHeadingPlace(56, 24, 160, 28);
const QColor kPressedFill(30, 38, 48);

// A new QPixmap holds undefined pixels until it is filled, so the fill must come before any
// painting.
QPixmap blank(QSize size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

void paintFrame(QPainter &painter, const QRectF &place, const QColor &fill, const QColor &edge)
{
    painter.setPen(QPen(edge, 1.0));
    painter.setBrush(fill);
    // A one-pixel line is centred on its path. The half-pixel inset puts it on whole pixels and
    // keeps it inside the place: at a width of 100 it runs from 0.5 to 99.5.
    painter.drawRoundedRect(place.adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
}

// A circular arrow: three quarters of a ring with a head at its open end.
void paintResetGlyph(QPainter &painter, const QPointF &centre, qreal radius, const QColor &colour)
{
    painter.setPen(QPen(colour, 3.0, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    const QRectF ring(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The ring
    // starts at twelve and ends at three, leaving the upper right quarter open for the head.
    painter.drawArc(ring, 90 * 16, 270 * 16);
    QPainterPath head;
    head.moveTo(centre.x() + 1.0, centre.y() - radius - 6.0);
    head.lineTo(centre.x() + 8.0, centre.y() - radius);
    head.lineTo(centre.x() + 1.0, centre.y() - radius + 6.0);
    head.closeSubpath();
    // Without this the three-pixel pen of the ring would also outline the head and thicken it.
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(head);
}

void paintGoGlyph(QPainter &painter, const QPointF &centre, qreal radius, const QColor &colour)
{
    QPainterPath triangle;
    triangle.moveTo(centre.x() - radius * 0.7, centre.y() - radius);
    triangle.lineTo(centre.x() + radius, centre.y());
    triangle.lineTo(centre.x() - radius * 0.7, centre.y() + radius);
    triangle.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(triangle);
}

}

QPixmap base(QSize size, const QRect &productLabelPlace)
{
    QPixmap pixmap(size);
    pixmap.fill(artwork::kBackground);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    painter.setPen(artwork::kCaptionGrey);
    painter.setFont(artwork::openSans(kHeadingPixelSize, QFont::DemiBold));
    painter.drawText(kHeadingPlace, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Input"));
    painter.setPen(QPen(artwork::kFrame, 1.0));
    // QRect::bottom() is top + height - 1, here 51, so the rule lies at 63.5, the middle of a
    // pixel row.
    painter.drawLine(QPointF(kHeadingPlace.left(), kHeadingPlace.bottom() + 12.5),
                     QPointF(size.width() - 53, kHeadingPlace.bottom() + 12.5));

    paintFrame(painter, QRectF(productLabelPlace).adjusted(-4, -3, 4, 3), artwork::kFieldBackground,
               artwork::kFrameEdge);
    return pixmap;
}

QPixmap field(QSize size, const QString &title, const QRect &editPlace)
{
    QPixmap pixmap = blank(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintFrame(painter, QRectF(QPointF(0, 0), QSizeF(size)), artwork::kFrame, artwork::kFrameEdge);

    painter.setPen(artwork::kCaptionGrey);
    painter.setFont(artwork::openSans(kTitlePixelSize, QFont::DemiBold));
    painter.drawText(QRect(0, 10, size.width(), 40), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, title);

    // The field's own background is the edit's; a thin edge lets it stand off the frame.
    painter.setPen(QPen(artwork::kFrameEdge, 1.0));
    painter.setBrush(QColor(34, 34, 34));
    // The line covers the third pixel outside the edit, leaving two pixels of fill between them.
    // The edit's place must be given relative to this pixmap.
    painter.drawRoundedRect(QRectF(editPlace).adjusted(-2.5, -2.5, 2.5, 2.5), 4.0, 4.0);
    return pixmap;
}

QPixmap button(QSize size, ButtonGlyph glyph, const QString &caption, bool pressed)
{
    QPixmap pixmap = blank(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QColor accent = pressed ? artwork::kBlue : artwork::kCaptionGrey;
    paintFrame(painter, QRectF(QPointF(0, 0), QSizeF(size)), pressed ? kPressedFill : artwork::kFrame,
               pressed ? artwork::kBlue : artwork::kFrameEdge);

    // On a button of 120 by 100 the glyph is centred at (60, 40) and the caption box spans 66 to
    // 96, so the two stay apart.
    const QPointF glyphCentre(size.width() / 2.0, size.height() * 0.4);
    if (glyph == ButtonGlyph::Reset)
        paintResetGlyph(painter, glyphCentre, 14.0, accent);
    else
        paintGoGlyph(painter, glyphCentre, 16.0, accent);

    painter.setPen(accent);
    painter.setFont(artwork::openSans(kCaptionPixelSize, QFont::DemiBold));
    painter.drawText(QRect(0, size.height() * 2 / 3, size.width(), 30), Qt::AlignCenter, caption);
    return pixmap;
}

}
