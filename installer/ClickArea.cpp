/*
 * Turns a left press and release into one signal, with a flag carrying the press from one handler
 * to the other.
 */
#include "installer/ClickArea.h"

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
    m_pressed = event->button() == Qt::LeftButton;
}

void ClickArea::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt keeps sending the mouse to the pressed widget, so the release can lie outside.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        emit clicked();
}

}
