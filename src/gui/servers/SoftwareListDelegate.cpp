/*
 * Paints each row of the software library by hand: a themed rounded background, a small folder or
 * jar outline on the left, and two stacked lines of text to its right. paint reads the display
 * name from Qt::DisplayRole and the item's name and folder flag from the delegate's own roles.
 * sizeHint gives every row the same fixed height, whatever its content.
 */
#include "gui/servers/SoftwareListDelegate.h"

#include "gui/toolkit/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// A folder, or a jar drawn as a box with a lid.
void drawKind(QPainter* painter, const QRectF& box, bool folder, const QColor& color)
{
    // Both pictures are stroked outlines, not filled shapes. Their offsets from box are fixed
    // pixel amounts, so they are sized for the 20x20 box that paint passes in.
    painter->setPen(QPen(color, 1.6));
    painter->setBrush(Qt::NoBrush);
    if (folder) {
        QPainterPath path;
        // Folder: the tab runs 3 px below the top across 38% of the width, slopes down to 7 px at
        // 48%, and the body then fills the box to 2 px above its bottom. In a 20-px box the tab
        // ends 7.6 px from the left and the slope ends at 9.6 px.
        path.moveTo(box.left(), box.top() + 3);
        path.lineTo(box.left() + box.width() * 0.38, box.top() + 3);
        path.lineTo(box.left() + box.width() * 0.48, box.top() + 7);
        path.lineTo(box.right(), box.top() + 7);
        path.lineTo(box.right(), box.bottom() - 2);
        path.lineTo(box.left(), box.bottom() - 2);
        path.closeSubpath();
        painter->drawPath(path);
        return;
    }
    // Jar: the body is inset 3 px at each side and starts 6 px down. A 4-px lid strip sits above
    // it, 1 px in from each side of the box, and a line across the body's middle marks a label. In
    // a 20x20 box the body is 14 by 12.
    const QRectF body(box.left() + 3, box.top() + 6, box.width() - 6, box.height() - 8);
    painter->drawRoundedRect(body, 2.5, 2.5);
    painter->drawRoundedRect(QRectF(box.left() + 1, box.top() + 2, box.width() - 2, 4), 1.5, 1.5);
    painter->drawLine(QPointF(body.left() + 3, body.center().y()), QPointF(body.right() - 3, body.center().y()));
}

} // namespace

void SoftwareListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // save and restore bracket the pen, font, brush and render-hint changes, so the view gets its
    // painter back unchanged.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QPalette& palette = option.palette;
    // The 2-px inset on every side leaves a gap between the backgrounds of neighbouring rows.
    const QRect row = option.rect.adjusted(2, 2, -2, -2);
    const bool selected = option.state & QStyle::State_Selected;
    Theme::PaintRowBackground(painter, option, row, 6, 70, 28);

    QColor muted = palette.color(QPalette::WindowText);
    muted.setAlpha(150);
    // The picture box is 20x20, placed 12 px in from the row's left edge and centred vertically.
    const QRectF kind(row.left() + 12, row.center().y() - 10, 20, 20);
    // A selected row draws its picture in the highlight colour. Other rows use window text at
    // alpha 150 of 255, the same muted colour the second text line uses.
    drawKind(painter, kind, index.data(FolderRole).toBool(), selected ? palette.color(QPalette::Highlight) : muted);

    // Text starts 12 px right of the picture and stops 8 px short of the row's right edge. For
    // example, with row.left at 2 the picture spans 14 to 34, so the text starts at 46.
    const int left = int(kind.right()) + 12;
    const int width = row.right() - left - 8;
    QFont nameFont = option.font;
    nameFont.setWeight(QFont::DemiBold);
    const QFontMetrics nameMetrics(nameFont);
    QFont detailFont = option.font;
    detailFont.setPointSizeF(detailFont.pointSizeF() - 0.5);
    const QFontMetrics detailMetrics(detailFont);
    // The two lines and the 1-px gap between them are centred as one block on the row's middle:
    // top is the centre minus half their combined height.
    const int top = row.center().y() - (nameMetrics.height() + 1 + detailMetrics.height()) / 2;

    painter->setPen(palette.color(QPalette::WindowText));
    painter->setFont(nameFont);
    // Long display names are cut at the end.
    painter->drawText(QRect(left, top, width, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, width));
    painter->setPen(muted);
    painter->setFont(detailFont);
    // The item's name is cut in the middle instead, so both its start and its end stay visible.
    painter->drawText(QRect(left, top + nameMetrics.height() + 1, width, detailMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      detailMetrics.elidedText(index.data(NameRole).toString(), Qt::ElideMiddle, width));
    painter->restore();
}

QSize SoftwareListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    Q_UNUSED(index);
    // The width comes from the option, so the row spans the view; the index is never consulted,
    // and the height is always RowHeight.
    return QSize(option.rect.width(), RowHeight);
}
