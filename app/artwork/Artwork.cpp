/*
 * Paints the fixed pictures of the title bar, the opacity slider, the tabs and the message bar.
 * Each function makes a new pixmap, lays its ground, draws the shapes and text over it and returns
 * it, keeping nothing between calls. Parts that lie on the title bar have a transparent ground,
 * while the bars and tabs fill theirs with the window's background colour. Places come from the
 * same layout constants the window uses, so picture and widgets stay aligned.
 */
#include "app/artwork/Artwork.h"

#include "app/AppTexts.h"
#include "app/artwork/ProductMark.h"
#include "app/FormMainLayout.h"
#include "skin/ControlPainters.h"
#include "skin/Palette.h"
#include "skin/SkinFont.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace artwork {

using namespace skin;

namespace {

// Draws a circle of 30 pixels in the middle of the button and leaves the painter with a bright,
// round-capped pen, which the callers rely on for their strokes.
void drawRoundButton(QPainter &painter, QSize size)
{
    const QRectF circle(QPointF(size.width() / 2.0 - 15, size.height() / 2.0 - 15), QSizeF(30, 30));
    painter.setPen(QPen(kEdge, 1));
    painter.setBrush(kSurfaceRaised);
    painter.drawEllipse(circle);
    painter.setPen(QPen(kTextBright, 2, Qt::SolidLine, Qt::RoundCap));
}

}

QPixmap titleBase()
{
    const QSize size = formmain::kPanelTitle.size();
    QPixmap pixmap = blankPixmap(size, kBackground);
    QPainter painter(&pixmap);
    smoothPainting(painter);

    QLinearGradient shade(0, 0, 0, size.height());
    shade.setColorAt(0, QColor(36, 36, 36));
    shade.setColorAt(1, kBackground);
    painter.fillRect(pixmap.rect(), shade);
    painter.fillRect(QRectF(0, size.height() - 2, size.width(), 2), spectrum(0, size.width()));

    drawProductMark(painter, QRectF(16, 9, kMarkSide, kMarkSide));

    painter.setPen(kTextBright);
    painter.setFont(font(22, QFont::DemiBold));
    const QString name = QString::fromLatin1(apptext::kProductName);
    painter.drawText(QPointF(66, 31), name);
    // Measured while the name's font is still set, since the version's smaller font would give
    // another width. For a name 120 wide, the version starts at 66 + 120 + 8 = 194, on the same
    // baseline.
    const qreal nameWidth = painter.fontMetrics().horizontalAdvance(name);
    painter.setPen(kAccent);
    painter.setFont(font(13, QFont::DemiBold));
    painter.drawText(QPointF(66 + nameWidth + 8, 31), QStringLiteral("v") + QString::fromLatin1(apptext::kVersion));

    painter.setPen(kTextDim);
    painter.setFont(font(12, QFont::Normal, 0.4));
    painter.drawText(QPointF(67, 48), QStringLiteral("Tunable band-pass filter control"));

    painter.setFont(font(11, QFont::DemiBold, 1.2));
    const QRect slide = formmain::kSlideBase;
    // The box starts 96 pixels left of the slider and is 84 wide, so the right-aligned word ends
    // 12 pixels before it.
    painter.drawText(QRect(slide.left() - 96, slide.top(), 84, slide.height()), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("OPACITY"));
    return pixmap;
}

QPixmap titleMinimiseButton()
{
    const QSize size = formmain::kTitleButtonMinimise.size();
    QPixmap pixmap = blankPixmap(size, Qt::transparent);
    QPainter painter(&pixmap);
    smoothPainting(painter);
    drawRoundButton(painter, size);
    // The stroke runs from 14.5 to 25.5, around x = 20. The circle follows the button's size but
    // these numbers do not, so they match only a button 40 wide; the cross of the close button
    // likewise needs 40 by 40.
    painter.drawLine(QPointF(14.5, 24), QPointF(25.5, 24));
    return pixmap;
}

QPixmap titleCloseButton()
{
    const QSize size = formmain::kTitleButtonClose.size();
    QPixmap pixmap = blankPixmap(size, Qt::transparent);
    QPainter painter(&pixmap);
    smoothPainting(painter);
    drawRoundButton(painter, size);
    painter.drawLine(QPointF(15, 15), QPointF(25, 25));
    painter.drawLine(QPointF(25, 15), QPointF(15, 25));
    return pixmap;
}

