/*
 * Draws and measures chat rows from ChatMessageModel's roles. paint first draws the style's item
 * background without text, then lays out an inset area: the stamp right-aligned on the first line,
 * the name to its left, and the wrapped message below. sizeHint repeats that geometry and measures
 * the message wrapped to the view's width, so each row is as tall as its text.
 */
#include "gui/chat/ChatMessageDelegate.h"

#include "gui/chat/ChatMessageModel.h"
#include "gui/toolkit/Theme.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>

namespace {

QFont nameFont(const QFont& base)
{
    QFont font = base;
    font.setBold(true);
    return font;
}

QFont stampFont(const QFont& base)
{
    QFont font = base;
    // A smaller stamp font at 85 percent of the base size; 10 pt becomes 8.5 pt.
    font.setPointSizeF(base.pointSizeF() * 0.85);
    return font;
}

constexpr int TextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

} // namespace

ChatMessageDelegate::ChatMessageDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QString ChatMessageDelegate::StampText(const QString& stamp)
{
    return QStringLiteral("[ %1 ]").arg(stamp);
}

void ChatMessageDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // The text is cleared so the style draws only the background and selection, not the message a
    // second time.
    background.text.clear();
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);

    // Inset 8 pixels left and right, 5 at the top (8 / 2 + 1) and 4 at the bottom.
    const QRect area = option.rect.adjusted(Margin, Margin / 2 + 1, -Margin, -Margin / 2);
    const QString user = index.data(ChatMessageModel::UserRole).toString();
    const QString stamp = StampText(index.data(ChatMessageModel::TimeStampRole).toString());
    const QString text = index.data(Qt::DisplayRole).toString();
    const bool selected = option.state & QStyle::State_Selected;

    painter->save();
    const QFont names = nameFont(option.font);
    const QFontMetrics nameMetrics(names);
    const QFont stamps = stampFont(option.font);
    const QFontMetrics stampMetrics(stamps);

    painter->setFont(stamps);
    painter->setPen(selected ? option.palette.color(QPalette::HighlightedText) : Theme::MutedText());
    const int stampWidth = stampMetrics.horizontalAdvance(stamp);
    // The stamp takes the height of the name line, so both share one vertical centre.
    const QRect stampRect(area.right() - stampWidth, area.top(), stampWidth, nameMetrics.height());
    painter->drawText(stampRect, Qt::AlignRight | Qt::AlignVCenter, stamp);

    painter->setFont(names);
    painter->setPen(index.data(ChatMessageModel::ColorRole).value<QColor>());
    // The name gets what the stamp leaves, less a Margin gap: an area 300 wide with a 60-wide
    // stamp leaves 232. qMax keeps a narrow row from going negative.
    const QRect nameRect(area.left(), area.top(), qMax(0, area.width() - stampWidth - Margin), nameMetrics.height());
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(user, Qt::ElideRight, nameRect.width()));

    painter->setFont(option.font);
    // The list's own palette: the text stays readable on whatever base it has.
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QRect textRect(area.left(), area.top() + nameMetrics.height() + LineGap, area.width(),
                         area.height() - nameMetrics.height() - LineGap);
    painter->drawText(textRect, TextFlags, text);
    painter->restore();
}

QSize ChatMessageDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The rows span the list, whose width decides where the message wraps.
    int width = 400;
    // The width comes from the view's viewport when there is one, else from the option's rect,
    // else a fallback of 400.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        width = view->viewport()->width();
    else if (option.rect.width() > 0)
        width = option.rect.width();
    const QFontMetrics nameMetrics(nameFont(option.font));
    const QFontMetrics textMetrics(option.font);
    // The message wraps at the row width less both margins, but never below 40. The 100000 height
    // lets boundingRect report the full wrapped height.
    const QRect text = textMetrics.boundingRect(QRect(0, 0, qMax(40, width - 2 * Margin), 100000), TextFlags,
                                                index.data(Qt::DisplayRole).toString());
    return QSize(width, Margin + nameMetrics.height() + LineGap + qMax(text.height(), textMetrics.height()) + Margin);
}
