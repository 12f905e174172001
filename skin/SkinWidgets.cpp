/*
 * Gives labels, input fields and dialogs their look, and handles a few shared steps such as tab
 * order and focus. Labels are coloured through the palette, fields and dialog buttons through
 * style sheets filled from the skin's colours. The widgets created here belong to the parent
 * passed in, which deletes them.
 */
#include "skin/SkinWidgets.h"

#include "skin/Palette.h"
#include "skin/SkinFont.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>

namespace skin {

namespace {

constexpr int kDialogPixelSize = 15;

}

void fillBackground(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    // Without this a plain child widget lets its parent's ground show through and the Window
    // colour goes unused.
    widget->setAutoFillBackground(true);
}

void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

QLabel *makeLabel(QWidget *parent, const char *name, const QRect &place, int pixelSize,
                  const QColor &colour, Qt::Alignment alignment)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(place);
    label->setAlignment(alignment);
    label->setFont(font(pixelSize));
    setTextColour(label, colour);
    return label;
}

QLineEdit *makeField(QWidget *parent, const char *name, const QRect &place, int pixelSize,
                     const QColor &background, int maxLength)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setGeometry(place);
    field->setFrame(false);
    field->setAlignment(Qt::AlignCenter);
    field->setMaxLength(maxLength);
    field->setFont(font(pixelSize));
    // Background and border share %1, so the 2-pixel edge is there but unseen until focus
    // recolours it, and the text does not shift when that happens.
    field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: white; border: 2px solid %1;"
                                        " border-radius: 4px; }"
                                        "QLineEdit:focus { border-color: %2; }"
                                        "QLineEdit:disabled { color: %3; }")
                             .arg(background.name(), kAccent.name(), kDim.name()));
    return field;
}

// The length is widened before the text goes in and narrowed after, so neither step cuts it.
void showFieldText(QLineEdit &field, const QString &text, int maxLength)
{
    // Holds the field's signals until the function returns, then restores the earlier state, so a
    // block set by the caller stays in force.
    const QSignalBlocker quiet(&field);
    field.setMaxLength(std::max({field.maxLength(), maxLength, int(text.size())}));
    if (field.text() != text)
        field.setText(text);
    field.setMaxLength(maxLength);
}

void setTabChain(const QList<QWidget *> &order)
{
    QWidget *previous = nullptr;
    for (QWidget *next : order) {
        // Links neighbours from front to back: A, B, C gives A to B, then B to C. An empty list or
        // a single widget changes nothing.
        if (previous)
            QWidget::setTabOrder(previous, next);
        previous = next;
    }
}

void dressDialog(QWidget *dialog)
{
    dialog->setFont(font(kDialogPixelSize));
    QPalette palette = dialog->palette();
    palette.setColor(QPalette::Window, kSurface);
    palette.setColor(QPalette::WindowText, kTextBright);
    palette.setColor(QPalette::Base, kFieldBackground);
    palette.setColor(QPalette::Text, kTextBright);
    palette.setColor(QPalette::Button, kSurfaceRaised);
    palette.setColor(QPalette::ButtonText, kTextBright);
    palette.setColor(QPalette::Highlight, kAccent);
    palette.setColor(QPalette::HighlightedText, kBackground);
    dialog->setPalette(palette);
    // The order of the rules counts: they weigh the same, so the later one wins. A focused button
    // under the press keeps the 2-pixel border of the focus rule but takes its colour from the
    // pressed rule.
    dialog->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                                         " border-radius: 6px; padding: 6px 20px; min-width: 64px; }"
                                         "QPushButton:default { border-color: %4; }"
                                         "QPushButton:focus { border: 2px solid %4; }"
                                         "QPushButton:pressed { background: %5; border-color: %6; }")
                              .arg(kSurfaceRaised.name(), kTextBright.name(), kFrameEdge.name(), kAccent.name(),
                                   kSurfaceSunken.name(), kBlue.name()));
}

void showPair(QWidget *shown, QWidget *hidden)
{
    shown->show();
    // The focus moves before the hiding, because Qt passes the focus of a widget being hidden on
    // to another one, which need not be its partner.
    if (hidden->hasFocus())
        shown->setFocus(Qt::OtherFocusReason);
    hidden->hide();
}

}
