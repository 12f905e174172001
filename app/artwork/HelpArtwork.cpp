#include "Artwork.h"

#include "SkinStyle.h"
#include "FormMainLayout.h"
#include "HelpText.h"

#include <QPainter>
#include <QStringList>

#include <span>

namespace artwork {

using namespace artwork::style;

namespace {

constexpr int kMargin = 40;
constexpr int kColumnGap = 28;
constexpr int kColumnTop = 72;
constexpr int kHeadingGap = 4;
constexpr int kParagraphGap = 6;
constexpr int kSectionGap = 14;

void drawColumn(QPainter &painter, std::span<const help::Section> sections, const QRect &area)
{
    const int flags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;
    int y = area.top();
    for (const help::Section &section : sections) {
        painter.setFont(font(13, QFont::DemiBold, 0.3));
        painter.setPen(kAccent);
        QRect used;
        painter.drawText(QRect(area.left(), y, area.width(), area.bottom() - y), flags,
                         QString::fromUtf8(section.heading), &used);
        y = used.bottom() + 1 + kHeadingGap;

        painter.setFont(font(12));
        painter.setPen(kText);
        const QStringList paragraphs = QString::fromUtf8(section.body).split(u'\n');
        for (const QString &paragraph : paragraphs) {
            painter.drawText(QRect(area.left(), y, area.width(), area.bottom() - y), flags, paragraph, &used);
            y = used.bottom() + 1 + kParagraphGap;
        }
        y += kSectionGap - kParagraphGap;
    }
}

}

QPixmap helpBase()
{
    const QSize size = formmain::kHelpPanelSize;
    QPixmap pixmap(size);
    pixmap.fill(kBackground);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    painter.setPen(kTextBright);
    painter.setFont(font(20, QFont::DemiBold));
    painter.drawText(QPointF(kMargin, 40), QString::fromUtf8(help::kTitle));
    painter.fillRect(QRectF(kMargin, 52, 64, 3), kAccent);

    const std::span<const help::Section> columns[] = {help::kColumn1, help::kColumn2, help::kColumn3,
                                                      help::kColumn4};
    const int count = int(std::size(columns));
    const int width = (size.width() - 2 * kMargin - (count - 1) * kColumnGap) / count;
    for (int i = 0; i < count; ++i) {
        const int left = kMargin + i * (width + kColumnGap);
        if (i > 0)
            painter.fillRect(QRect(left - kColumnGap / 2, kColumnTop, 1, size.height() - kColumnTop - 24), kEdgeSoft);
        drawColumn(painter, columns[i], QRect(left, kColumnTop, width, size.height() - kColumnTop - 12));
    }
    return pixmap;
}

}
