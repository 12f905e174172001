#pragma once

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QRectF>

// The product's mark: the spectrum with one narrow band let through. The title bar shows it,
// and it is the application's icon, so the menu and the task bar show what the window shows.
namespace artwork {

// The side the mark is designed for; drawn larger or smaller, it is scaled from this.
inline constexpr qreal kMarkSide = 38;

void drawProductMark(QPainter &painter, const QRectF &box);

// The mark filling a transparent square of the given side, on any paint device (a picture for
// the icon theme and the window, a vector file for the scalable icon).
void paintProductIcon(QPainter &painter, int side);

QImage productIcon(int side);

// The sides of the pictures a desktop's icon theme holds for an application.
inline constexpr int kIconSides[] = {16, 22, 24, 32, 48, 64, 128, 256};

// The mark at every one of those sides, for the window and the task bar.
QIcon productWindowIcon();

}
