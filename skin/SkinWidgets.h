#pragma once

#include <QColor>
#include <QList>
#include <QRect>

class QLabel;
class QLineEdit;
class QWidget;

// How the panels' labels, fields and picture pairs are dressed, so every panel reads alike.
namespace skin {

// A plain panel filled with the colour.
void fillBackground(QWidget *widget, const QColor &colour);

void setTextColour(QWidget *widget, const QColor &colour);

// A centred caption in the skin's font.
QLabel *makeLabel(QWidget *parent, const char *name, const QRect &place, int pixelSize,
                  const QColor &colour, Qt::Alignment alignment = Qt::AlignCenter);

// A borderless input field with centred white text on its own background; focused, its edge
// lights up in the accent colour so the keyboard's place is seen.
QLineEdit *makeField(QWidget *parent, const char *name, const QRect &place, int pixelSize,
                     const QColor &background, int maxLength);

// Shows a text held elsewhere in the field, whole however long, and then lets the operator type
// up to maxLength characters. The field tells nothing of it: it is no edit of the operator's.
void showFieldText(QLineEdit &field, const QString &text, int maxLength);

// Tab goes from each widget to the next in this order. Each must take the focus by Tab when the
// chain is set: Qt leaves out of the order one that does not.
void setTabChain(const QList<QWidget *> &order);

// A dialog in the window's look: dark ground, light text, the skin's font, buttons like the
// panels' with the focus and the default button in the accent.
void dressDialog(QWidget *dialog);

// Shows one picture of an On/Off pair and hides the other; the keyboard focus goes with it.
void showPair(QWidget *shown, QWidget *hidden);

}
