/*
 * A QListWidget whose painting and button geometry belong to a PlayerRowDelegate built from the
 * button captions. Because the buttons are only painted, hit testing reuses the delegate's
 * ButtonRect. Mouse moves switch to a hand cursor over a button, and left releases are reported
 * through rowReleased with the row, the button from ButtonAt and the modifiers.
 */
#include "gui/servers/PlayerListWidget.h"

#include "gui/servers/HeadCache.h"
#include "gui/servers/PlayerRowDelegate.h"

#include <QMouseEvent>

PlayerListWidget::PlayerListWidget(const QStringList& buttons, QWidget* parent)
    : QListWidget(parent), m_delegate(new PlayerRowDelegate(buttons, this))
{
    setItemDelegate(m_delegate);
    // Without tracking, mouseMoveEvent would run only while a button is held, and the cursor could
    // not change on hover.
    setMouseTracking(true);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
}

void PlayerListWidget::SetHeads(HeadCache* heads)
{
    m_delegate->SetHeads(heads);
    // Repaints the viewport whenever the cache reports a changed head, so rows pick up heads that
    // arrive after the first paint.
    if (heads)
        connect(heads, &HeadCache::headChanged, viewport(), qOverload<>(&QWidget::update));
}

void PlayerListWidget::SetRows(const QList<QPair<QString, QString>>& rows)
{
    clear();
    for (const auto& row : rows) {
        auto* item = new QListWidgetItem(row.first, this);
        // A null second text stores nothing, so the delegate finds no string and paints no second
        // field. An empty but non-null string is still stored.
        if (!row.second.isNull())
            item->setData(PlayerRowDelegate::SecondRole, row.second);
    }
}

QRect PlayerListWidget::ButtonRect(int row, int button) const
{
    // item() gives null for a row out of range, which yields an invalid rect and so an empty
    // QRect.
    const QRect rect = visualItemRect(item(row));
    return rect.isValid() ? m_delegate->ButtonRect(rect, button) : QRect();
}

int PlayerListWidget::ButtonAt(const QPoint& pos) const
{
    const int count = m_delegate->Buttons().size();
    // A one-pixel row spanning the viewport at the point's height. ButtonRect reads only its right
    // edge and vertical centre, so only pos.x decides the button.
    const QRect row(0, pos.y(), viewport()->width(), 1);
    // With one button, everything from its left edge to the row's end counts. In a 400 px
    // viewport, right = 399 - 10 = 389 and left = 389 - 70 + 1 = 320, so any x of 320 or more
    // gives 0.
    if (count == 1)
        return pos.x() >= m_delegate->ButtonRect(row, 0).left() ? 0 : -1;
    // With several buttons, a point must fall inside one of them; the spacing between buttons
    // gives -1.
    for (int i = 0; i < count; ++i) {
        const QRect rect = m_delegate->ButtonRect(row, i);
        if (pos.x() >= rect.left() && pos.x() <= rect.right())
            return i;
    }
    return -1;
}

void PlayerListWidget::mouseMoveEvent(QMouseEvent* event)
{
    QListWidget::mouseMoveEvent(event);
    const QPoint pos = event->position().toPoint();
    if (indexAt(pos).isValid() && ButtonAt(pos) >= 0)
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
}

void PlayerListWidget::mouseReleaseEvent(QMouseEvent* event)
{
    QListWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    const int row = index.isValid() ? index.row() : -1;
    // A release below the last row reports -1 for both the row and the button, without testing the
    // buttons.
    emit rowReleased(row, row < 0 ? -1 : ButtonAt(pos), event->modifiers());
}
