#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class TCommandRunner;
class WaitWindow;
class QWidget;

// Times the wait window for the command runner: it appears about half a second after a non-silent
// command starts and goes about a second after the command ends, while the main window is disabled.
// It never appears for silent commands, while the transfer window shows, or while the main window
// is hidden.
class WaitWindowController : public QObject
{
    Q_OBJECT

public:
    static constexpr int ShowDelayMs = 500;
    static constexpr int HideDelayMs = 1000;

    WaitWindowController(TCommandRunner* runner, WaitWindow* window, QWidget* mainWindow, QObject* parent = nullptr);

    // Asked when a command starts: true while the transfer window is visible.
    void SetTransferVisible(std::function<bool()> visible) { m_transferVisible = std::move(visible); }

    // Someone else (the forced log-off) wants the main window to stay disabled: hiding the wait
    // window must not enable it again.
    void KeepMainWindowDisabled() { m_disabledMain = false; }

private:
    void OnCommandStarted(bool silent);
    void OnCommandFinished();
    void ShowWindow();
    void HideWindow();

    TCommandRunner* m_runner;
    QPointer<WaitWindow> m_window;
    QPointer<QWidget> m_mainWindow;
    std::function<bool()> m_transferVisible;
    QTimer m_showTimer;
    QTimer m_hideTimer;
    bool m_watching = false;
    bool m_disabledMain = false;
};
