#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

// The scan panel's pictures, painted once when the panel is built.
namespace scanpanelartwork {

// The panel's background: the section heading and the frame behind the product label.
QPixmap base(QSize size, const QRect &productLabelPlace);

// A field's background with its title; the field itself sits in the lower part.
QPixmap field(QSize size, const QString &title, const QRect &editPlace);

// A picture button with a glyph and a caption; pressed shows a blue caption, released a grey one.
enum class ButtonGlyph { Reset, Go };
QPixmap button(QSize size, ButtonGlyph glyph, const QString &caption, bool pressed);

}
