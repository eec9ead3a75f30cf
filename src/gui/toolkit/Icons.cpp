/*
 * Draws the program's icons with QPainter onto transparent square pixmaps, making a fresh pixmap
 * at the requested size on each call. DialogIcon takes its colour from DialogColor and chooses a
 * shape for each message-box kind. SideBarPicture maps a number to one of six pictures, in grey or
 * in the accent colour, and the glyphs use Theme::Text. Most coordinates are fractions of size, so
 * each picture scales. The two bitmap pictures load from Qt resources, which InitResources
 * registers once before their first use.
 */
#include "gui/toolkit/Icons.h"

#include "gui/toolkit/MessageBox.h"
#include "gui/toolkit/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

QPixmap canvas(int size)
{
    QPixmap pixmap(size, size);
    // A new QPixmap's contents are undefined, so it is cleared to transparent before anything is
    // drawn.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A filled disc with a symbol drawn in dark ink on it.
void drawBadge(QPainter& p, int size, const QColor& color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // The 1-px inset keeps the antialiased edge of the disc inside the pixmap.
    p.drawEllipse(QRectF(1, 1, size - 2, size - 2));
}

void drawSymbolText(QPainter& p, int size, const QString& text)
{
    // Starting from the painter's font keeps its family; only boldness and pixel size change. At
    // 40 px the symbol is 24 px high.
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(int(size * 0.6));
    p.setFont(font);
    // The symbol is always drawn in the same dark ink, whatever the badge colour.
    p.setPen(QColor(0x14, 0x14, 0x14));
    p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, text);
}

