#pragma once

#include "core/access/Authenticator.h"
#include "core/access/TAccount.h"
#include "core/app/LoginWindowFlow.h"
#include "core/platform/Result.h"
#include "core/transport/SshSession.h"

#include <QObject>
#include <QString>

#include <optional>
#include <utility>

class AccountStore;
class ILoginUi;
class LoginState;
class TCommandRunner;

// The login flow of the program: the start-up login from the saved files, the login window, the
// SSH login itself, the work after every login, logging off, and the forced log-off after
// repeated transport failures with its log-back-in question. The windows are reached through
// ILoginUi; the process-wide login record is the LoginState given.
//
// It also keeps the remote-work gate of the runner in step: a login in progress closes LoggingIn,
// being logged off closes LoggedOff (open again once a login is done), the forced log-off closes
// ForcedLogOff until the user has logged in again. Every replaced or closed session starts a new
// session generation.
class LoginFlow : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* ServerErrorText = "Server Error";
    static constexpr const char* WelcomePrefix = "Welcome, ";
    static constexpr const char* LogBackInTitle = "Error and errors";
    static constexpr const char* LogBackInText =
        "Way to many server errors were encountered. So we logged you off. Log back in?";
    static constexpr const char* HostKeyTitle = "Host key changed";
    static constexpr const char* LoginNotSavedTitle = "Login not saved";
    static constexpr const char* CouldNotConnect = "Could not connect: ";
    static constexpr const char* IncorrectAccessTitle = "Incorrect Password";
    static constexpr const char* IncorrectAccessText =
        "The password you entered is either incorrect, or the access file is corrupt";

    LoginFlow(TCommandRunner& runner, LoginState& state, ILoginUi& ui, QObject* parent = nullptr);
    ~LoginFlow() override;

    LoginState& State() { return m_state; }
    // What the login window's buttons do.
    LoginWindowFlow& Window() { return m_window; }
    // The accounts on the host, for the account logins (none: no account can log in).
    void SetAccounts(AccountStore* accounts) { m_accounts = accounts; }
    AccountStore* Accounts() const { return m_accounts; }
    // Loads the account list from the host, and that account's file with it; the first enabled
    // account of exactly this name (letter case counts), if any.
    std::optional<TAccount> FindAccount(const QString& userName);
    // The account's access, read with password. A wrong password fails with the "Incorrect
    // password" box.
    Result<TAccess> AccountAccess(const TAccount& account, const QString& password);

    // Authenticate, the guard of administrator tasks: the user's access must allow them, then the
    // security login (its window is the authenticator's prompt), trusted for 60 seconds. Refused
    // (the "Access error" box, then the task is abandoned), Cancelled or Done.
    Result<> Authenticate();
    Authenticator& Admin() { return m_authenticator; }

    // Start-up login: the saved logins in their order (login.ini, login.access, accesslogin.dat),
    // else the login window. False when the user quit.
    bool BeginLogin();
    // Reads the current login file as an access file with password into the current access and the
    // connection settings.
    Result<> ReadAccessLogin(const QString& password);
    // The saved account login of the current login file: the key's session, then the account's
    // access. True when the session is open and the access is the account's.
    bool ReadAccountLogin();
    // Opens the program's SSH session with the connection settings, replacing the old one. A
    // refused password shows "Server Error". Unless TempSession, LoginDone follows a success.
    bool Login(bool TempSession);
    // After every successful login, once: welcome text, error count reset, reloads, timers resumed.
    void LoginDone();
    // Leaves the online list (account logins); the login method becomes none.
    void LogOff();
    // The login window, modal, with the timers stopped. True when it closed with a login.
    bool ShowLogin();
    // Logs off, hides the main window and logs in again through the login window; the program
    // ends when the user quits it.
    void OpenLoginUI();
    // The side bar's "Log off": forgets the saved logins, then OpenLoginUI.
    void LogOffCommand();

    // The runner's forced log-off (the fifth transport failure).
    void ForcedLogOff();
    // The ErrorChecker timer: asks whether to log back in.
    void ErrorCheckerTimer();

    // A saved login that could not be written is said, and the login goes on.
    void ReportNotSaved(const ResultBase& saved);

    ISshSessionPtr ActiveSession() const { return m_activeSession; }
    // Closes the program's session; nothing queued for it is handed back.
    void CloseSession();
    // Why the last Login failed to connect (empty after a refused password or a success).
    QString LastLoginError() const { return m_lastError; }

    // "administrator (<local user name>)", the name of a credentials login.
    static QString AdministratorName();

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
    friend class LoginInProgress;
    bool AskHostKey(const THostKeyMismatch& mismatch);
    // A login is in progress while any of these counts.
    void EnterLogin();
    void LeaveLogin();

    TCommandRunner& m_runner;
    LoginState& m_state;
    ILoginUi& m_ui;
    LoginWindowFlow m_window;
    Authenticator m_authenticator;
    AccountStore* m_accounts = nullptr;
    // The file name and text of the account FindAccount found, until AccountAccess uses them.
    std::optional<std::pair<QString, QString>> m_accountFile;
    ISshSessionPtr m_activeSession;
    QString m_lastError;
    int m_loginDepth = 0;
};
