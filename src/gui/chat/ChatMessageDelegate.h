#pragma once

#include <QStyledItemDelegate>

// Draws one chat message: the sender's name in its colour and the time stamp as "[ <stamp> ]" on
// the first line, the message below it, wrapped to the width of the list.
class ChatMessageDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit ChatMessageDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // "[ <stamp> ]"
    static QString StampText(const QString& stamp);

private:
    static constexpr int Margin = 8;
    static constexpr int LineGap = 2;
};
