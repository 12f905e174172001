/*
 * Paints the position view's pictures as pixmaps, with all columns counted in window pixels from
 * the picture's own left edge. The two edge boxes share one painter and the two line markers
 * another, so a change there alters both of a pair. A box is painted in the order body, pointer,
 * caption, because the pointer has to cover part of the body's rim.
 */
#include "skin/MarkerPainters.h"

#include "skin/ControlPainters.h"
#include "skin/Palette.h"
#include "skin/SkinFont.h"

#include <QPainter>
#include <QPainterPath>

namespace skin {

namespace {

constexpr int kPointerHalfWidth = 6;
constexpr int kPointerLength = 10;
constexpr qreal kCornerRadius = 6.0;

// The accent line sits on the edge that faces away from the bar.
void paintBody(QPainter &painter, const QRectF &body, const QColor &accent, bool accentOnTop)
{
    painter.setPen(QPen(kFrameEdge, 1.0));
    painter.setBrush(kFieldBackground);
    // The half pixel inset keeps the whole one pixel rim inside the box instead of cutting it at
    // the pixmap's border.
    painter.drawRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
    painter.setPen(QPen(accent, 2.0));
    // The pen is two pixels wide, so a line one pixel in from the edge stays wholly inside.
    const qreal y = accentOnTop ? body.top() + 1.0 : body.bottom() - 1.0;
    painter.drawLine(QPointF(body.left() + kCornerRadius, y), QPointF(body.right() - kCornerRadius, y));
}

void paintPointer(QPainter &painter, int column, qreal baseRow, qreal tipRow, const QColor &colour)
{
    QPainterPath pointer;
    // The half pixel aims at the middle of the column: for column 20 the base runs from 14.5 to
    // 26.5 and the tip is at 20.5.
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
    painter.setFont(font(13, QFont::Bold));
    painter.drawText(place, Qt::AlignCenter, caption);
}

// A box below the bar: the pointer rises from its top edge towards the edge marker.
QPixmap edgeBox(QSize size, int pointerColumn, const QString &caption, const QRect &captionPlace)
{
    QPixmap pixmap = blankPixmap(size);
    QPainter painter(&pixmap);
    smoothPainting(painter);
    const QRectF body(0, kPointerLength, size.width(), size.height() - kPointerLength);
    paintBody(painter, body, kGreen, false);
    // The body starts at row 10 and the pointer's base lies at row 11, which hides the rim between
    // them.
    paintPointer(painter, pointerColumn, kPointerLength + 1.0, 0.0, kGreen);
    paintCaption(painter, captionPlace, caption, kGreen);
    return pixmap;
}

QPixmap lineMarker(QSize size, int lineColumn, const QColor &colour)
{
    QPixmap pixmap = blankPixmap(size);
    QPainter painter(&pixmap);
    // Three columns with the given one in the middle: lineColumn 5 fills 4, 5 and 6.
    painter.fillRect(QRect(lineColumn - 1, 0, 3, size.height()), colour);
    return pixmap;
}

}

QPixmap rangeBar(QSize size, int firstColumn, int lastColumn)
{
    QPixmap pixmap = blankPixmap(size, kBackground);
    QPainter painter(&pixmap);
    smoothPainting(painter);
    // The bar's place is fixed and does not follow the size; with its rim it needs a picture of at
    // least 851 by 105 pixels.
    const QRectF bar(62.5, 66.5, 788.0, 38.0);
    painter.setPen(QPen(kFrameEdge, 1.0));
    painter.setBrush(kFrame);
    painter.drawRoundedRect(bar, 19.0, 19.0);
    painter.setPen(QPen(kDim, 1.0));
    for (const int column : {firstColumn, lastColumn})
        painter.drawLine(QPointF(column + 0.5, 72.0), QPointF(column + 0.5, 99.0));
    return pixmap;
}

QPixmap cwlBox(QSize size, int pointerColumn)
{
    QPixmap pixmap = blankPixmap(size);
    QPainter painter(&pixmap);
    smoothPainting(painter);
    // This pointer reaches 14 rows beyond the body, four more than an edge box's: at height 60 the
    // body ends at 46.
    const int bodyHeight = size.height() - kPointerLength - 4;
    paintBody(painter, QRectF(0, 0, size.width(), bodyHeight), kYellow, true);
    paintPointer(painter, pointerColumn, bodyHeight - 1.0, size.height(), kYellow);
    paintCaption(painter, QRect(4, 3, 44, 22), QStringLiteral("CWL"), kYellow);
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
    return lineMarker(size, lineColumn, kYellow);
}

QPixmap edgeMarker(QSize size, int lineColumn)
{
    return lineMarker(size, lineColumn, kGreen);
}

QPixmap bandFill(QSize size)
{
    return blankPixmap(size, kBand);
}

}
