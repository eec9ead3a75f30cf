/*
 * Carries out the login window's buttons: key entry, account login, credentials login through the
 * connection dialog, and access-file login. Each attempt disables the buttons, and AttemptOver
 * re-enables them on its failure paths. Success goes through LoggedIn, which runs
 * LoginFlow::LoginDone once and closes the window with a login. Sessions are opened with
 * Login(true) so that LoginDone is not run twice. The saved login methods are deleted only after
 * an attempt has succeeded, and the key typed in Next is kept for the saved account login until
 * Reset.
 */
#include "core/app/LoginWindowFlow.h"

#include "core/access/LoginKey.h"
#include "core/access/LoginState.h"
#include "core/access/SavedLogins.h"
#include "core/app/ILoginUi.h"
#include "core/app/LoginFlow.h"

#include <QFile>

namespace {

QString text(const char* literal)
{
    return QString::fromLatin1(literal);
}

} // namespace

LoginWindowFlow::LoginWindowFlow(LoginFlow& flow, LoginState& state, ILoginUi& ui)
    : m_flow(flow), m_state(state), m_ui(ui)
{
}

void LoginWindowFlow::Reset()
{
    // Called by ShowLogin before each window run, so a key typed in an earlier window is never
    // saved with a new account login.
    m_typedKey.clear();
}

void LoginWindowFlow::AttemptOver()
{
    m_ui.SetLoginButtonsEnabled(true);
}

void LoginWindowFlow::LoggedIn()
{
    m_flow.LoginDone();
    m_ui.CloseLoginWindow(true);
}

void LoginWindowFlow::Next(const QString& key)
{
    // Surrounding whitespace is dropped, so a key made only of spaces counts as empty.
    const QString typed = key.trimmed();
    if (typed.isEmpty()) {
        m_ui.ShowMessage(text(InvalidKeyTitle), text(EmptyKeyText), TDialogKind::Warning);
        return;
    }
    // Kept even when the key then fails to decode; the next Next overwrites it.
    m_typedKey = typed;
    // A key that decodes fills the connection settings that the later Login connects with.
    if (!LoginKey::ReadLoginKey(typed, m_state.Settings())) {
        m_ui.ShowMessage(text(LoginKey::InvalidKeyTitle), text(LoginKey::InvalidKeyText), TDialogKind::Warning);
        return;
    }
    m_ui.ShowLoginPanel(TLoginPanel::Credentials);
}

void LoginWindowFlow::StartOver()
{
    m_ui.ShowLoginPanel(TLoginPanel::KeyEntry);
}

void LoginWindowFlow::AccountLogin(const QString& userName, const QString& password)
{
    // The order is: open the key's session, find the enabled account, then read its access with
    // the password. After the session is open, each failure closes it and returns to a panel with
    // the buttons enabled again.
    if (userName.isEmpty() || password.isEmpty()) {
        m_ui.ShowMessage(text(BlankTitle), text(BlankText), TDialogKind::Warning);
        return;
    }
    m_ui.SetLoginButtonsEnabled(false);
    m_ui.SetLoginStatus(text(LoggingInStatus));
    m_state.SetMethod(LoginMethod::Account);
    m_ui.ShowLoginPanel(TLoginPanel::Working);
    // An attempt that is abandoned (the forced log-off) leaves the window usable.
    try {
        if (!m_flow.Login(true)) {
            m_ui.ShowMessage(text(FailedTitle), text(KeyIncorrectText), TDialogKind::Warning);
            AttemptOver();
            m_ui.ShowLoginPanel(TLoginPanel::KeyEntry);
            return;
        }
        m_ui.SetLoginStatus(text(CheckingStatus));
        const std::optional<TAccount> account = m_flow.FindAccount(userName);
        if (!account) {
            m_ui.SetLoginStatus(text(ErrorStatus));
            m_flow.CloseSession();
            m_ui.ShowMessage(text(FailedTitle), text(NoAccountText), TDialogKind::Warning);
            AttemptOver();
            m_ui.ShowLoginPanel(TLoginPanel::Credentials);
            return;
        }
        m_ui.SetLoginStatus(text(ReadingStatus));
        const Result<TAccess> access = m_flow.AccountAccess(*account, password);
        if (!access) {
            m_flow.CloseSession();
            m_ui.ShowMessage(access.title(), access.text(), access.kind());
            AttemptOver();
            m_ui.ShowLoginPanel(TLoginPanel::Credentials);
            return;
        }
        // The saved logins are replaced only once the account is proven; the new record holds the
        // typed key, the user name and the password.
        SavedLogins::DeleteLoginMethods(m_state);
        m_state.Access() = access.value();
        m_state.Access().Enabled = true;
        m_state.SetSignedInName(userName);
        m_flow.ReportNotSaved(SavedLogins::WriteAccountLogin({m_typedKey, userName, password}));
    } catch (...) {
        AttemptOver();
        m_ui.ShowLoginPanel(TLoginPanel::Credentials);
        // The exception is rethrown after the buttons and the panel are restored.
        throw;
    }
    LoggedIn();
}

