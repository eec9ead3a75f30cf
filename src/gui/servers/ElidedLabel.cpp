/*
 * Paints a label's text on one line, cut to the label's width with a trailing ellipsis, and keeps
 * the full text as the tooltip only while it is cut. Both painting and resizing refresh the
 * tooltip. The size hints keep the label from asking for the width of its text.
 */
#include "gui/servers/ElidedLabel.h"

#include <QPainter>
#include <QResizeEvent>

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QSize ElidedLabel::sizeHint() const
{
    return minimumSizeHint();
}

QSize ElidedLabel::minimumSizeHint() const
{
    // The floor is the width of a short sample string in the label's font, so a long value never
    // widens its layout.
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("Wwwww…")), QLabel::minimumSizeHint().height());
}

void ElidedLabel::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    const QRect area = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(area, int(alignment()) | Qt::TextSingleLine, shown);
    UpdateToolTip();
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    UpdateToolTip();
}

void ElidedLabel::UpdateToolTip()
{
    // The text counts as cut when its full advance exceeds the content width, which is the same
    // width paintEvent elides to.
    const bool elided = fontMetrics().horizontalAdvance(text()) > contentsRect().width();
    const QString tip = elided ? text() : QString();
    if (toolTip() != tip)
        setToolTip(tip);
}
