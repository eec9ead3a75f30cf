/*
 * Sets up the main window's five named, stopped timers and a refresh thread that runs the server
 * status poll. The thread's gate is MayPoll, so a poll happens only while the window is shown, not
 * minimized, active, not closing, and while the runner's gate is open. StopTimers and ResumeTimers
 * close and reopen that gate under TimersStopped and pause or resume the thread. A poll failure
 * goes through StatusPollFailed to the thread, whose stepFailed signal raises the "Background
 * Error" dialog.
 */
#include "gui/app/AppTimers.h"

#include "core/transport/GatedTimer.h"
#include "core/transport/ICommandRunner.h"
#include "core/transport/RemoteWorkGate.h"
#include "gui/app/MainWindow.h"
#include "gui/toolkit/MessageBox.h"

AppTimers::AppTimers(QWidget* mainWindow, ICommandRunner* runner, QObject* parent)
    : QObject(parent), m_mainWindow(mainWindow), m_runner(runner)
{
    struct Entry
    {
        QTimer* timer;
        const char* name;
        int interval;
    };
    const Entry timers[] = {
        {&m_consoleUpdate, "ConsoleUpdate", 1000},  {&m_onlineUpdate, "OnlineUpdate", 3000},
        {&m_errorChecker, "ErrorChecker", 2000},    {&m_messageUpdater, "MessageUpdater", 4000},
        {&m_buttonCooldown, "ButtonCooldown", 500},
    };
    // Only names and intervals are set here; none of the timers is started, so each stays idle
    // until BuildThreads, ResumeTimers or a caller starts it.
    for (const Entry& entry : timers) {
        entry.timer->setObjectName(QString::fromLatin1(entry.name));
        entry.timer->setInterval(entry.interval);
    }
    m_refresh.SetGate([this] { return MayPoll(); });
    // A thread started before SetStatusPoll runs steps that do nothing.
    m_refresh.SetStep([this] {
        if (m_statusPoll)
            m_statusPoll();
    });
    connect(&m_refresh, &RefreshThread::stepFailed, this, &AppTimers::ShowBackgroundError);
}

bool AppTimers::MayPoll() const
{
    // qobject_cast gives null when the window is not a MainWindow, and the teardown check is then
    // skipped.
    auto* main = qobject_cast<MainWindow*>(m_mainWindow);
    if (main && main->TearingDown())
        return false;
    // Without a status poll set, polling is never allowed.
    return m_statusPoll && m_mainWindow->isVisible() && !m_mainWindow->isMinimized() &&
           m_mainWindow->isActiveWindow() && m_runner->Gate().MayRun();
}

void AppTimers::StatusPollFailed(const QString& message)
{
    m_refresh.ReportFailure(message);
}

void AppTimers::ShowBackgroundError(const QString& message)
{
    ShowDialog(QStringLiteral("Background Error"),
               QStringLiteral("There was a background updater error. We stopped the service. Error Detailes: ") +
                   message,
               TDialogKind::Error);
}

void AppTimers::ConnectTimerWork(QTimer* timer, std::function<void()> work, bool stopOnFailure)
{
    GatedTimer::Connect(timer, *m_runner, std::move(work), stopOnFailure);
}

void AppTimers::BuildThreads()
{
    m_refresh.Start();
    // Only MessageUpdater is started; the console, online, error and cooldown timers are left for
    // callers.
    m_messageUpdater.start();
}

void AppTimers::StopServerTimers()
{
    m_consoleUpdate.stop();
    m_onlineUpdate.stop();
}

void AppTimers::StopTimers()
{
    StopServerTimers();
    // The gate is closed even when the refresh thread was never started.
    m_runner->Gate().Close(RemoteWorkGate::TimersStopped);
    // Pause runs only on a thread that is running, not on one that was never started or has ended.
    if (m_refresh.IsStarted() && !m_refresh.IsFinished())
        m_refresh.Pause();
}

void AppTimers::ResumeTimers()
{
    m_runner->Gate().Open(RemoteWorkGate::TimersStopped);
    m_refresh.Resume();
    m_messageUpdater.start();
}

void AppTimers::PageChanged(int index)
{
    // For example, index 4 (the chat page) gives 2000 ms and any other index gives 4000 ms.
    m_messageUpdater.setInterval(index == MainWindow::PageChat ? 2000 : 4000);
}

bool AppTimers::EndThreads(int timeoutMs)
{
    m_refresh.Stop();
    // A thread that never started or has already ended counts as done at once.
    if (!m_refresh.IsStarted() || m_refresh.IsFinished())
        return true;
    // A paused thread is resumed before the wait, and the result is whatever WaitDone reports
    // within timeoutMs.
    m_refresh.Resume();
    return m_refresh.WaitDone(timeoutMs);
}
