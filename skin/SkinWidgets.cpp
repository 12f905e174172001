#include "skin/SkinWidgets.h"

#include "skin/Palette.h"
#include "skin/SkinFont.h"

#include <QLabel>
#include <QLineEdit>

namespace skin {

void fillBackground(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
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
    field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: white; border: 2px solid %1;"
                                        " border-radius: 4px; }"
                                        "QLineEdit:focus { border-color: %2; }"
                                        "QLineEdit:disabled { color: %3; }")
                             .arg(background.name(), kAccent.name(), kDim.name()));
    return field;
}

void setTabChain(std::initializer_list<QWidget *> order)
{
    QWidget *previous = nullptr;
    for (QWidget *next : order) {
        if (previous)
            QWidget::setTabOrder(previous, next);
        previous = next;
    }
}

void showPair(QWidget *shown, QWidget *hidden)
{
    shown->show();
    if (hidden->hasFocus())
        shown->setFocus(Qt::OtherFocusReason);
    hidden->hide();
}

}
