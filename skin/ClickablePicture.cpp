/*
 * Draws a pixmap over the whole widget and turns mouse and key events into signals. A press sets a
 * flag that the release checks and clears, so press, release and click are reported in that order.
 */
#include "skin/ClickablePicture.h"

#include "skin/ControlPainters.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

ClickablePicture::ClickablePicture(const QString &name, const QPixmap &picture, QPoint position,
                                   QWidget *parent)
    : ClickablePicture(name, picture, QRect(position, picture.deviceIndependentSize().toSize()), parent)
{
}

ClickablePicture::ClickablePicture(const QString &name, const QPixmap &picture, const QRect &place,
                                   QWidget *parent)
    : QWidget(parent)
    , m_picture(picture)
{
    setObjectName(name);
    // Without an alpha channel the picture covers every pixel, so Qt can skip the background; with
    // one, the background must show through.
    setAttribute(Qt::WA_OpaquePaintEvent, !picture.hasAlphaChannel());
    setGeometry(place);
}

void ClickablePicture::setFocusable(bool focusable)
{
    setFocusPolicy(focusable ? Qt::TabFocus : Qt::NoFocus);
}

void ClickablePicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), m_picture);
    if (hasFocus())
        skin::paintFocusRing(painter, rect());
}

void ClickablePicture::mousePressEvent(QMouseEvent *event)
{
    // Pressing another button while the left one is held clears the flag, so that left release is
    // no click.
    m_pressedInside = event->button() == Qt::LeftButton;
    emit pressed(event->button(), event->position().toPoint());
}

void ClickablePicture::mouseMoveEvent(QMouseEvent *event)
{
    emit moved(event->position().toPoint());
}

// A click counts when the button comes up over the picture it went down on.
void ClickablePicture::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint position = event->position().toPoint();
    const bool click = m_pressedInside && event->button() == Qt::LeftButton && rect().contains(position);
    m_pressedInside = false;
    emit released(position);
    if (click)
        emit clicked();
}

void ClickablePicture::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt sends the second press here instead of to mousePressEvent, so the flag stays false and a
    // double click emits clicked only once.
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}

void ClickablePicture::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit clicked();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}
