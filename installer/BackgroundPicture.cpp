/*
 * Covers the whole fixed window area and leaves each repaint to the shared artwork painter.
 */
#include "installer/BackgroundPicture.h"

#include "installer/InstallerArtwork.h"
#include "installer/InstallerConstants.h"

#include <QPainter>

namespace installer {

BackgroundPicture::BackgroundPicture(const QString &name, QWidget *parent) : QWidget(parent)
{
    setObjectName(name);
    setGeometry(QRect(QPoint(0, 0), kWindowSize));
    // The artwork begins with an opaque fill, so Qt need not erase the area first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void BackgroundPicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintInstallerBackground(painter);
}

}