QPainterPath starPath(const QPointF& centre, qreal outer, qreal inner)
{
    QPainterPath path;
    // The ten points alternate between the outer and inner radius, 36 degrees apart. Point 0 is
    // straight up at -90 degrees, because y grows downward, so points 0, 2, 4, 6 and 8 are the
    // five tips.
    for (int i = 0; i < 10; ++i) {
        const qreal radius = i % 2 == 0 ? outer : inner;
        const qreal angle = qDegreesToRadians(-90.0 + i * 36.0);
        const QPointF point(centre.x() + radius * qCos(angle), centre.y() + radius * qSin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

void drawGear(QPainter& p, qreal s, const QColor& color)
{
    const QPointF c(s / 2, s / 2);
    QPainterPath teeth;
    for (int i = 0; i < 8; ++i) {
        QPainterPath tooth;
        // Each tooth is a rounded rectangle centred on x = 0 and lying above the origin, from
        // -0.46s to -0.26s.
        tooth.addRoundedRect(QRectF(-s * 0.09, -s * 0.46, s * 0.18, s * 0.2), s * 0.03, s * 0.03);
        QTransform t;
        // The rotation applies to the points first and the translation second, so each tooth turns
        // about the gear's centre in 45-degree steps.
        t.translate(c.x(), c.y());
        t.rotate(i * 45.0);
        teeth.addPath(t.map(tooth));
    }
    QPainterPath ring;
    ring.addEllipse(c, s * 0.32, s * 0.32);
    QPainterPath hole;
    hole.addEllipse(c, s * 0.13, s * 0.13);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // The ring's radius, 0.32s, reaches past the teeth's inner ends at 0.26s, so the union becomes
    // one outline. Subtracting the hole and filling the result once avoids drawing the overlaps
    // twice.
    p.drawPath(teeth.united(ring).subtracted(hole));
}

void drawInfo(QPainter& p, qreal s, const QColor& color)
{
    p.setPen(QPen(color, s * 0.09));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(s * 0.1, s * 0.1, s * 0.8, s * 0.8));
    p.setPen(QPen(color, s * 0.1, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(s / 2, s * 0.45), QPointF(s / 2, s * 0.7));
    // With a round-cap pen 0.1s wide, a single point draws the dot of the "i".
    p.drawPoint(QPointF(s / 2, s * 0.31));
}

void drawPower(QPainter& p, qreal s, const QColor& color)
{
    p.setPen(QPen(color, s * 0.1, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const QRectF arc(s * 0.16, s * 0.18, s * 0.68, s * 0.68);
    // The arc starts at 120 degrees and spans 300, leaving a gap from 60 to 120 degrees at the
    // top, where the vertical stroke passes through.
    p.drawArc(arc, 120 * 16, 300 * 16);
    p.drawLine(QPointF(s / 2, s * 0.1), QPointF(s / 2, s * 0.48));
}

void drawUsers(QPainter& p, qreal s, const QColor& color)
{
    p.setPen(Qt::NoPen);
    QColor back = color;
    // The back figure is drawn first at 55% opacity, so the full-colour front figure covers it
    // where they overlap.
    back.setAlphaF(0.55);
    p.setBrush(back);
    p.drawEllipse(QPointF(s * 0.68, s * 0.34), s * 0.13, s * 0.13);
    // A pie from 0 to 180 degrees is the upper half of the ellipse, which forms the shoulders.
    p.drawPie(QRectF(s * 0.45, s * 0.52, s * 0.46, s * 0.5), 0, 180 * 16);
    p.setBrush(color);
    p.drawEllipse(QPointF(s * 0.38, s * 0.32), s * 0.16, s * 0.16);
    p.drawPie(QRectF(s * 0.08, s * 0.54, s * 0.6, s * 0.6), 0, 180 * 16);
}

void drawChat(QPainter& p, qreal s, const QColor& color)
{
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(s * 0.08, s * 0.14, s * 0.84, s * 0.56), s * 0.16, s * 0.16);
    QPainterPath tail;
    tail.moveTo(s * 0.26, s * 0.62);
    tail.lineTo(s * 0.22, s * 0.9);
    tail.lineTo(s * 0.5, s * 0.66);
    tail.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // The bubble and its tail are joined into one outline and filled once; the three dots are then
    // drawn on top in dark ink at 0.3, 0.5 and 0.7 of the width.
    p.drawPath(bubble.united(tail));
    p.setBrush(QColor(0x19, 0x19, 0x19));
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(s * (0.3 + i * 0.2), s * 0.42), s * 0.05, s * 0.05);
}

void drawCreate(QPainter& p, qreal s, const QColor& color)
{
    p.setPen(QPen(color, s * 0.08));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(s * 0.12, s * 0.12, s * 0.76, s * 0.76), s * 0.16, s * 0.16);
    p.setPen(QPen(color, s * 0.1, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(s / 2, s * 0.3), QPointF(s / 2, s * 0.7));
    p.drawLine(QPointF(s * 0.3, s / 2), QPointF(s * 0.7, s / 2));
}

} // namespace

QColor Icons::DialogColor(TDialogKind kind)
{
    // Information uses the theme's accent colour, so it follows the theme; the other kinds have
    // fixed colours.
    switch (kind) {
    case TDialogKind::Information:
        return Theme::Accent();
    case TDialogKind::Error:
        return QColor(0xFF, 0x6B, 0x6B);
    case TDialogKind::Critical:
        return QColor(0xE0, 0x3C, 0x3C);
    case TDialogKind::Question:
        return QColor(0xB4, 0x8C, 0xFF);
    case TDialogKind::Success:
        return QColor(0x5C, 0xD6, 0x7C);
    case TDialogKind::Warning:
        return QColor(0xFF, 0xC1, 0x4D);
    case TDialogKind::Star:
        return QColor(0xFF, 0xD7, 0x3C);
    }
    // Reached only for a value outside the listed kinds; it falls back to the accent colour.
    return Theme::Accent();
}

QPixmap Icons::DialogIcon(TDialogKind kind, int size)
{
    QPixmap pixmap = canvas(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = DialogColor(kind);
    switch (kind) {
    case TDialogKind::Information:
        drawBadge(p, size, color);
        drawSymbolText(p, size, QStringLiteral("i"));
        break;
    case TDialogKind::Error:
        drawBadge(p, size, color);
        // The cross is two diagonals from 0.34 to 0.66 of the size, for example 13.6 px to 26.4 px
        // on a 40-px icon.
        p.setPen(QPen(QColor(0x14, 0x14, 0x14), size * 0.1, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(size * 0.34, size * 0.34), QPointF(size * 0.66, size * 0.66));
        p.drawLine(QPointF(size * 0.66, size * 0.34), QPointF(size * 0.34, size * 0.66));
        break;
    case TDialogKind::Critical: {
        QPolygonF octagon;
        for (int i = 0; i < 8; ++i) {
            // Starting at 22.5 degrees and stepping by 45 puts flat edges at the top, bottom and
            // sides. The radius of 0.48 keeps every vertex inside the pixmap.
            const qreal angle = qDegreesToRadians(22.5 + i * 45.0);
            octagon << QPointF(size / 2.0 + size * 0.48 * qCos(angle), size / 2.0 + size * 0.48 * qSin(angle));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPolygon(octagon);
        drawSymbolText(p, size, QStringLiteral("!"));
        break;
    }
    case TDialogKind::Question:
        drawBadge(p, size, color);
        drawSymbolText(p, size, QStringLiteral("?"));
        break;
    case TDialogKind::Success:
        drawBadge(p, size, color);
        p.setPen(QPen(QColor(0x14, 0x14, 0x14), size * 0.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF(
            {QPointF(size * 0.28, size * 0.52), QPointF(size * 0.44, size * 0.67), QPointF(size * 0.72, size * 0.36)}));
        break;
    case TDialogKind::Warning: {
        QPainterPath triangle;
        triangle.moveTo(size / 2.0, size * 0.06);
        triangle.lineTo(size * 0.96, size * 0.9);
        triangle.lineTo(size * 0.04, size * 0.9);
        triangle.closeSubpath();
        // The triangle is both stroked and filled in the same colour; the round-joined pen softens
        // its three corners.
        p.setPen(QPen(color, size * 0.06, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(color);
        p.drawPath(triangle);
        p.setPen(QColor(0x14, 0x14, 0x14));
        QFont font = p.font();
        font.setBold(true);
        font.setPixelSize(int(size * 0.55));
        p.setFont(font);
        // The text rectangle starts 0.14 of the size down, so the "!" is centred lower, inside the
        // triangle rather than in the whole square.
        p.drawText(QRectF(0, size * 0.14, size, size * 0.8), Qt::AlignCenter, QStringLiteral("!"));
        break;
    }
    case TDialogKind::Star:
        p.setPen(QPen(color, size * 0.04, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(color);
        // A five-pointed star reaches 0.47 above its centre but its lowest tips only about 0.38
        // below it. Lowering the centre to 0.53 spans the star from 0.06 to about 0.91 of the
        // size.
        p.drawPath(starPath(QPointF(size / 2.0, size * 0.53), size * 0.47, size * 0.2));
        break;
    }
    return pixmap;
}

QPixmap Icons::SideBarPicture(int number, int size)
{
    QPixmap pixmap = canvas(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The parity of number picks the colour and number / 2 picks the picture. For example, 5 gives
    // the accent colour and picture 2, the power symbol.
    const QColor color = number % 2 == 0 ? QColor(0xC8, 0xC8, 0xC8) : Theme::Accent();
    const qreal s = size;
    switch (number / 2) {
    case 0:
        drawGear(p, s, color);
        break;
    case 1:
        drawInfo(p, s, color);
        break;
    case 2:
        drawPower(p, s, color);
        break;
    case 3:
        drawUsers(p, s, color);
        break;
    case 4:
        drawChat(p, s, color);
        break;
    case 5:
        drawCreate(p, s, color);
        break;
    // Numbers from 12 upward draw nothing and return a transparent pixmap.
    default:
        break;
    }
    return pixmap;
}

QPixmap Icons::CloseGlyph(int size)
{
    QPixmap pixmap = canvas(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Theme::Text is read on every call, so each new glyph takes the current text colour.
    p.setPen(QPen(Theme::Text(), size * 0.12, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(size * 0.2, size * 0.2), QPointF(size * 0.8, size * 0.8));
    p.drawLine(QPointF(size * 0.8, size * 0.2), QPointF(size * 0.2, size * 0.8));
    return pixmap;
}

QPixmap Icons::RevealGlyph(int size)
{
    QPixmap pixmap = canvas(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Theme::Text(), size * 0.09, Qt::SolidLine, Qt::RoundCap));
    // The outline of an eye: two arcs meeting at the corners, and the pupil.
    QPainterPath eye;
    eye.moveTo(size * 0.08, size * 0.5);
    // Two quadratic curves through control points at 0.08 and 0.92 of the height form the upper
    // and lower lids, which meet at the eye's corners.
    eye.quadTo(size * 0.5, size * 0.08, size * 0.92, size * 0.5);
    eye.quadTo(size * 0.5, size * 0.92, size * 0.08, size * 0.5);
    p.drawPath(eye);
    // The brush is set only after the outline is drawn, so only the pupil is filled; the pen still
    // strokes its edge.
    p.setBrush(Theme::Text());
    p.drawEllipse(QPointF(size * 0.5, size * 0.5), size * 0.13, size * 0.13);
    return pixmap;
}

void Icons::InitResources()
{
    // A function-local static is initialised exactly once, even across threads, so the
    // registration runs only on the first call.
    static const bool registered = [] {
        Q_INIT_RESOURCE(velmora);
        return true;
    }();
    Q_UNUSED(registered);
}

QPixmap Icons::DefaultServerPicture()
{
    InitResources();
    // Resources are registered before loading; without that, the ":/" path finds nothing and
    // QPixmap stays null.
    return QPixmap(QStringLiteral(":/images/default-server.png"));
}

QIcon Icons::AppIcon()
{
    InitResources();
    return QIcon(QStringLiteral(":/images/velmora.png"));
}
