#pragma once

#include "core/app/RefreshThread.h"

#include <QObject>
#include <QTimer>

#include <functional>

class ICommandRunner;
class QWidget;

// The main window's timers and its background refresh thread. All timers are created disabled.
// The refresh thread runs the status poll about every 3 seconds while the main window is shown,
// not minimized and active, and the runner's gate is open. StopTimers closes the gate for all
// timer-driven remote work (TimersStopped), ResumeTimers opens it again.
class AppTimers : public QObject
{
    Q_OBJECT

public:
    AppTimers(QWidget* mainWindow, ICommandRunner* runner, QObject* parent = nullptr);

    QTimer* ConsoleUpdate() { return &m_consoleUpdate; }   // 1000 ms: the console of the open server
    QTimer* OnlineUpdate() { return &m_onlineUpdate; }     // 3000 ms: the online players of the open server
    QTimer* ErrorChecker() { return &m_errorChecker; }     // 2000 ms: the log-back-in question
    QTimer* MessageUpdater() { return &m_messageUpdater; } // 4000 ms (2000 on the chat page): chat poll
    QTimer* ButtonCooldown() { return &m_buttonCooldown; } // 500 ms: the chat's send button
    RefreshThread* Refresh() { return &m_refresh; }

    // The server status poll run by the refresh thread. It queues its command and returns; an
    // exception from it, or a later StatusPollFailed, pauses the thread and shows "Background Error".
    void SetStatusPoll(std::function<void()> poll) { m_statusPoll = std::move(poll); }
    void StatusPollFailed(const QString& message);

    // Connects timer-driven remote work (console refresh, online players, chat poll) to timer
    // through the runner's gate (see GatedTimer).
    void ConnectTimerWork(QTimer* timer, std::function<void()> work, bool stopOnFailure);

    // Starts the refresh thread and enables MessageUpdater.
    void BuildThreads();
    // Disables ConsoleUpdate and OnlineUpdate.
    void StopServerTimers();
    // StopServerTimers, pauses the refresh thread and closes the gate (TimersStopped).
    void StopTimers();
    // Opens the gate, resumes the refresh thread and enables MessageUpdater.
    void ResumeTimers();
    // The chat page polls faster while it shows.
    void PageChanged(int index);

    // Ends the refresh thread: resumes it if paused and waits for it at most timeoutMs.
    bool EndThreads(int timeoutMs);

private:
    bool MayPoll() const;
    void ShowBackgroundError(const QString& message);

    QWidget* m_mainWindow;
    ICommandRunner* m_runner;
    std::function<void()> m_statusPoll;
    QTimer m_consoleUpdate;
    QTimer m_onlineUpdate;
    QTimer m_errorChecker;
    QTimer m_messageUpdater;
    QTimer m_buttonCooldown;
    RefreshThread m_refresh;
};
