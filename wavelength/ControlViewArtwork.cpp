/*
 * Paints the parts of a position view: the background with its bar, the boxes that point at the
 * bar, the line markers and the band. Each public function returns a new pixmap of the size asked
 * for and keeps no state; the columns it takes are pixel columns inside that pixmap. Boxes and
 * markers start fully transparent, so they can lie over the background. QPixmap needs a
 * QGuiApplication, so one must exist before any of these is called.
 */
#include "ControlViewArtwork.h"

#include "ArtworkStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace controlviewartwork {

namespace {

constexpr int kPointerHalfWidth = 6;
constexpr int kPointerLength = 10;
constexpr qreal kCornerRadius = 6.0;

QPixmap blank(QSize size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// The accent line sits on the edge that faces away from the bar.
void paintBody(QPainter &painter, const QRectF &body, const QColor &accent, bool accentOnTop)
{
    painter.setPen(QPen(artwork::kFrameEdge, 1.0));
    painter.setBrush(artwork::kFieldBackground);
    // Half a pixel inwards centres the one-pixel pen on pixel middles, so the outline stays sharp
    // and is not cut off at the border.
    painter.drawRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
    painter.setPen(QPen(accent, 2.0));
    // A two-pixel pen centred one pixel inside the edge covers just the outermost two rows: with
    // top 0 the line reaches from 0 to 2.
    const qreal y = accentOnTop ? body.top() + 1.0 : body.bottom() - 1.0;
    painter.drawLine(QPointF(body.left() + kCornerRadius, y), QPointF(body.right() - kCornerRadius, y));
}

void paintPointer(QPainter &painter, int column, qreal baseRow, qreal tipRow, const QColor &colour)
{
    QPainterPath pointer;
    // Adding 0.5 aims at the middle of the column: column 50 gives a base from 44.5 to 56.5 and
    // the tip at 50.5. A tipRow smaller than baseRow points up, a larger one down.
    pointer.moveTo(column + 0.5 - kPointerHalfWidth, baseRow);
    pointer.lineTo(column + 0.5 + kPointerHalfWidth, baseRow);
    pointer.lineTo(column + 0.5, tipRow);
    pointer.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(pointer);
}

void paintCaption(QPainter &painter, const QRect &place, const QString &caption, const QColor &colour)
{
    painter.setPen(colour);
    painter.setFont(artwork::openSans(13, QFont::Bold));
    painter.drawText(place, Qt::AlignCenter, caption);
}

// A box below the bar: the pointer rises from its top edge towards the edge marker.
QPixmap edgeBox(QSize size, int pointerColumn, const QString &caption, const QRect &captionPlace)
{
    QPixmap pixmap = blank(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF body(0, kPointerLength, size.width(), size.height() - kPointerLength);
    paintBody(painter, body, artwork::kGreen, false);
    // The base sits one pixel inside the body, so no seam shows between the two.
    paintPointer(painter, pointerColumn, kPointerLength + 1.0, 0.0, artwork::kGreen);
    paintCaption(painter, captionPlace, caption, artwork::kGreen);
    return pixmap;
}

QPixmap lineMarker(QSize size, int lineColumn, const QColor &colour)
{
    QPixmap pixmap = blank(size);
    QPainter painter(&pixmap);
    // Three columns with the wanted one in the middle: 20 fills 19 to 21.
    painter.fillRect(QRect(lineColumn - 1, 0, 3, size.height()), colour);
    return pixmap;
}

}

QPixmap base(QSize size, int firstColumn, int lastColumn)
{
    QPixmap pixmap(size);
    pixmap.fill(artwork::kBackground);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // These coordinates are fixed and do not follow size. The radius of 19 is half the height of
    // 38, which makes the ends half circles.
    const QRectF bar(62.5, 66.5, 788.0, 38.0);
    painter.setPen(QPen(artwork::kFrameEdge, 1.0));
    painter.setBrush(artwork::kFrame);
    painter.drawRoundedRect(bar, 19.0, 19.0);
    painter.setPen(QPen(artwork::kDimGrey, 1.0));
    for (const int column : {firstColumn, lastColumn})
        painter.drawLine(QPointF(column + 0.5, 72.0), QPointF(column + 0.5, 99.0));
    return pixmap;
}

QPixmap cwlBox(QSize size, int pointerColumn)
{
    QPixmap pixmap = blank(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // A height of 60 leaves 46 for the body, and the pointer runs from row 45 down to 60.
    const int bodyHeight = size.height() - kPointerLength - 4;
    paintBody(painter, QRectF(0, 0, size.width(), bodyHeight), artwork::kYellow, true);
    paintPointer(painter, pointerColumn, bodyHeight - 1.0, size.height(), artwork::kYellow);
    paintCaption(painter, QRect(4, 3, 44, 22), QStringLiteral("CWL"), artwork::kYellow);
    return pixmap;
}

QPixmap swBox(QSize size, int pointerColumn)
{
    return edgeBox(size, pointerColumn, QStringLiteral("SW"), QRect(64, 21, 30, 22));
}

QPixmap lwBox(QSize size, int pointerColumn)
{
    return edgeBox(size, pointerColumn, QStringLiteral("LW"), QRect(6, 21, 30, 22));
}

QPixmap cwlMarker(QSize size, int lineColumn)
{
    return lineMarker(size, lineColumn, artwork::kYellow);
}

QPixmap edgeMarker(QSize size, int lineColumn)
{
    return lineMarker(size, lineColumn, artwork::kGreen);
}

QPixmap band(QSize size)
{
    QPixmap pixmap(size);
    pixmap.fill(artwork::kBand);
    return pixmap;
}

}
