#pragma once

#include <QAbstractButton>

// An on/off switch: a sliding knob on a track, followed by its caption for the state it is in.
class ToggleSwitch : public QAbstractButton
{
    Q_OBJECT

public:
    explicit ToggleSwitch(const QString& onText, const QString& offText, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // Both the user's click and setChecked (also with signals blocked) come through here.
    void checkStateSet() override;
    void nextCheckState() override;

private:
    void UpdateText();

    QString m_onText;
    QString m_offText;
    bool m_hovered = false;
};
