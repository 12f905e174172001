/*
 * Paints the installer's window picture and its icon in code, without image files. One entry point
 * runs the section painters from back to front inside a single save and restore. They share that
 * painter, so each sets the pen, brush and font it relies on. Positions are pixels for the fixed
 * window size, taken partly from the shared install and exit rectangles. The gradient and curve
 * helpers serve both the window and the icon.
 */
#include "installer/InstallerArtwork.h"

#include "installer/InstallerConstants.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace installer {

namespace {

const QString kFontFamily = QStringLiteral("Open Sans");
const QString kProductName = QStringLiteral("Zevurer-Oviv");
const QString kVersion = QStringLiteral("v1.0");
const QString kInstruction = QStringLiteral("Please follow the steps below for proper installation.");
const QString kInstallLabel = QStringLiteral("Install Zevurer-Oviv S/W");
const QString kInstallNote = QStringLiteral("Sets up the USB serial adapter, then installs the application.");
const QString kExitLabel = QStringLiteral("Exit");

const QColor kBackgroundTop(0x1d, 0x22, 0x28);
const QColor kBackgroundBottom(0x15, 0x18, 0x1c);
const QColor kBand(0x0e, 0x10, 0x13);
const QColor kBar(0x09, 0x0b, 0x0d);
const QColor kAccent(0x4c, 0xc3, 0xd4);
const QColor kText(0xe9, 0xed, 0xf1);
const QColor kMutedText(0x8d, 0x97, 0xa2);
const QColor kFrame(0x46, 0x4f, 0x59);

constexpr int kTopBandHeight = 40;
constexpr int kBottomBandTop = 300;
constexpr int kSpectrumLine = 3;

// Sizes are in pixels to match the pixel layout; point sizes would scale with the screen's font
// resolution and could outgrow the fixed boxes.
QFont artFont(int pixelSize, QFont::Weight weight = QFont::Normal)
{
    QFont font(kFontFamily);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// Violet to red, the range the filter sweeps through, slightly muted to sit on the dark ground.
QLinearGradient spectrum(qreal left, qreal right)
{
    // The ends are x positions in the painter's coordinates, not relative to the shape being
    // filled.
    QLinearGradient gradient(left, 0, right, 0);
    const QColor stops[] = {{0x7a, 0x4f, 0xd0}, {0x3f, 0x6f, 0xe0}, {0x3c, 0xb8, 0xd8}, {0x4f, 0xc8, 0x7a},
                            {0xe2, 0xd2, 0x4a}, {0xea, 0x8c, 0x3a}, {0xd8, 0x44, 0x44}};
    const int last = int(std::size(stops)) - 1;
    // Spaces the stops evenly: last is 6, so index 3, the green, sits at 0.5. The cast keeps the
    // division from truncating.
    for (int i = 0; i <= last; ++i)
        gradient.setColorAt(qreal(i) / last, stops[i]);
    return gradient;
}

// A band-pass transmission curve: flat, one smooth peak, flat again.
QPainterPath passBand(const QRectF &box)
{
    QPainterPath path(QPointF(box.left(), box.bottom()));
    constexpr int kSteps = 120;
    for (int i = 1; i <= kSteps; ++i) {
        const qreal t = qreal(i) / kSteps;
        // The fourth power gives a flatter top and steeper sides than a Gaussian. The value is 1
        // at t = 0.5, about 0.37 at 0.39 and 0.61, and practically 0 at both ends, so the curve
        // meets the baseline where the path started.
        const qreal peak = std::exp(-std::pow((t - 0.5) / 0.11, 4));
        path.lineTo(box.left() + t * box.width(), box.bottom() - peak * box.height());
    }
    return path;
}

void paintGround(QPainter &p, const QRect &all)
{
    QLinearGradient ground(0, 0, 0, all.height());
    ground.setColorAt(0, kBackgroundTop);
    ground.setColorAt(1, kBackgroundBottom);
    p.fillRect(all, ground);
}

void paintTopBand(QPainter &p, const QRect &all)
{
    p.fillRect(QRect(0, 0, all.width(), kTopBandHeight), kBand);
    p.fillRect(QRect(0, kTopBandHeight, all.width(), kSpectrumLine), spectrum(0, all.width()));

    const QRectF curveBox(330, 9, 210, 27);
    QPainterPath underCurve = passBand(curveBox);
    // Closes the outline along the baseline for the faint fill. The stroke further down uses a
    // fresh, open curve, so no closing line appears under the peak.
    underCurve.lineTo(curveBox.bottomRight());
    underCurve.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(spectrum(curveBox.left(), curveBox.right()));
    p.setOpacity(0.12);
    p.drawPath(underCurve);
    p.setOpacity(0.6);
    p.setPen(QPen(QBrush(spectrum(curveBox.left(), curveBox.right())), 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(passBand(curveBox));
    // Opacity stays with the painter, so leaving 0.6 here would fade the later sections.
    p.setOpacity(1);

    p.setPen(kMutedText);
    QFont label = artFont(10, QFont::DemiBold);
    label.setLetterSpacing(QFont::AbsoluteSpacing, 2.2);
    p.setFont(label);
    p.drawText(QRect(24, 0, 300, kTopBandHeight), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("INSTALLER"));
}

void paintTitle(QPainter &p)
{
    const QFont name = artFont(30, QFont::Light);
    const QFont version = artFont(30, QFont::DemiBold);
    constexpr int kBaseline = 100;
    const int left = kInstallArea.left();
    p.setFont(name);
    p.setPen(kText);
    p.drawText(left, kBaseline, kProductName);
    // Measured in the light font the name is drawn in, trailing space included, so the version
    // starts one space after it.
    const int nameWidth = QFontMetrics(name).horizontalAdvance(kProductName + QLatin1Char(' '));
    p.setFont(version);
    p.setPen(kAccent);
    p.drawText(left + nameWidth, kBaseline, kVersion);
}

void paintInstruction(QPainter &p)
{
    // The half-pixel offset centres the 1-pixel outline on whole pixels: the left edge at 68.5
    // fills the column from 68 to 69 instead of blurring over two.
    const QRectF frame(kInstallArea.left() + 0.5, 124.5, kInstallArea.width() - 1, 34);
    p.setPen(QPen(kFrame, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(frame, 4, 4);
    p.setFont(artFont(12));
    p.setPen(kText);
    p.drawText(frame, Qt::AlignCenter, kInstruction);
}

void paintInstallBar(QPainter &p)
{
    const QRectF bar = QRectF(kInstallArea).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(kAccent.darker(160), 1));
    p.setBrush(kBar);
    p.drawRoundedRect(bar, 3, 3);
    // The gradient spans 1680 pixels but the strip covers only x 69 to 73, about 4% along, so it
    // looks like almost one violet tone.
    p.fillRect(QRectF(kInstallArea.left() + 1, kInstallArea.top() + 1, 4, kInstallArea.height() - 2),
               spectrum(0, 4 * kInstallArea.width()));

    p.setFont(artFont(13, QFont::DemiBold));
    p.setPen(kText);
    p.drawText(QRect(kInstallArea).adjusted(18, 0, -40, 0), Qt::AlignVCenter | Qt::AlignLeft, kInstallLabel);

    // QRect's right edge is left + width - 1, here 487, and its centre y is 197, which puts the
    // tip at (471, 197.5).
    const QPointF tip(kInstallArea.right() - 16, kInstallArea.center().y() + 0.5);
    QPainterPath chevron(tip + QPointF(-5, -6));
    chevron.lineTo(tip);
    chevron.lineTo(tip + QPointF(-5, 6));
    p.setPen(QPen(kAccent, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(chevron);

    p.setFont(artFont(11));
    p.setPen(kMutedText);
    p.drawText(QRect(kInstallArea.left(), kInstallArea.bottom() + 8, kInstallArea.width(), 18),
               Qt::AlignLeft | Qt::AlignVCenter, kInstallNote);
}

void paintExit(QPainter &p)
{
    p.setFont(artFont(12, QFont::DemiBold));
    p.setPen(kText);
    p.drawText(kExitArea, Qt::AlignCenter, kExitLabel);
}

void paintBottomBand(QPainter &p, const QRect &all)
{
    const QRect band(0, kBottomBandTop, all.width(), all.height() - kBottomBandTop);
    p.fillRect(band, kBand);
    // Drawn over the band's own first rows, whereas the line at the top lies below its band.
    p.fillRect(QRect(0, kBottomBandTop, all.width(), kSpectrumLine), spectrum(0, all.width()));

    // A wavelength ruler: a tick every 10 px, a longer one every 50 px.
    p.setPen(QPen(kFrame, 1));
    // Ticks run from x = 24 to 534 at the width of 557. Length depends on the distance from the
    // first tick, so 24, 74 and 124 are long.
    for (int x = 24; x < all.width() - 20; x += 10) {
        const int length = (x - 24) % 50 == 0 ? 10 : 5;
        p.drawLine(QPointF(x + 0.5, all.height() - 14), QPointF(x + 0.5, all.height() - 14 - length));
    }
}

}

void paintInstallerBackground(QPainter &painter)
{
    const QRect all(QPoint(0, 0), kWindowSize);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintGround(painter, all);
    paintTopBand(painter, all);
    paintTitle(painter);
    paintInstruction(painter);
    paintInstallBar(painter);
    paintExit(painter);
    paintBottomBand(painter, all);
    painter.restore();
}

QIcon installerIcon()
{
    constexpr int kSide = 64;
    QPixmap pixmap(kSide, kSide);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kBand);
    p.drawRoundedRect(QRectF(2, 2, kSide - 4, kSide - 4), 12, 12);
    p.setPen(QPen(QBrush(spectrum(8, kSide - 8)), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The tile's brush is still set, so the curve is filled too, but in the tile's own colour,
    // which does not show.
    p.drawPath(passBand(QRectF(9, 14, kSide - 18, kSide - 28)));
    // Painting has to end before the pixmap is handed to the icon.
    p.end();
    return QIcon(pixmap);
}

}
