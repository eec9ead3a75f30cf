#pragma once

#include <QObject>

#include <functional>

class AppTimers;
class LoginController;
class MainWindow;
class SplashWindow;
class TCommandRunner;
class WaitWindow;
class WaitWindowController;
class QWidget;

// Puts the program together: the command runner, the windows made at start-up (main window, wait
// window, splash), the timers and the login flow. Run is the whole life of the program: start-up,
// the event loop, and the shutdown when the main window closes.
class AppShell : public QObject
{
    Q_OBJECT

public:
    explicit AppShell(QObject* parent = nullptr);
    ~AppShell() override;

    // The start-up sequence, then the event loop; returns the exit code.
    int Run();

    MainWindow* Main() const { return m_main; }
    WaitWindow* Wait() const { return m_wait; }
    SplashWindow* Splash() const { return m_splash; }
    TCommandRunner* Runner() const { return m_runner; }
    AppTimers* Timers() const { return m_timers; }
    LoginController* Logins() const { return m_logins; }
    WaitWindowController* WaitControl() const { return m_waitControl; }

    // The transfer window: while it is visible the wait window stays away, and activating the
    // main window hands it the focus.
    void SetTransferWindow(QWidget* window, std::function<bool()> visible);

    // The shutdown sequence: timers and refresh thread stopped, settings written, logged off, the
    // session closed. Every step swallows its errors.
    void Shutdown();
    // Ends the program without writing the settings (the user quit the login window).
    void Terminate();

    bool Terminated() const { return m_terminated; }

private:
    void FormActivate();

    TCommandRunner* m_runner = nullptr;
    MainWindow* m_main = nullptr;
    WaitWindow* m_wait = nullptr;
    SplashWindow* m_splash = nullptr;
    AppTimers* m_timers = nullptr;
    LoginController* m_logins = nullptr;
    WaitWindowController* m_waitControl = nullptr;
    QWidget* m_transferWindow = nullptr;
    std::function<bool()> m_transferVisible;
    bool m_inEventLoop = false;
    bool m_shutDown = false;
    bool m_terminated = false;
};