QPixmap slideBase()
{
    const QSize size = formmain::kSlideBase.size();
    QPixmap pixmap = blankPixmap(size, Qt::transparent);
    QPainter painter(&pixmap);
    smoothPainting(painter);

    painter.setPen(QPen(kEdge, 1));
    painter.setBrush(kWell);
    // The half pixels put the one-pixel border on pixel centres, which keeps it sharp; 3 pixels
    // stay free above and below.
    painter.drawRoundedRect(QRectF(0.5, 3.5, size.width() - 1, size.height() - 7), 10, 10);

    // The groove runs between the knob's two stops: faint where the window is see-through,
    // amber where it is solid.
    const qreal left = formmain::kSlideKnobLeftMin - formmain::kSlideBase.left() + 14.5;
    // The stops are in the title bar's coordinates, so the slider's left edge is taken off to get
    // a place in this picture. With the slider at 600 and a stop at 700, the groove ends at 100 +
    // 14.5 = 114.5.
    const qreal right = formmain::kSlideKnobLeftMax - formmain::kSlideBase.left() + 14.5;
    QLinearGradient groove(left, 0, right, 0);
    groove.setColorAt(0, QColor(70, 70, 70));
    groove.setColorAt(1, kAccent);
    painter.setPen(QPen(QBrush(groove), 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(left, size.height() / 2.0), QPointF(right, size.height() / 2.0));
    return pixmap;
}

QPixmap slideKnob()
{
    const QSize size = formmain::kSlideKnob.size();
    QPixmap pixmap = blankPixmap(size, Qt::transparent);
    QPainter painter(&pixmap);
    smoothPainting(painter);

    const QRectF circle(2, 2, size.width() - 4, size.height() - 4);
    // The bright centre sits 3 pixels left of and 4 above the middle, which makes the knob look
    // lit from the upper left.
    QRadialGradient face(circle.center() - QPointF(3, 4), circle.width() * 0.7);
    face.setColorAt(0, QColor(246, 246, 246));
    face.setColorAt(1, QColor(168, 168, 168));
    painter.setPen(QPen(QColor(10, 10, 10), 1));
    painter.setBrush(face);
    painter.drawEllipse(circle);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kAccent);
    painter.drawEllipse(circle.center(), 3, 3);
    return pixmap;
}

// The index must be 0 to 2, as it picks the name without a check. All three tabs are drawn at the
// size of the first, so their places must be equally large.
QPixmap tab(int index, bool selected)
{
    static const char *const names[] = {"Set band", "Scan", "Help"};
    const QSize size = formmain::kTab1.size();
    QPixmap pixmap = blankPixmap(size, kBackground);
    QPainter painter(&pixmap);
    smoothPainting(painter);

    const QRectF body(2, 2, size.width() - 4, size.height() - 2);
    if (selected) {
        QPainterPath shape;
        // The shape reaches 8 pixels below the body with corners of radius 8, and the clip cuts
        // that part off: the top corners are round and the bottom edge stays straight.
        shape.addRoundedRect(body.adjusted(0, 0, 0, 8), 8, 8);
        QLinearGradient fill(0, body.top(), 0, body.bottom());
        fill.setColorAt(0, QColor(52, 52, 52));
        fill.setColorAt(1, QColor(38, 38, 38));
        painter.setClipRect(body);
        painter.fillPath(shape, fill);
        painter.setClipping(false);
        painter.fillRect(QRectF(body.left(), size.height() - 3, body.width(), 3), kAccent);
    } else {
        painter.fillRect(QRectF(body.left(), size.height() - 1, body.width(), 1), kEdge);
    }

    painter.setPen(selected ? kTextBright : kTextDim);
    painter.setFont(font(15, selected ? QFont::DemiBold : QFont::Normal, 0.3));
    // Both looks use the same text box, so the caption keeps its height when the tab is selected.
    painter.drawText(body.adjusted(0, 0, 0, -2), Qt::AlignCenter, QString::fromLatin1(names[index]));
    return pixmap;
}

QPixmap messageBase()
{
    const QSize size = formmain::kPanelMessage.size();
    QPixmap pixmap = blankPixmap(size, kBackground);
    QPainter painter(&pixmap);
    smoothPainting(painter);

    painter.fillRect(QRectF(0, 0, size.width(), 1), kEdgeSoft);

    // The well behind the status text, centred on the text's own place.
    const QRect label = formmain::kLabelMessage;
    // Grows with the label: one of 200 by 24 gets a well of 232 by 40.
    const QRectF well = QRectF(label).adjusted(-16, -8, 16, 8);
    painter.setPen(QPen(kEdge, 1));
    painter.setBrush(kWell);
    painter.drawRoundedRect(well.adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);

    painter.setPen(kTextDim);
    painter.setFont(font(10, QFont::DemiBold, 1.5));
    // The box starts 12 pixels after the well and ends 16 before the picture's right edge, which
    // is where the 28 comes from.
    painter.drawText(QRectF(well.right() + 12, well.top(), size.width() - well.right() - 28, well.height()),
                     Qt::AlignCenter, QStringLiteral("STATUS"));
    return pixmap;
}

}
