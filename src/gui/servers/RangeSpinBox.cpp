/*
 * A spin box that accepts any int by typing, while its arrows, keys and wheel step only inside the
 * range given to SetStepRange, and only while SetArrows has turned arrows on.
 */
#include "gui/servers/RangeSpinBox.h"

#include <climits>

RangeSpinBox::RangeSpinBox(QWidget* parent) : QSpinBox(parent)
{
    // The full int range keeps typing unrestricted; only stepping is held to m_min and m_max.
    setRange(INT_MIN, INT_MAX);
    setAccelerated(true);
}

void RangeSpinBox::SetStepRange(int min, int max)
{
    m_min = min;
    m_max = max;
}

void RangeSpinBox::SetArrows(bool arrows)
{
    m_arrows = arrows;
    setButtonSymbols(arrows ? QAbstractSpinBox::UpDownArrows : QAbstractSpinBox::NoButtons);
}

void RangeSpinBox::stepBy(int steps)
{
    if (!m_arrows || steps == 0)
        return;
    // A typed number outside the range steps back into it.
    const qint64 next = qBound(qint64(m_min), qint64(value()) + steps, qint64(m_max));
    setValue(int(next));
    // Selecting the new value lets the next typed digits replace it.
    selectAll();
}

QAbstractSpinBox::StepEnabled RangeSpinBox::stepEnabled() const
{
    if (!m_arrows || isReadOnly() || !isEnabled())
        return StepNone;
    StepEnabled enabled = StepNone;
    // Each arrow is enabled only while the value can still move in its direction, so both are off
    // at a bound that is reached from both sides.
    if (value() < m_max)
        enabled |= StepUpEnabled;
    if (value() > m_min)
        enabled |= StepDownEnabled;
    return enabled;
}
