/*
 * Runs every login of the program: the start-up attempt over the saved login files, the modal
 * login window, the SSH connection, the work after a login, and both the chosen and the forced
 * log-off. The method, signed-in name, current login file, settings and access live in the shared
 * LoginState, while the runner's gate and active session are changed here. LoginInProgress scopes
 * nest through m_loginDepth, so LoggingIn stays closed from the outermost login until it returns.
 * Login opens a session; LoginDone runs once per successful login, opens the gate and emits the
 * reload signals; ForcedLogOff closes the gate and starts the ErrorChecker, whose handler offers
 * to log back in.
 */
#include "core/app/LoginFlow.h"

#include "core/access/AccountStore.h"
#include "core/access/LoginKey.h"
#include "core/access/LoginState.h"
#include "core/access/SavedLogins.h"
#include "core/app/ILoginUi.h"
#include "core/platform/LocalUserName.h"
#include "core/transport/CommandRunner.h"
#include "core/transport/LoginCancel.h"
#include "core/transport/SshLogin.h"

#include <QFile>

// Keeps LoggingIn of the gate closed while it lives; logins nest (BeginLogin, the window, Login).
class LoginInProgress
{
public:
    explicit LoginInProgress(LoginFlow& flow) : m_flow(flow) { m_flow.EnterLogin(); }
    ~LoginInProgress() { m_flow.LeaveLogin(); }
    LoginInProgress(const LoginInProgress&) = delete;
    LoginInProgress& operator=(const LoginInProgress&) = delete;

private:
    LoginFlow& m_flow;
};

LoginFlow::LoginFlow(TCommandRunner& runner, LoginState& state, ILoginUi& ui, QObject* parent)
    : QObject(parent), m_runner(runner), m_state(state), m_ui(ui), m_window(*this, state, ui)
{
    // Nobody is logged in yet.
    m_runner.Gate().Close(RemoteWorkGate::LoggedOff);
}

LoginFlow::~LoginFlow() = default;

QString LoginFlow::AdministratorName()
{
    return QStringLiteral("administrator (%1)").arg(LocalUserName());
}

void LoginFlow::EnterLogin()
{
    // The post-increment compares the old depth, so only the first of nested logins closes
    // LoggingIn. For example, BeginLogin takes the depth from 0 to 1 and closes the gate; its
    // Login takes it from 1 to 2 and leaves the gate alone.
    if (m_loginDepth++ == 0)
        m_runner.Gate().Close(RemoteWorkGate::LoggingIn);
}

void LoginFlow::LeaveLogin()
{
    // Only the scope that takes the depth back to 0 reopens the gate. With BeginLogin calling
    // Login, Login's exit goes from 2 to 1 and keeps LoggingIn closed until BeginLogin returns.
    if (--m_loginDepth == 0)
        m_runner.Gate().Open(RemoteWorkGate::LoggingIn);
}

// Called by SshLogin::Connect when the offered host key differs from the recorded one. The
// connection goes on only when the user answers Yes.
bool LoginFlow::AskHostKey(const THostKeyMismatch& mismatch)
{
    const QString text =
        QStringLiteral("The host key of %1:%2 is not the one recorded at the last login.\n\n"
                       "Recorded: %3\nOffered: %4\n\n"
                       "If the host was not reinstalled, someone may be listening in. Trust the new key and connect?")
            .arg(mismatch.Host, QString::number(mismatch.Port), mismatch.RecordedFingerprint,
                 mismatch.OfferedFingerprint);
    return m_ui.Ask(QString::fromLatin1(HostKeyTitle), text, TDialogKind::Warning);
}

