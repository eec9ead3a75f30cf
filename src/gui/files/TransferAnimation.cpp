/*
 * Draws a faint full ring with a highlighted arc on it and turns the arc with a timer that runs
 * only between the show and hide events. Each tick advances the angle and asks for a repaint, and
 * paintEvent draws the arc from that angle.
 */
#include "gui/files/TransferAnimation.h"

#include <QPainter>

namespace {
constexpr int kStepDegrees = 30;
constexpr int kIntervalMs = 80;
constexpr int kArcDegrees = 100;
} // namespace

TransferAnimation::TransferAnimation(QWidget* parent) : QWidget(parent)
{
    setFixedSize(sizeHint());
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // The modulo keeps the angle in 0..330 in steps of 30, so twelve ticks of 80 ms, 960 ms in
        // all, make one turn.
        m_angle = (m_angle + kStepDegrees) % 360;
        update();
    });
}

void TransferAnimation::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int pen = 4;
    // The ring is inset by the pen width so the stroke is not clipped at the widget's edge.
    const QRectF ring = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    QColor track = palette().color(QPalette::Mid);
    track.setAlpha(90);
    painter.setPen(QPen(track, pen));
    painter.drawEllipse(ring);
    painter.setPen(QPen(palette().color(QPalette::Highlight), pen, Qt::SolidLine, Qt::RoundCap));
    // Qt counts angles in sixteenths of a degree, anticlockwise; the arc runs clockwise.
    painter.drawArc(ring, -m_angle * 16, kArcDegrees * 16);
}

void TransferAnimation::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_timer.start();
}

void TransferAnimation::hideEvent(QHideEvent* event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}
