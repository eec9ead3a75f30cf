#pragma once

#include <QStyledItemDelegate>

// Draws one item of the software library: a jar or folder picture, the display name and, below
// it, the item's name.
class SoftwareListDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int RowHeight = 48;
    // The item's name and whether it is a folder, beside the display name (Qt::DisplayRole).
    static constexpr int NameRole = Qt::UserRole + 1;
    static constexpr int FolderRole = Qt::UserRole + 2;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