// Tries the three saved login files in a fixed order and stops at the first that logs in. Each
// failed try resets the method (and the name, where one was set), and the login window comes only
// when none succeeded.
bool LoginFlow::BeginLogin()
{
    const LoginInProgress inProgress(*this);
    m_state.SetMethod(LoginMethod::None);
    m_state.SetSignedInName(QString::fromLatin1(LoginState::UnknownUser));

    // The current login file is set before each existence check, because the readers and
    // SavedLogins work on whichever file is current.
    m_state.SetCurrentLoginFile(SavedLogins::LoginIniPath());
    if (QFile::exists(m_state.CurrentLoginFile())) {
        SavedLogins::ReadLogin(m_state);
        m_state.SetMethod(LoginMethod::Credentials);
        // Named before LoginDone runs, so that its reloads already work under this name.
        m_state.SetSignedInName(AdministratorName());
        // Login(false) runs LoginDone itself on success, so nothing more is needed here.
        if (Login(false))
            return true;
        m_state.SetMethod(LoginMethod::None);
        m_state.SetSignedInName(QString::fromLatin1(LoginState::UnknownUser));
    }

    m_state.SetCurrentLoginFile(SavedLogins::AccessLoginPath());
    if (QFile::exists(m_state.CurrentLoginFile())) {
        // A wrong saved password is said, and the next saved login is tried.
        if (!ReadAccessLogin(SavedLogins::GetPassword())) {
            m_ui.ShowMessage(QString::fromLatin1(IncorrectAccessTitle), QString::fromLatin1(IncorrectAccessText),
                             TDialogKind::Error);
        } else {
            m_state.SetMethod(LoginMethod::AccessFile);
            if (Login(false))
                return true;
            m_state.SetMethod(LoginMethod::None);
        }
    }

    m_state.SetCurrentLoginFile(SavedLogins::AccountLoginPath());
    if (QFile::exists(m_state.CurrentLoginFile())) {
        // The session that read the account serves the login: no second connection.
        if (ReadAccountLogin()) {
            m_state.SetMethod(LoginMethod::Account);
            // ReadAccountLogin opened only a temporary session with Login(true), so the one
            // LoginDone of this login runs here.
            LoginDone();
            return true;
        }
        m_state.SetMethod(LoginMethod::None);
    }
    return ShowLogin();
}

Result<> LoginFlow::ReadAccessLogin(const QString& password)
{
    // Fills both the current access and the connection settings from the current login file.
    // Callers test the Result as a boolean, so a wrong password is simply false.
    return m_state.Access().LoadFromFile(m_state.CurrentLoginFile(), password, m_state.Settings());
}

// Decodes the saved key into the connection settings and opens a temporary session with them. It
// then looks up the saved user name on that session and reads the account's access with the saved
// password.
bool LoginFlow::ReadAccountLogin()
{
    SavedAccountLogin saved;
    SavedLogins::ReadAccountLogin(m_state.CurrentLoginFile(), saved);
    if (!LoginKey::ReadLoginKey(saved.Hash, m_state.Settings())) {
        m_ui.ShowMessage(QString::fromLatin1(LoginKey::InvalidKeyTitle), QString::fromLatin1(LoginKey::InvalidKeyText),
                         TDialogKind::Warning);
        return false;
    }
    if (!Login(true))
        return false;
    // Starts as a failure with no text. An account that is not found then reaches the cleanup
    // below without a message box; only a failed read shows one.
    Result<TAccess> access = Result<TAccess>::Failure(QString());
    if (const std::optional<TAccount> account = FindAccount(saved.Username)) {
        access = AccountAccess(*account, saved.Password);
        if (!access)
            m_ui.ShowMessage(access.title(), access.text(), access.kind());
    }
    if (!access) {
        // The account is gone, disabled or has another password now: nothing is left to log in to.
        ConnectionSettings& settings = m_state.Settings();
        settings.Host.clear();
        settings.Username.clear();
        settings.Password.clear();
        settings.Port = ConnectionSettings::DefaultPort;
        CloseSession();
        return false;
    }
    // FindAccount returned only an enabled account, so the access taken from it is marked enabled
    // as well.
    m_state.Access() = access.value();
    m_state.Access().Enabled = true;
    m_state.SetSignedInName(saved.Username);
    return true;
}

