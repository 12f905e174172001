/*
 * Draws a pixmap unscaled and turns Qt's mouse events into signals with positions in widget
 * coordinates.
 */
#include "PictureBox.h"

#include <QMouseEvent>
#include <QPainter>

PictureBox::PictureBox(const QString &name, const QPixmap &picture, QWidget *parent)
    : QWidget(parent), m_picture(picture)
{
    setObjectName(name);
    // Without an alpha channel the pixmap covers every pixel, so Qt can skip the background.
    setAttribute(Qt::WA_OpaquePaintEvent, !picture.hasAlphaChannel());
    resize(picture.size());
}

void PictureBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
}

void PictureBox::mousePressEvent(QMouseEvent *event)
{
    emit pressed(event->button(), event->position().toPoint());
}

void PictureBox::mouseMoveEvent(QMouseEvent *event)
{
    emit moved(event->position().toPoint());
}

void PictureBox::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint position = event->position().toPoint();
    emit released(position);
    // A double click gives clicked, doubleClicked and clicked again, as Qt sends a second release.
    if (event->button() == Qt::LeftButton && rect().contains(position))
        emit clicked();
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}
