#pragma once

#include <QSpinBox>

// A number box whose arrows (and the arrow keys) step by one within a range, while any whole
// number may be typed. Without arrows it is a plain number field.
class RangeSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    explicit RangeSpinBox(QWidget* parent = nullptr);

    void SetStepRange(int min, int max);
    void SetArrows(bool arrows);
    int StepMin() const { return m_min; }
    int StepMax() const { return m_max; }

    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override;

private:
    int m_min = 0;
    int m_max = 0;
    bool m_arrows = true;
};
