/*
 * Draws the mark as vector shapes and derives the icon pictures from that one drawing. The window
 * icon collects a picture for each listed side, each picture scales the painter to its side, and
 * the scaled painter draws the same shapes, so each size is drawn afresh rather than resized from
 * another picture.
 */
#include "app/artwork/ProductMark.h"

#include "skin/Palette.h"
#include "skin/SkinFont.h"

#include <QPainterPath>
#include <QPixmap>

namespace artwork {

using namespace skin;

void drawProductMark(QPainter &painter, const QRectF &box)
{
    painter.setPen(QPen(kEdge, 1));
    painter.setBrush(kSurface);
    painter.drawRoundedRect(box, 8, 8);

    const QRectF strip(box.left() + 6, box.bottom() - 11, box.width() - 12, 4);
    painter.setPen(Qt::NoPen);
    painter.setOpacity(0.55);
    painter.setBrush(spectrum(strip.left(), strip.right()));
    painter.drawRoundedRect(strip, 2, 2);
    // Opacity stays with the painter, so without this the peak would be drawn faint as well.
    painter.setOpacity(1.0);

    QPainterPath peak;
    const qreal base = strip.top() - 2;
    const qreal centre = box.left() + box.width() * 0.58;
    peak.moveTo(box.left() + 6, base);
    // Two mirrored curves meet at the tip. For the icon's box, from 0.5 to 37.5, the base lies at
    // 24.5 and the tip at about (21.96, 7.5).
    peak.cubicTo(centre - 6, base, centre - 4, box.top() + 7, centre, box.top() + 7);
    peak.cubicTo(centre + 4, box.top() + 7, centre + 6, base, box.right() - 6, base);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kAccent, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(peak);
}

void paintProductIcon(QPainter &painter, int side)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // kMarkSide is a qreal, so the division keeps its fraction: side 16 scales by about 0.42, not
    // by 0.
    painter.scale(side / kMarkSide, side / kMarkSide);
    // Half a unit in, so the outline's pen stays inside the square.
    drawProductMark(painter, QRectF(0.5, 0.5, kMarkSide - 1, kMarkSide - 1));
}

QImage productIcon(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintProductIcon(painter, side);
    // Painting must end before the image is handed out, while no painter is active on it.
    painter.end();
    return image;
}

QIcon productWindowIcon()
{
    QIcon icon;
    for (const int side : kIconSides)
        icon.addPixmap(QPixmap::fromImage(productIcon(side)));
    return icon;
}

}
