#pragma once

#include <QStyledItemDelegate>

// Paints every grid cell like the grid's header sections, in the program's skin: a raised
// surface with a thin edge and its text centred on one line.
class HeaderLookDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
