#pragma once

#include "core/transport/SshExec.h"
#include "core/transport/SshSession.h"

#include <QObject>
#include <QPointer>

class AppTimers;
class LoginWindow;
class MainWindow;
class TCommandRunner;

// The login flow of the main window: the start-up login from the saved files, the login window,
// the SSH login itself, the work after every login, logging off, and the forced log-off after
// repeated transport failures with its log-back-in question.
class LoginController : public QObject
{
    Q_OBJECT

public:
    LoginController(MainWindow* mainWindow, AppTimers* timers, TCommandRunner* runner, QObject* parent = nullptr);

    // Start-up login: the saved login, else the login window. False when the user quit.
    bool BeginLogin();
    // Opens the program's SSH session with the connection settings. A refused password shows
    // "Server Error". Unless TempSession, LoginDone follows a success.
    bool Login(bool TempSession);
    // After every successful login: welcome text, error count reset, reloads, timers resumed.
    void LoginDone();
    // Leaves the online list (account logins); the login method becomes none.
    void LogOff();
    // The login window, modal, with the timers stopped. True when it closed with a login.
    bool ShowLogin();
    // Logs off, hides the main window and logs in again through the login window.
    void OpenLoginUI();
    // The side bar's "Log off": forgets the saved logins, then OpenLoginUI.
    void LogOffCommand();

    // Handler of the runner's forced log-off (the fifth transport failure).
    void ForcedLogOff();
    // The ErrorChecker timer: asks whether to log back in.
    void ErrorCheckerTimer();

    ISshSessionPtr ActiveSession() const { return m_activeSession; }
    // Why the last Login failed to connect (empty after a refused password or a success).
    QString LastLoginError() const { return m_lastError; }

    // Asks whether to accept a changed host key; by default a question box.
    void SetHostKeyPrompt(THostKeyPrompt prompt) { m_hostKeyPrompt = std::move(prompt); }

signals:
    // Hooks of LoginDone, in this order: an account login joins the online list; then the server
    // registry and the software list are reloaded.
    void addOnlineRequested();
    void reloadServersRequested();
    void reloadSoftwareRequested();
    // LogOff of an account login leaves the online list.
    void removeOnlineRequested();
    // The forced log-off has disabled the main window.
    void forcedLogOffDone();
    // The user quit the login window: the program ends.
    void terminateRequested();

private:
    void CredentialsLogin(LoginWindow* window);
    // The saved access-file and account logins of the start-up login; false while the program
    // has none of these methods.
    bool TryAccessFileLogin() { return false; }
    bool TryAccountLogin() { return false; }
    static bool AskHostKey(const THostKeyMismatch& mismatch);

    QPointer<MainWindow> m_mainWindow;
    AppTimers* m_timers;
    TCommandRunner* m_runner;
    ISshSessionPtr m_activeSession;
    THostKeyPrompt m_hostKeyPrompt;
    QString m_lastError;
};
