#pragma once

#include <QPixmap>
#include <QSize>

// The position view's pictures: the range bar, the value boxes and the markers. The pointer
// and line columns are where the caller's placing expects them.
namespace skin {

// The dark bar of the wavelength range, with a tick at the range's first and last column.
QPixmap rangeBar(QSize size, int firstColumn, int lastColumn);

// Value boxes: the CWL box hangs above the bar with its pointer down; the SW and LW boxes lie
// below it with their pointers up.
QPixmap cwlBox(QSize size, int pointerColumn);
QPixmap swBox(QSize size, int pointerColumn);
QPixmap lwBox(QSize size, int pointerColumn);

QPixmap cwlMarker(QSize size, int lineColumn);
QPixmap edgeMarker(QSize size, int lineColumn);
QPixmap bandFill(QSize size);

}
