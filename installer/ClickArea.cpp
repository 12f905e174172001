#include "ClickArea.h"

#include <QMouseEvent>

namespace installer {

ClickArea::ClickArea(const QString &name, const QRect &area, QWidget *parent) : QWidget(parent)
{
    setObjectName(name);
    setGeometry(area);
    setCursor(Qt::PointingHandCursor);
}

void ClickArea::mousePressEvent(QMouseEvent *event)
{
    pressed_ = event->button() == Qt::LeftButton;
}

void ClickArea::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click)
        emit clicked();
}

}
