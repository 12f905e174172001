#pragma once

#include <QStyledItemDelegate>

// Paints every grid cell like a column header of a list, with its text centred on one line.
class HeaderLookDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
