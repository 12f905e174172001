/*
 * Paints the guide's title, text columns and dividing lines onto a pixmap of the help panel's
 * size. The height of the text is measured while it is drawn: each block of text hands back the y
 * where the next one may start, and the deepest column gives the result. Two callers share this
 * one routine: one keeps the picture, the other paints to a scratch pixmap only to learn how far
 * down the text came. The check therefore follows any change to fonts, gaps or wording by itself.
 */
#include "app/artwork/Artwork.h"

#include "app/artwork/HelpText.h"
#include "app/FormMainLayout.h"
#include "skin/ControlPainters.h"
#include "skin/Palette.h"
#include "skin/SkinFont.h"

#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <span>

namespace artwork {

using namespace skin;

namespace {

constexpr int kMargin = 32;
constexpr int kColumnGap = 24;
constexpr int kTitleBaseline = 36;
constexpr int kColumnTop = 64;
constexpr int kBottomMargin = 12;
constexpr int kHeadingGap = 3;
constexpr int kParagraphGap = 5;
constexpr int kSectionGap = 12;
constexpr int kTextFlags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;

// Draws text from the top of its column at y and answers where the next text may start.
int drawBlock(QPainter &painter, int left, int y, int width, const QString &text)
{
    // The height of 10000 is only room to measure in. The wrapped height comes back in needed, so
    // a long text runs on past the panel's bottom instead of being cut to the panel here.
    const QRect needed = painter.boundingRect(QRect(left, y, width, 10000), kTextFlags, text);
    painter.drawText(QRect(left, y, width, needed.height()), kTextFlags, text);
    return y + needed.height();
}

int drawColumn(QPainter &painter, std::span<const help::Section> sections, int left, int width)
{
    int y = kColumnTop;
    for (const help::Section &section : sections) {
        painter.setFont(font(12, QFont::DemiBold, 0.3));
        painter.setPen(kAccent);
        y = drawBlock(painter, left, y, width, QString::fromUtf8(section.heading)) + kHeadingGap;

        painter.setFont(font(11));
        painter.setPen(kText);
        for (const QString &paragraph : QString::fromUtf8(section.body).split(u'\n'))
            y = drawBlock(painter, left, y, width, paragraph) + kParagraphGap;
        // The last paragraph has already added its gap of 5, so 7 more makes the 12 between
        // sections.
        y += kSectionGap - kParagraphGap;
    }
    // Takes back the gap after the last section, so the answer is the bottom of the text itself.
    return y - kSectionGap;
}

// Paints the whole help screen and answers the bottom of its lowest column of text.
int paintHelp(QPainter &painter, QSize size)
{
    smoothPainting(painter);

    painter.setPen(kTextBright);
    painter.setFont(font(20, QFont::DemiBold));
    painter.drawText(QPointF(kMargin, kTitleBaseline), QString::fromUtf8(help::kTitle));
    painter.fillRect(QRectF(kMargin, kTitleBaseline + 9, 64, 3), kAccent);

    const std::span<const help::Section> columns[] = {help::kColumn1, help::kColumn2, help::kColumn3,
                                                      help::kColumn4};
    const int count = int(std::size(columns));
    // Whole pixels only: a remainder of up to 3 stays at the right. A panel 1000 wide would give
    // (1000 - 64 - 72) / 4 = 216, with columns starting at 32, 272, 512 and 752.
    const int width = (size.width() - 2 * kMargin - (count - 1) * kColumnGap) / count;
    int bottom = 0;
    for (int i = 0; i < count; ++i) {
        const int left = kMargin + i * (width + kColumnGap);
        // The line stands in the middle of the gap, 12 pixels left of its column, so the first
        // column has none.
        if (i > 0)
            painter.fillRect(QRect(left - kColumnGap / 2, kColumnTop, 1, size.height() - kColumnTop - 2 * kBottomMargin),
                             kEdgeSoft);
        bottom = std::max(bottom, drawColumn(painter, columns[i], left, width));
    }
    return bottom;
}

}

QPixmap helpBase()
{
    QPixmap pixmap = blankPixmap(formmain::kHelpPanelSize, kBackground);
    QPainter painter(&pixmap);
    paintHelp(painter, formmain::kHelpPanelSize);
    return pixmap;
}

bool helpTextFits()
{
    // Left unfilled, since its pixels are never looked at.
    QPixmap scratch(formmain::kHelpPanelSize);
    QPainter painter(&scratch);
    return paintHelp(painter, scratch.size()) <= scratch.height() - kBottomMargin;
}

}
