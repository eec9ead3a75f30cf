/*
 * Paints each row in a fixed layout: a background, a rounded head at the left, the bold name, an
 * optional "Expires:" text from SecondRole, and the caption buttons packed against the right end.
 * ButtonRect is the single geometry rule shared with PlayerListWidget's hit testing, so the
 * painted buttons and the clickable areas line up. sizeHint gives every row RowHeight.
 */
#include "gui/servers/PlayerRowDelegate.h"

#include "gui/servers/HeadCache.h"
#include "gui/toolkit/Icons.h"
#include "gui/toolkit/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace {

QColor buttonColour(const QString& caption)
{
    // The colour depends only on the caption text; every caption other than "Kick" gets the red.
    if (caption == QLatin1String("Kick"))
        return QColor(0xf0, 0xa4, 0x3a);
    return QColor(0xe8, 0x5d, 0x5d); // Delete and Ban undo or shut out
}

} // namespace

PlayerRowDelegate::PlayerRowDelegate(const QStringList& buttons, QObject* parent)
    : QStyledItemDelegate(parent), m_buttons(buttons)
{
}

QRect PlayerRowDelegate::ButtonRect(const QRect& row, int button) const
{
    const int count = m_buttons.size();
    // Buttons are placed right to left from the row's right edge minus Margin. With two buttons in
    // a row ending at x = 399, button 1 spans 320 to 389, and button 0 ends at 399 - 10 - 78 = 311
    // and spans 242 to 311.
    const int right = row.right() - Margin - (count - 1 - button) * (ButtonWidth + ButtonSpacing);
    // The +1 makes the inclusive right edge land exactly on right. The button is centred
    // vertically on the row.
    return QRect(right - ButtonWidth + 1, row.center().y() - ButtonHeight / 2 + 1, ButtonWidth, ButtonHeight);
}

void PlayerRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QPalette& palette = option.palette;
    // The background, head and text use this inset rectangle, but the buttons use the full
    // option.rect, matching the hit testing.
    const QRect row = option.rect.adjusted(2, 2, -2, -2);

    const bool selected = option.state & QStyle::State_Selected;
    const bool hovered = option.state & QStyle::State_MouseOver;
    Theme::PaintRowBackground(painter, option, row, 8, 60, 24);

    const QString name = index.data(Qt::DisplayRole).toString();
    const QRect headRect(row.left() + Margin, row.center().y() - HeadSize / 2 + 1, HeadSize, HeadSize);
    // Without a head cache, every row shows the default server picture.
    const QPixmap head = m_heads ? m_heads->GetPlayerHead(name) : Icons::DefaultServerPicture();
    // Heads are pixel art: their edges stay sharp.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, head.width() > HeadSize * 2);
    QPainterPath clip;
    clip.addRoundedRect(headRect, 4, 4);
    // The head is clipped to rounded corners. Clipping is turned off again right after, so the
    // text and buttons are not cut.
    painter->setClipPath(clip);
    painter->drawPixmap(headRect, head);
    painter->setClipping(false);

    // Text stops 12 px before the first button, or before the row's end when there are no buttons.
    const int firstButton = m_buttons.isEmpty() ? row.right() : ButtonRect(option.rect, 0).left();
    const int textLeft = headRect.right() + 12;
    const QVariant second = index.data(SecondRole);
    // The field counts only when the role holds a string, which SetRows stores only for a non-null
    // second text.
    const bool hasSecond = second.userType() == QMetaType::QString;
    const int textRight = firstButton - 12;
    // With a second field, the name gets half the text area but at least 40 px. For a 300 px area
    // the name gets 150 px, and the second text starts 12 px after it.
    const int nameWidth = hasSecond ? qMax(40, (textRight - textLeft) / 2) : textRight - textLeft;

    QFont nameFont = option.font;
    nameFont.setPointSizeF(nameFont.pointSizeF() + 0.5);
    nameFont.setWeight(QFont::DemiBold);
    const QFontMetrics nameMetrics(nameFont);
    painter->setFont(nameFont);
    painter->setPen(palette.color(QPalette::WindowText));
    painter->drawText(QRect(textLeft, row.top(), nameWidth, row.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(name, Qt::ElideRight, nameWidth));

    if (hasSecond) {
        const QFontMetrics metrics(option.font);
        const int left = textLeft + nameWidth + 12;
        // Clamped at zero for the case where the name's 40 px minimum reaches past textRight.
        const int width = qMax(0, textRight - left);
        QColor muted = palette.color(QPalette::WindowText);
        muted.setAlpha(150);
        painter->setFont(option.font);
        painter->setPen(muted);
        painter->drawText(QRect(left, row.top(), width, row.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(QStringLiteral("Expires: ") + second.toString(), Qt::ElideRight, width));
    }

    QFont buttonFont = option.font;
    buttonFont.setWeight(QFont::DemiBold);
    painter->setFont(buttonFont);
    for (int i = 0; i < m_buttons.size(); ++i) {
        const QRect rect = ButtonRect(option.rect, i);
        const QColor colour = buttonColour(m_buttons.at(i));
        QColor fill = colour;
        // Hovered or selected rows get a stronger fill. Hover reaches the delegate because the
        // list tracks the mouse.
        fill.setAlpha(hovered || selected ? 70 : 40);
        painter->setPen(QPen(colour, 1));
        painter->setBrush(fill);
        painter->drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        painter->setPen(colour.lighter(130));
        painter->drawText(rect, Qt::AlignCenter, m_buttons.at(i));
    }
    // Restores the font, pen, brush, clip and render hints changed above, so the next row starts
    // clean.
    painter->restore();
}

QSize PlayerRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    Q_UNUSED(index);
    // The width follows the view and the height is fixed, which fits the list's uniform item
    // sizes.
    return QSize(option.rect.width(), RowHeight);
}
