/*
 * Shows one of two captions, each with its own colour and tooltip, and reports a left click. Which
 * state applies is up to the caller, as the label keeps no flag for it.
 */
#include "RemoteMarker.h"

#include "StatusColors.h"

#include <QMouseEvent>

namespace {

constexpr char kServing[] = "Remote";
constexpr char kRefusing[] = "Remote off";
constexpr char kServingHint[] = "Click to take the instrument back from the remote client.";
constexpr char kRefusingHint[] = "Click to allow remote control again.";

}

RemoteMarker::RemoteMarker(QWidget *parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setCursor(Qt::PointingHandCursor);
    hide();
}

void RemoteMarker::showServing()
{
    showText(kServing, statuscolor::kError, kServingHint);
}

void RemoteMarker::showRefusing()
{
    showText(kRefusing, statuscolor::kProgress, kRefusingHint);
}

void RemoteMarker::showText(const char *text, QRgb colour, const char *hint)
{
    setText(QString::fromLatin1(text));
    // Changes one role in a copy of the present palette, so the other colours stay as they are.
    QPalette textColour = palette();
    textColour.setColor(QPalette::WindowText, QColor(colour));
    setPalette(textColour);
    setToolTip(QString::fromLatin1(hint));
    show();
}

void RemoteMarker::mouseReleaseEvent(QMouseEvent *event)
{
    // A release after dragging off the label does not count.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}
