#pragma once

#include <QStyledItemDelegate>

// Draws one side-bar entry: the icon, the name, the "ID: %S, Version: %S" line and, unless the
// server is stopped, its state picture.
class ServerListDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int RowHeight = 58;
    static constexpr int StatePictureSize = 16;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
