#pragma once

#include <QPointer>
#include <QStringList>
#include <QStyledItemDelegate>

class HeadCache;

// Paints one player row: the head, the name, the second field when the list has one ("Expires:
// forever"), and the row's buttons at its right end ("Delete", or "Ban" and "Kick").
class PlayerRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int RowHeight = 44;
    static constexpr int HeadSize = 32;
    static constexpr int ButtonWidth = 70;
    static constexpr int ButtonHeight = 26;
    static constexpr int ButtonSpacing = 8;
    static constexpr int Margin = 10;
    // The item data role of the second field's text; no second field when it holds no string.
    static constexpr int SecondRole = Qt::UserRole + 1;

    PlayerRowDelegate(const QStringList& buttons, QObject* parent = nullptr);

    void SetHeads(HeadCache* heads) { m_heads = heads; }
    const QStringList& Buttons() const { return m_buttons; }
    // The rectangle of a row's button.
    QRect ButtonRect(const QRect& row, int button) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QStringList m_buttons;
    QPointer<HeadCache> m_heads;
};