std::optional<TAccount> LoginFlow::FindAccount(const QString& userName)
{
    // Cleared first, so that a text kept from an earlier lookup can never be matched to this
    // account.
    m_accountFile.reset();
    // A list that cannot be read has no account in it.
    if (!m_accounts)
        return std::nullopt;
    // The account's file comes along with the list: one round trip for both.
    const Result<std::optional<TTextFile>> loaded = m_accounts->LoadAccountListAndFile(userName);
    if (!loaded)
        return std::nullopt;
    const TAccount* account = m_accounts->FindEnabled(userName);
    if (!account)
        return std::nullopt;
    // The optional is empty when the file did not come with the list; AccountAccess then reads the
    // file itself.
    if (loaded.value())
        m_accountFile = std::make_pair(account->GetFileName(), loaded.value()->Text);
    return *account;
}

Result<TAccess> LoginFlow::AccountAccess(const TAccount& account, const QString& password)
{
    if (!m_accounts)
        return Result<TAccess>::Failure(QString::fromLatin1(TAccount::IncorrectPasswordText),
                                        QString::fromLatin1(TAccount::IncorrectPasswordTitle));
    // The text read along with the list, once; otherwise the file is read now.
    std::optional<std::pair<QString, QString>> file;
    // The swap empties m_accountFile, so the cached text serves at most one AccessFromText call.
    file.swap(m_accountFile);
    // The cached text is used only when it belongs to this very account's file name. Otherwise the
    // account reads its file through the store's Files.
    if (file && file->first == account.GetFileName())
        return TAccount::AccessFromText(file->second, password);
    return account.GetAccess(m_accounts->Files(), password);
}

void LoginFlow::ReportNotSaved(const ResultBase& saved)
{
    if (!saved.ok())
        m_ui.ShowMessage(QString::fromLatin1(LoginNotSavedTitle), saved.error(), TDialogKind::Warning);
}

// True only for TLoginStatus::Authorized. A connect failure keeps its error for LastLoginError; a
// refused password closes the new session and shows the plain box; any other status returns false
// silently.
bool LoginFlow::Login(bool TempSession)
{
    const LoginInProgress inProgress(*this);
    const ConnectionSettings& settings = m_state.Settings();
    m_lastError.clear();
    // A new session replaces the old one whatever the outcome: nothing runs on the old one again.
    m_runner.CloseSession(std::move(m_activeSession));

    LoginCancel cancel;
    // When the UI shows a connecting window, Connect gets the cancel object and is told that it
    // may be cancelled. Otherwise it gets null.
    const bool cancellable = m_ui.ShowConnecting(&cancel, settings.Host);
    TSshLoginResult result = SshLogin::Connect(
        settings.Host, settings.Port, settings.Username, settings.Password,
        [this](const THostKeyMismatch& mismatch) { return AskHostKey(mismatch); }, cancellable ? &cancel : nullptr,
        cancellable);
    // The second call, with null, takes the connecting window away.
    if (cancellable)
        m_ui.ShowConnecting(nullptr, settings.Host);
    if (result.Status == TLoginStatus::ConnectFailed) {
        m_lastError = result.Error;
        return false;
    }
    if (result.Status == TLoginStatus::PasswordRefused) {
        result.Session->CloseConnection();
        m_ui.ShowPlainMessage(QString::fromLatin1(ServerErrorText));
        return false;
    }
    // A cancelled attempt has nothing to tell.
    if (result.Status != TLoginStatus::Authorized)
        return false;
    // The session and its exec are installed for the runner only after authorization; on every
    // failure m_activeSession stays empty.
    m_activeSession = result.Session;
    m_runner.SetActiveExec(result.Exec);
    if (!TempSession)
        LoginDone();
    return true;
}

