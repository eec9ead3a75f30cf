/*
 * Paints each side-bar row by hand from the model's roles: a rounded background, an accent bar
 * when selected, the icon clipped to rounded corners, the name over the detail line, and a state
 * picture at the right edge for any state but Stopped. sizeHint gives every row the fixed
 * RowHeight whatever the index, which matches the list view's uniform item sizes.
 */
#include "gui/servers/ServerListDelegate.h"

#include "gui/servers/ServerListModel.h"
#include "gui/servers/ServerPictures.h"
#include "gui/toolkit/Theme.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

void ServerListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The clip, pen, brush and font set below would otherwise carry over into the next item the
    // view paints; restore at the end undoes them.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QPalette& palette = option.palette;
    // Insets the row 2 px at top, bottom and right, so neighbouring entries show a gap between
    // their backgrounds.
    const QRect row = option.rect.adjusted(0, 2, -2, -2);

    const bool selected = option.state & QStyle::State_Selected;
    Theme::PaintRowBackground(painter, option, row, 8, 70, 28);
    if (selected) {
        painter->setBrush(palette.color(QPalette::Highlight));
        // The accent bar is 3 px wide and inset 14 px at top and bottom; with RowHeight 58 the row
        // is 54 px high, so the bar is 26 px tall.
        painter->drawRoundedRect(QRect(row.left(), row.top() + 14, 3, row.height() - 28), 1.5, 1.5);
    }

    const int iconSize = ServerListModel::IconSize;
    // Centres the icon vertically in the row, nudged 1 px down.
    const QRect iconRect(row.left() + 8, row.center().y() - iconSize / 2 + 1, iconSize, iconSize);
    const QPixmap icon = index.data(Qt::DecorationRole).value<QPixmap>();
    QPainterPath clip;
    clip.addRoundedRect(iconRect, 6, 6);
    // Clipping to the rounded path rounds the icon's corners; it is switched off right after so
    // the text and the state picture are not cut.
    painter->setClipPath(clip);
    painter->drawPixmap(iconRect, icon);
    painter->setClipping(false);

    const auto state = TServState(index.data(ServerListModel::StateRole).toInt());
    const bool showState = state != TServState::Stopped;
    const int textLeft = iconRect.right() + 11;
    // Reserves room for the state picture only when it is drawn: 16 + 14 = 30 px from the row's
    // right edge, otherwise 8 px.
    const int textRight = row.right() - (showState ? StatePictureSize + 14 : 8);
    const QRect textArea(textLeft, row.top(), textRight - textLeft, row.height());

    QFont nameFont = option.font;
    nameFont.setPointSizeF(nameFont.pointSizeF() + 1);
    nameFont.setWeight(QFont::DemiBold);
    const QFontMetrics nameMetrics(nameFont);
    QFont detailFont = option.font;
    detailFont.setPointSizeF(detailFont.pointSizeF() - 0.5);
    const QFontMetrics detailMetrics(detailFont);
    const int blockHeight = nameMetrics.height() + 2 + detailMetrics.height();
    // Name and detail are centred as one block: block height is the name line, a 2 px gap and the
    // detail line, and top is the centre minus half of that.
    const int top = textArea.center().y() - blockHeight / 2 + 1;

    painter->setPen(palette.color(QPalette::WindowText));
    painter->setFont(nameFont);
    painter->drawText(QRect(textLeft, top, textArea.width(), nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textArea.width()));
    QColor muted = palette.color(QPalette::WindowText);
    // Alpha 150 of 255 dims the detail line against the name.
    muted.setAlpha(150);
    painter->setPen(muted);
    painter->setFont(detailFont);
    painter->drawText(
        QRect(textLeft, top + nameMetrics.height() + 2, textArea.width(), detailMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        detailMetrics.elidedText(index.data(ServerListModel::DetailRole).toString(), Qt::ElideRight, textArea.width()));

    if (showState) {
        // The picture sits 8 px from the right edge, so of the 14 px reserved beside the text, 6
        // px remain as a gap.
        const QRect stateRect(row.right() - StatePictureSize - 8, row.center().y() - StatePictureSize / 2,
                              StatePictureSize, StatePictureSize);
        painter->drawPixmap(stateRect, ServerPictures::StatePicture(state, StatePictureSize));
    }
    painter->restore();
}

QSize ServerListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    Q_UNUSED(index);
    return QSize(option.rect.width(), RowHeight);
}
