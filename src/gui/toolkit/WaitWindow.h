#pragma once

#include <QDateTime>
#include <QDialog>
#include <QTimer>

class QLabel;

// "Contacting Minecraft Server Host": shown while a command takes long, counting the time since the
// command started. It has no system buttons and cannot be closed by the user; WaitWindowController
// shows and hides it.
class WaitWindow : public QDialog
{
    Q_OBJECT

public:
    explicit WaitWindow(QWidget* parent = nullptr);

    void SetRequestStartTime(const QDateTime& start) { m_requestStartTime = start; }
    QDateTime RequestStartTime() const { return m_requestStartTime; }
    QString ElapsedText() const;

    // Centres the window on the given window (the main window).
    void CentreOn(const QWidget* window);

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Timer1Timer();

    QLabel* m_elapsed = nullptr; // Label4
    QTimer m_timer;              // Timer1
    QDateTime m_requestStartTime;
};