void LoginFlow::LoginDone()
{
    m_ui.ShowWelcome(QString::fromLatin1(WelcomePrefix) + m_state.SignedInName());
    // A fresh login starts with no transport failures counted toward the forced log-off.
    m_runner.ResetServerErrorCount();
    // Logged in: timer-driven remote work may run again (before the reloads, which may force the
    // log-off once more and close it again).
    m_runner.Gate().Open(RemoteWorkGate::LoggedOff);
    m_runner.Gate().Open(RemoteWorkGate::ForcedLogOff);
    if (m_state.Method() == LoginMethod::Account) {
        try {
            emit addOnlineRequested();
        } catch (const std::exception&) {
            // Not being on the online list does not stop the login.
        }
    }
    // The reloads follow the online-list hook, in the order the signals document, and run under
    // the name and access already set.
    emit reloadServersRequested();
    emit reloadSoftwareRequested();
    m_ui.ResumeTimers();
}

Result<> LoginFlow::Authenticate()
{
    return m_authenticator.Require(m_state.Access());
}

void LoginFlow::LogOff()
{
    if (m_state.Method() == LoginMethod::Account)
        emit removeOnlineRequested();
    m_state.SetMethod(LoginMethod::None);
    // The next user does not inherit a security login.
    m_authenticator.Forget();
    // Closing LoggedOff stops timer-driven remote work until the next LoginDone opens it.
    m_runner.Gate().Close(RemoteWorkGate::LoggedOff);
}

bool LoginFlow::ShowLogin()
{
    const LoginInProgress inProgress(*this);
    // The timers are stopped while the modal window runs and are resumed whatever its outcome.
    m_ui.StopTimers();
    m_window.Reset();
    const bool loggedIn = m_ui.RunLoginWindow();
    m_ui.ResumeTimers();
    return loggedIn;
}

void LoginFlow::OpenLoginUI()
{
    LogOff();
    m_ui.ShowMainWindow(false);
    // A login through the window has run LoginDone already.
    if (!ShowLogin()) {
        emit terminateRequested();
        return;
    }
    m_ui.ShowMainWindow(true);
}

void LoginFlow::LogOffCommand()
{
    SavedLogins::DeleteLoginMethods(m_state);
    OpenLoginUI();
}

void LoginFlow::CloseSession()
{
    m_runner.CloseSession(std::move(m_activeSession));
}

void LoginFlow::ForcedLogOff()
{
    m_ui.StopTimers();
    // The main window stays disabled until ErrorCheckerTimer re-enables it. Both ForcedLogOff and
    // LoggedOff stay closed until the next LoginDone opens them.
    m_ui.EnableMainWindow(false);
    emit forcedLogOffDone();
    m_state.SetMethod(LoginMethod::None);
    m_authenticator.Forget();
    m_runner.Gate().Close(RemoteWorkGate::ForcedLogOff);
    m_runner.Gate().Close(RemoteWorkGate::LoggedOff);
    CloseSession();
    m_ui.StartErrorChecker();
}

void LoginFlow::ErrorCheckerTimer()
{
    // The count is reset and the checker is stopped first, so the question is asked once. Yes
    // retries the saved logins through BeginLogin; No logs off into the login window.
    m_runner.ResetServerErrorCount();
    m_ui.StopErrorChecker();
    m_ui.EnableMainWindow(true);
    const bool logBackIn =
        m_ui.Ask(QString::fromLatin1(LogBackInTitle), QString::fromLatin1(LogBackInText), TDialogKind::Question);
    if (logBackIn) {
        m_ui.ShowMainWindow(true);
        if (!BeginLogin()) {
            emit terminateRequested();
            return;
        }
        m_ui.ResumeTimers();
        return;
    }
    OpenLoginUI();
    // Timers resume only when OpenLoginUI ended with a login. If the user quit, termination has
    // already been requested.
    if (m_state.Method() != LoginMethod::None)
        m_ui.ResumeTimers();
}
