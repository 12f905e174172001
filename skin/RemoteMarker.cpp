/*
 * Shows on a label whether a remote client is served or refused, and turns a click or key press
 * into the clicked signal. Both visible states go through showText, which sets words, colour and
 * tooltip together before showing the label. The widget starts hidden and does not change on a
 * click: the receiver of clicked has to call a show method.
 */
#include "skin/RemoteMarker.h"

#include "skin/ControlPainters.h"
#include "skin/Palette.h"
#include "skin/SkinFont.h"
#include "skin/SkinWidgets.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr char kServing[] = "Remote";
constexpr char kRefusing[] = "Remote off";
constexpr char kServingHint[] = "Click to take the instrument back from the remote client.";
constexpr char kRefusingHint[] = "Click to allow remote control again.";

}

RemoteMarker::RemoteMarker(QWidget *parent, const QRect &place, int pixelSize) : QLabel(parent)
{
    setObjectName(QStringLiteral("Label_Remote"));
    setGeometry(place);
    setFont(skin::font(pixelSize));
    setAlignment(Qt::AlignCenter);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    hide();
}

void RemoteMarker::showServing()
{
    showText(kServing, skin::kAlert, kServingHint);
}

void RemoteMarker::showRefusing()
{
    showText(kRefusing, skin::kNotice, kRefusingHint);
}

void RemoteMarker::showMode(bool serving, bool refusing)
{
    // Serving wins when both flags are set.
    if (serving)
        showServing();
    else if (refusing)
        showRefusing();
    else
        hide();
}

void RemoteMarker::showText(const char *text, const QColor &colour, const char *hint)
{
    setText(QString::fromLatin1(text));
    skin::setTextColour(this, colour);
    setToolTip(QString::fromLatin1(hint));
    show();
}

void RemoteMarker::mouseReleaseEvent(QMouseEvent *event)
{
    // The release must fall inside the label, so dragging off before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

void RemoteMarker::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit clicked();
        // Returning without the base call leaves the event accepted, so the parent does not act on
        // the key too.
        return;
    default:
        QLabel::keyPressEvent(event);
    }
}

void RemoteMarker::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    skin::paintFocusRing(painter, rect());
}
