/*
 * Paints the file browser's icons with QPainter instead of loading images. An item icon is a page
 * for files or a folder for everything else, coloured by its image index, with an emblem on top. A
 * tool icon is a line drawing in 32 units, scaled to the pixmap's size. Item icons are painted at
 * twice ItemSize with a scale of 2, so the 32-unit drawing fills a 64-pixel pixmap. Each tool icon
 * carries three pixmaps: text colour for Normal, grey for Disabled and accent for Active.
 * LockPicture paints the lock tool alone in the accent colour at any size.
 */
#include "gui/files/BrowserIcons.h"

#include "core/files/TListItem.h"
#include "gui/toolkit/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// ItemSize is the drawing's size in units (painted at double resolution); ToolSize is the tool
// pixmap's size in pixels.
constexpr int ItemSize = 32;
constexpr int ToolSize = 40;

// A new QPixmap has undefined content, so it is filled transparent and only the painted shapes
// show.
QPixmap canvas(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A folder filling the square of side s (in a 32-unit drawing).
void drawFolder(QPainter& p, const QColor& color)
{
    // The darker tab is painted first; the body starts at y 9 and covers the tab's lower half, so
    // only the top 3 units of the tab stay visible.
    QPainterPath tab;
    tab.addRoundedRect(QRectF(3, 6, 12, 6), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(color.darker(125));
    p.drawPath(tab);
    p.setBrush(color);
    p.drawRoundedRect(QRectF(3, 9, 26, 18), 2.5, 2.5);
}

// The outline cuts the top-right corner from (19,3) to (26,10); the fold is a darker triangle in
// that corner.
void drawPage(QPainter& p, const QColor& color)
{
    QPainterPath page;
    page.moveTo(7, 3);
    page.lineTo(19, 3);
    page.lineTo(26, 10);
    page.lineTo(26, 29);
    page.lineTo(7, 29);
    page.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(page);
    QPainterPath fold;
    fold.moveTo(19, 3);
    fold.lineTo(19, 10);
    fold.lineTo(26, 10);
    fold.closeSubpath();
    p.setBrush(color.darker(140));
    p.drawPath(fold);
}

// A small symbol on a folder: a letter-free glyph per quick location.
void drawEmblem(QPainter& p, int image)
{
    // The emblem is painted after the folder, in a dark ink that shows up on every folder colour;
    // an image index with no case draws nothing and leaves a plain folder.
    const QColor ink(0x14, 0x14, 0x14);
    p.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (image) {
    case TListItem::ServerRootImage: // a server: two stacked units with lights
        p.drawRoundedRect(QRectF(10, 13, 12, 5), 1, 1);
        p.drawRoundedRect(QRectF(10, 19.5, 12, 5), 1, 1);
        p.drawPoint(QPointF(19.5, 15.5));
        p.drawPoint(QPointF(19.5, 22));
        break;
    case TListItem::WorldImage: // a globe
        p.drawEllipse(QRectF(10, 12, 12, 12));
        p.drawLine(QPointF(10, 18), QPointF(22, 18));
        p.drawEllipse(QRectF(13.5, 12, 5, 12));
        break;
    case TListItem::ModsImage: { // a gear-like cog
        p.drawEllipse(QRectF(12.5, 14.5, 7, 7));
        // Four 12-unit lines through the centre (16,18), rotated by 0, 45, 90 and 135 degrees,
        // make eight spokes; save and restore undo each turn.
        for (int i = 0; i < 4; ++i) {
            p.save();
            p.translate(16, 18);
            p.rotate(i * 45);
            p.drawLine(QPointF(0, -6), QPointF(0, 6));
            p.restore();
        }
        break;
    }
    case TListItem::PluginsImage: // a plug
        p.drawRoundedRect(QRectF(11, 16, 10, 6), 1.5, 1.5);
        p.drawLine(QPointF(13.5, 12.5), QPointF(13.5, 16));
        p.drawLine(QPointF(18.5, 12.5), QPointF(18.5, 16));
        p.drawLine(QPointF(16, 22), QPointF(16, 25));
        break;
    case TListItem::DatapacksImage: // a box
        p.drawRect(QRectF(11, 14, 10, 10));
        p.drawLine(QPointF(11, 17), QPointF(21, 17));
        p.drawLine(QPointF(16, 14), QPointF(16, 17));
        break;
    default:
        break;
    }
}

// FileImage has its own colour for the page shape; any index not listed, such as a plain folder,
// takes the default.
QColor itemColor(int image)
{
    switch (image) {
    case TListItem::FileImage:
        return QColor(0xC8, 0xCC, 0xD2);
    case TListItem::ServerRootImage:
        return Theme::Accent();
    case TListItem::WorldImage:
        return QColor(0x6C, 0xC6, 0x6F);
    case TListItem::ModsImage:
        return QColor(0xB3, 0x8D, 0xF0);
    case TListItem::PluginsImage:
        return QColor(0xF0, 0x9A, 0x4A);
    case TListItem::DatapacksImage:
        return QColor(0x4E, 0xC9, 0xB0);
    default:
        return QColor(0xE8, 0xB6, 0x4C);
    }
}

// u is the unit direction and n is the perpendicular to it; each head line goes back 5 along u and
// 4.5 to the side. For example, from (16,25) to (16,7): u=(0,-1), n=(1,0), and the head ends at
// (20.5,12) and (11.5,12).
void arrow(QPainter& p, QPointF from, QPointF to)
{
    p.drawLine(from, to);
    const QPointF d = to - from;
    const qreal length = std::hypot(d.x(), d.y());
    const QPointF u = d / length;
    const QPointF n(-u.y(), u.x());
    p.drawLine(to, to - u * 5 + n * 4.5);
    p.drawLine(to, to - u * 5 - n * 4.5);
}

void drawTool(QPainter& p, BrowserIcons::Tool tool, const QColor& c)
{
    // Outlines only, with no fill; Copy and Lock set a brush of their own for their filled parts.
    QPen pen(c, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (tool) {
    // A bin: lid line, handle, body and two ribs.
    case BrowserIcons::Delete:
        p.drawLine(QPointF(8, 10), QPointF(24, 10));
        p.drawLine(QPointF(13, 10), QPointF(14, 6.5));
        p.drawLine(QPointF(14, 6.5), QPointF(18, 6.5));
        p.drawLine(QPointF(18, 6.5), QPointF(19, 10));
        p.drawRoundedRect(QRectF(10, 10, 12, 16), 2, 2);
        p.drawLine(QPointF(14, 14), QPointF(14, 22));
        p.drawLine(QPointF(18, 14), QPointF(18, 22));
        break;
    case BrowserIcons::Unzip:
        p.drawRoundedRect(QRectF(7, 13, 18, 13), 2, 2);
        p.drawLine(QPointF(7, 17), QPointF(25, 17));
        arrow(p, QPointF(16, 14), QPointF(16, 4));
        break;
    case BrowserIcons::Edit: {
        QPainterPath pencil;
        pencil.moveTo(8, 24);
        pencil.lineTo(9.5, 18.5);
        pencil.lineTo(21, 7);
        pencil.lineTo(25, 11);
        pencil.lineTo(13.5, 22.5);
        pencil.closeSubpath();
        p.drawPath(pencil);
        p.drawLine(QPointF(18.5, 9.5), QPointF(22.5, 13.5));
        break;
    }
    case BrowserIcons::Home: {
        QPainterPath house;
        house.moveTo(6, 15);
        house.lineTo(16, 6);
        house.lineTo(26, 15);
        p.drawPath(house);
        p.drawPolyline(QPolygonF({QPointF(9, 13), QPointF(9, 25), QPointF(23, 25), QPointF(23, 13)}));
        p.drawRect(QRectF(14, 18, 4, 7));
        break;
    }
    case BrowserIcons::Up:
        arrow(p, QPointF(16, 25), QPointF(16, 7));
        p.drawLine(QPointF(16, 25), QPointF(25, 25));
        break;
    case BrowserIcons::Rename:
        p.drawRoundedRect(QRectF(5, 10, 22, 12), 2, 2);
        p.drawLine(QPointF(19, 6), QPointF(19, 26));
        p.drawLine(QPointF(16.5, 6), QPointF(21.5, 6));
        p.drawLine(QPointF(16.5, 26), QPointF(21.5, 26));
        p.drawLine(QPointF(9, 16), QPointF(14, 16));
        break;
    case BrowserIcons::Copy:
        p.drawRoundedRect(QRectF(6, 6, 13, 15), 2, 2);
        // The front sheet is filled with the window colour so it hides the back sheet's lines
        // where they cross.
        p.setBrush(Theme::Window());
        p.drawRoundedRect(QRectF(12, 11, 13, 15), 2, 2);
        break;
    case BrowserIcons::Move:
        p.drawRoundedRect(QRectF(13, 9, 14, 16), 2, 2);
        arrow(p, QPointF(4, 17), QPointF(19, 17));
        break;
    case BrowserIcons::CloudDownload: {
        QPainterPath cloud;
        cloud.moveTo(10, 21);
        // arcTo angles are in degrees counter-clockwise, and a negative sweep turns clockwise; the
        // three arcs form the cloud's top.
        cloud.arcTo(QRectF(4, 13, 10, 8), 270, -180);
        cloud.arcTo(QRectF(9, 7, 13, 12), 160, -150);
        cloud.arcTo(QRectF(19, 12, 9, 9), 90, -180);
        p.drawPath(cloud);
        arrow(p, QPointF(16, 15), QPointF(16, 27));
        break;
    }
    case BrowserIcons::Download:
        arrow(p, QPointF(16, 5), QPointF(16, 20));
        p.drawPolyline(QPolygonF({QPointF(6, 20), QPointF(6, 26), QPointF(26, 26), QPointF(26, 20)}));
        break;
    case BrowserIcons::Upload:
        arrow(p, QPointF(16, 20), QPointF(16, 5));
        p.drawPolyline(QPolygonF({QPointF(6, 20), QPointF(6, 26), QPointF(26, 26), QPointF(26, 20)}));
        break;
    case BrowserIcons::NewFolder:
        p.drawPolyline(QPolygonF({QPointF(18, 25), QPointF(5, 25), QPointF(5, 8), QPointF(12, 8), QPointF(14, 11),
                                  QPointF(26, 11), QPointF(26, 16)}));
        p.drawLine(QPointF(23, 19), QPointF(23, 28));
        p.drawLine(QPointF(18.5, 23.5), QPointF(27.5, 23.5));
        break;
    case BrowserIcons::NewFile:
        p.drawPolyline(QPolygonF(
            {QPointF(17, 27), QPointF(7, 27), QPointF(7, 5), QPointF(17, 5), QPointF(23, 11), QPointF(23, 17)}));
        p.drawLine(QPointF(17, 5), QPointF(17, 11));
        p.drawLine(QPointF(17, 11), QPointF(23, 11));
        p.drawLine(QPointF(23, 20), QPointF(23, 29));
        p.drawLine(QPointF(18.5, 24.5), QPointF(27.5, 24.5));
        break;
    case BrowserIcons::Lock:
        // drawArc takes sixteenths of a degree, so 180*16 is the upper half circle, the shackle.
        p.drawArc(QRectF(10, 5, 12, 14), 0, 180 * 16);
        p.drawLine(QPointF(10, 12), QPointF(10, 15));
        p.drawLine(QPointF(22, 12), QPointF(22, 15));
        p.setBrush(c);
        p.drawRoundedRect(QRectF(7, 15, 18, 13), 2.5, 2.5);
        // The keyhole is painted in the window colour over the filled body.
        p.setPen(QPen(Theme::Window(), 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(16, 20), QPointF(16, 23));
        break;
    }
}

QPixmap toolPixmap(BrowserIcons::Tool tool, const QColor& color, int size)
{
    QPixmap pixmap = canvas(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Scales the 32-unit drawing to the pixmap; for example, ToolSize 40 gives a factor of 1.25.
    p.scale(size / 32.0, size / 32.0);
    drawTool(p, tool, color);
    return pixmap;
}

} // namespace

QIcon BrowserIcons::ItemIcon(int imageIndex)
{
    QPixmap pixmap = canvas(ItemSize * 2);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // With the doubled canvas, a scale of 2 maps the 32-unit drawing onto all 64 pixels.
    p.scale(2, 2);
    const QColor color = itemColor(imageIndex);
    // Only FileImage gets a page; every other index, known or not, gets a folder.
    if (imageIndex == TListItem::FileImage)
        drawPage(p, color);
    else
        drawFolder(p, color);
    drawEmblem(p, imageIndex);
    // Painting is finished before the pixmap goes into the icon.
    p.end();
    return QIcon(pixmap);
}

QIcon BrowserIcons::ToolIcon(Tool tool)
{
    QIcon icon;
    // Qt picks the pixmap by mode: disabled buttons show the grey one, and active ones the accent.
    icon.addPixmap(toolPixmap(tool, Theme::Text(), ToolSize), QIcon::Normal);
    icon.addPixmap(toolPixmap(tool, QColor(0x6A, 0x6A, 0x6A), ToolSize), QIcon::Disabled);
    icon.addPixmap(toolPixmap(tool, Theme::Accent(), ToolSize), QIcon::Active);
    return icon;
}

QPixmap BrowserIcons::LockPicture(int size)
{
    // The same drawing as the Lock tool, painted only in the accent colour.
    return toolPixmap(Lock, Theme::Accent(), size);
}
