#pragma once

#include <QPoint>
#include <QWidget>

class QLabel;
class QProgressBar;

// The start-up window: borderless, centred, with the program's name, the engine and program
// versions and a progress bar whose text carries the start-up status. It can be dragged by any
// part; closing it ends the program at once.
class SplashWindow : public QWidget
{
    Q_OBJECT

public:
    explicit SplashWindow(QWidget* parent = nullptr);

    // Shows text followed by "..." on the progress bar.
    void SetStatus(const QString& text);
    QString Status() const;

    void CentreOnScreen();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QProgressBar* m_progress = nullptr;
    QPoint m_dragOffset;
};
