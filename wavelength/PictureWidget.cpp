/*
 * Draws a picture over the whole widget and turns a left press and release into clicked(), with
 * m_pressedInside carrying the press over to the release.
 */
#include "PictureWidget.h"

#include <QMouseEvent>
#include <QPainter>

PictureWidget::PictureWidget(const QPixmap &picture, const QRect &place, QWidget *parent)
    : QWidget(parent)
    , m_picture(picture)
{
    setGeometry(place);
}

void PictureWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), m_picture);
}

void PictureWidget::mousePressEvent(QMouseEvent *event)
{
    m_pressedInside = event->button() == Qt::LeftButton;
}

// A click counts when the button comes up over the picture it went down on.
void PictureWidget::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressedInside && event->button() == Qt::LeftButton
        && rect().contains(event->position().toPoint());
    // Reset on every release and before the signal, so a slot finds no press left over.
    m_pressedInside = false;
    if (click)
        emit clicked();
}
