#pragma once

#include <QTimer>
#include <QWidget>

// The turning arc of the transfer window: it shows that the transfer is alive even while the
// progress bar waits for the next step. It turns only while it is visible.
class TransferAnimation : public QWidget
{
    Q_OBJECT

public:
    explicit TransferAnimation(QWidget* parent = nullptr);

    QSize sizeHint() const override { return QSize(40, 40); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer m_timer;
    int m_angle = 0;
};
