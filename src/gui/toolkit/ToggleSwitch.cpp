/*
 * Paints an on/off switch itself on a checkable button: a rounded track, a knob at the left or
 * right end by state, and the caption for the current state to the right. Both check-state hooks
 * call the base first and then UpdateText, so the caption and the picture follow each state
 * change. Hover only tints the border of an enabled, unchecked switch.
 */
#include "gui/toolkit/ToggleSwitch.h"

#include "gui/toolkit/Theme.h"

#include <QPainter>

namespace {

constexpr int TrackWidth = 36;
constexpr int TrackHeight = 18;
constexpr int Gap = 8;

} // namespace

ToggleSwitch::ToggleSwitch(const QString& onText, const QString& offText, QWidget* parent)
    : QAbstractButton(parent), m_onText(onText), m_offText(offText)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Sets the off caption at the start, since the button begins unchecked.
    UpdateText();
}

void ToggleSwitch::checkStateSet()
{
    QAbstractButton::checkStateSet();
    UpdateText();
}

void ToggleSwitch::nextCheckState()
{
    QAbstractButton::nextCheckState();
    UpdateText();
}

void ToggleSwitch::UpdateText()
{
    setText(isChecked() ? m_onText : m_offText);
    update();
}

QSize ToggleSwitch::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int textWidth = qMax(metrics.horizontalAdvance(m_onText), metrics.horizontalAdvance(m_offText));
    // Sized for the wider caption, so toggling does not change the hint; for example, captions of
    // 20 and 30 px give 36 + 8 + 30 + 2 = 76 px.
    return QSize(TrackWidth + Gap + textWidth + 2, qMax(TrackHeight + 4, metrics.height() + 4));
}

void ToggleSwitch::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ToggleSwitch::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const bool enabled = isEnabled();
    // The track sits at x 1, centred vertically: a widget 22 px high puts its top at 2.
    const QRectF track(1, (height() - TrackHeight) / 2.0, TrackWidth, TrackHeight);

    QColor fill = isChecked() ? Theme::Accent() : pal.color(QPalette::Base);
    QColor border = isChecked() ? Theme::Accent() : pal.color(QPalette::Light).lighter(m_hovered ? 150 : 125);
    QColor knob = isChecked() ? QColor(0x10, 0x10, 0x10) : pal.color(QPalette::WindowText);
    // Disabled colours replace the ones above, whatever the hover state.
    if (!enabled) {
        fill = isChecked() ? Theme::Accent().darker(250) : pal.color(QPalette::Disabled, QPalette::Button);
        border = pal.color(QPalette::Mid);
        knob = pal.color(QPalette::Disabled, QPalette::WindowText);
    }
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(track, TrackHeight / 2.0, TrackHeight / 2.0);

    const qreal diameter = TrackHeight - 8;
    // The knob has a diameter of 10 and is inset 4 px, so x is 5 when off and 37 - 4 - 10 = 23
    // when on.
    const qreal x = isChecked() ? track.right() - 4 - diameter : track.left() + 4;
    p.setPen(Qt::NoPen);
    p.setBrush(knob);
    p.drawEllipse(QRectF(x, track.top() + 4, diameter, diameter));

    if (hasFocus()) {
        p.setPen(QPen(Theme::Accent(), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(track.adjusted(-1, -1, 1, 1), TrackHeight / 2.0 + 1, TrackHeight / 2.0 + 1);
    }

    p.setPen(pal.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    // The text starts Gap pixels after the track's right edge, at 45.
    const QRect textRect(int(track.right()) + Gap, 0, width() - int(track.right()) - Gap, height());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text());
}
