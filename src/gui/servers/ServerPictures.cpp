/*
 * Makes the pictures for the server list and views: a server's PNG icon scaled to a square of the
 * asked size, falling back to the built-in default picture, and for each TServState a name, a
 * colour and a drawn badge. StatePicture takes its colour from StateColor, so the badge and the
 * colour stay in step.
 */
#include "gui/servers/ServerPictures.h"

#include "gui/toolkit/Icons.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

QPixmap scaled(const QImage& image, int size)
{
    // Server icons are pixel art: keep their edges sharp when they grow.
    const Qt::TransformationMode mode = image.width() < size ? Qt::FastTransformation : Qt::SmoothTransformation;
    return QPixmap::fromImage(image.scaled(size, size, Qt::KeepAspectRatio, mode));
}

} // namespace

QPixmap ServerPictures::Icon(const QByteArray& png, int size)
{
    QImage image;
    // Empty bytes, data that does not load as PNG and a null image all give the default picture.
    if (png.isEmpty() || !image.loadFromData(png, "PNG") || image.isNull())
        return DefaultIcon(size);
    return scaled(image, size);
}

QPixmap ServerPictures::DefaultIcon(int size)
{
    return scaled(Icons::DefaultServerPicture().toImage(), size);
}

QString ServerPictures::StateName(TServState state)
{
    switch (state) {
    case TServState::Stopped:
        return QStringLiteral("Server_Stopped");
    case TServState::Started:
        return QStringLiteral("Server_Active");
    case TServState::Stopping:
        return QStringLiteral("Server_Stopping");
    case TServState::Restarting:
        return QStringLiteral("Server_Restarting");
    }
    // Reached only by a value outside the four cases, which gives an empty name.
    return QString();
}

QColor ServerPictures::StateColor(TServState state)
{
    switch (state) {
    case TServState::Stopped:
        return QColor(0x8a, 0x8f, 0x98);
    case TServState::Started:
        return QColor(0x3d, 0xd6, 0x8c);
    case TServState::Stopping:
        return QColor(0xf0, 0xa4, 0x3a);
    case TServState::Restarting:
        return QColor(0x4a, 0xa8, 0xff);
    }
    return QColor();
}

// A dot in the state's colour inside a soft ring; stopping carries a pause bar pair, restarting an
// arrow turning round.
QPixmap ServerPictures::StatePicture(TServState state, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = StateColor(state);
    // The half-pixel inset keeps the antialiased edge of the ellipse inside the pixmap.
    const QRectF box(0.5, 0.5, size - 1.0, size - 1.0);
    QColor ring = color;
    // Alpha 70 makes the outer ring a faint halo of the state's colour.
    ring.setAlpha(70);
    p.setPen(Qt::NoPen);
    p.setBrush(ring);
    p.drawEllipse(box);
    // The core is inset 22 percent of the size on each side; at 16 px the box is 15 px wide, the
    // inset 3.52 px and the core about 7.96 px.
    const qreal inset = size * 0.22;
    const QRectF core = box.adjusted(inset, inset, -inset, -inset);
    p.setBrush(color);
    switch (state) {
    case TServState::Stopped:
    case TServState::Started:
        p.drawEllipse(core);
        break;
    case TServState::Stopping: {
        // Each bar is 30 percent of the core's width, set 0.3 of a bar in from the core's left and
        // right edges, leaving a gap between them.
        const qreal bar = core.width() * 0.3;
        p.drawRoundedRect(QRectF(core.left() + bar * 0.3, core.top(), bar, core.height()), bar / 3, bar / 3);
        p.drawRoundedRect(QRectF(core.right() - bar * 1.3, core.top(), bar, core.height()), bar / 3, bar / 3);
        break;
    }
    case TServState::Restarting: {
        // The pen scales at 12 percent of the size, but never below 1.5; at 16 px it is 1.92.
        QPen pen(color, qMax(1.5, size * 0.12), Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // The arc runs 280 degrees from 60, leaving an 80 degree gap on the upper right where the
        // arrowhead is drawn.
        p.drawArc(core, 60 * 16, 280 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        const QPointF tip(core.center().x() + core.width() * 0.25, core.top() - size * 0.02);
        QPainterPath arrow;
        arrow.moveTo(tip + QPointF(size * 0.14, 0));
        arrow.lineTo(tip + QPointF(-size * 0.06, -size * 0.12));
        arrow.lineTo(tip + QPointF(-size * 0.04, size * 0.13));
        arrow.closeSubpath();
        p.drawPath(arrow);
        break;
    }
    }
    return pixmap;
}
