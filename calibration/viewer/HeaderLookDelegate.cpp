/*
 * Paints a cell from its display text alone; the selected and focused states in the option are not
 * looked at, so such cells look like the others.
 */
#include "calibration/viewer/HeaderLookDelegate.h"

#include "skin/Palette.h"

#include <QPainter>

void HeaderLookDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->fillRect(option.rect, skin::kSurfaceRaised);
    painter->setPen(skin::kEdge);
    // A one-pixel outline reaches one pixel past the rectangle's width and height, hence the -1.
    painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    painter->setFont(option.font);
    painter->setPen(skin::kTextBright);
    painter->drawText(option.rect, Qt::AlignCenter | Qt::TextSingleLine, index.data().toString());
    painter->restore();
}