void LoginWindowFlow::CredentialsLogin()
{
    m_ui.SetLoginButtonsEnabled(false);
    m_state.SetMethod(LoginMethod::Credentials);
    ConnectionSettings& settings = m_state.Settings();
    // Cleared to empty fields and the default port before the connection dialog shows the
    // settings.
    settings.Host.clear();
    settings.Username.clear();
    settings.Password.clear();
    settings.Port = ConnectionSettings::DefaultPort;
    // The credentials login is the administrator's, whichever way it was made.
    m_state.SetSignedInName(LoginFlow::AdministratorName());

    // The dialog calls ConnectionDialogLogin on Connect. False means it was closed without a
    // login, and then nothing has been saved.
    if (!m_ui.RunConnectionDialog()) {
        AttemptOver();
        return;
    }
    SavedLogins::DeleteLoginMethods(m_state);
    m_state.SetCurrentLoginFile(SavedLogins::LoginIniPath());
    m_flow.ReportNotSaved(SavedLogins::WriteLogin(m_state));
    // The one LoginDone of this login: the dialog's login only opened the session, so the reloads
    // run with the access as reset above.
    LoggedIn();
}

bool LoginWindowFlow::ConnectionDialogLogin(QString& error)
{
    const bool loggedIn = m_flow.Login(true);
    // The error stays empty after a refused password or a success, since LastLoginError is empty
    // in both cases.
    error = m_flow.LastLoginError().isEmpty() ? QString() : text(LoginFlow::CouldNotConnect) + m_flow.LastLoginError();
    return loggedIn;
}

void LoginWindowFlow::AccessKeyLogin()
{
    m_ui.SetLoginButtonsEnabled(false);
    m_state.SetMethod(LoginMethod::AccessFile);
    const QString file = m_ui.ChooseFile(text(AccessFileTitle), text(AccessFileFilter));
    if (file.isEmpty()) {
        AttemptOver();
        return;
    }
    m_state.SetCurrentLoginFile(file);
    QString password;
    if (!m_ui.AskText(text(AccessPasswordTitle), text(AccessPasswordPrompt), password, true)) {
        AttemptOver();
        return;
    }
    // Kept before it is known to be right, as the next start reads it.
    m_flow.ReportNotSaved(SavedLogins::SetPassword(password));
    // A successful read fills the connection settings from the file, which the Login below
    // connects with.
    if (!m_flow.ReadAccessLogin(password)) {
        m_ui.ShowMessage(text(LoginFlow::IncorrectAccessTitle), text(LoginFlow::IncorrectAccessText),
                         TDialogKind::Error);
        AttemptOver();
        return;
    }
    // The file as chosen, read before the saved logins go (it may be the saved one itself).
    QByteArray content;
    QFile chosen(file);
    if (chosen.open(QIODevice::ReadOnly))
        content = chosen.readAll();
    if (!m_flow.Login(true)) {
        // Only a connect failure goes to the status line; a refused password has already shown its
        // own box.
        if (!m_flow.LastLoginError().isEmpty())
            m_ui.SetLoginStatus(text(LoginFlow::CouldNotConnect) + m_flow.LastLoginError());
        AttemptOver();
        return;
    }
    SavedLogins::DeleteLoginMethods(m_state);
    // Marked enabled only after the connection succeeded, just before the chosen file's content is
    // saved as the access login.
    m_state.Access().Enabled = true;
    m_flow.ReportNotSaved(SavedLogins::SaveAccessLogin(content));
    LoggedIn();
}

void LoginWindowFlow::Help()
{
    m_ui.ShowMessage(text(HelpTitle), text(HelpText), TDialogKind::Information);
}

void LoginWindowFlow::Quit()
{
    m_ui.CloseLoginWindow(false);
}
