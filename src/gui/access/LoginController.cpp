#include "gui/access/LoginController.h"

#include "core/access/LoginState.h"
#include "core/access/SavedLogins.h"
#include "core/platform/LocalUserName.h"
#include "core/transport/CommandRunner.h"
#include "core/transport/SshLogin.h"
#include "gui/access/ConnectionDialog.h"
#include "gui/access/LoginWindow.h"
#include "gui/app/AppTimers.h"
#include "gui/app/MainWindow.h"
#include "gui/app/SideBar.h"
#include "gui/toolkit/ActionGuard.h"
#include "gui/toolkit/MessageBox.h"
#include "gui/toolkit/SplashStatus.h"

#include <QFile>

namespace {

QString administratorName()
{
    return QStringLiteral("administrator (%1)").arg(LocalUserName());
}

} // namespace

LoginController::LoginController(MainWindow* mainWindow, AppTimers* timers, TCommandRunner* runner, QObject* parent)
    : QObject(parent), m_mainWindow(mainWindow), m_timers(timers), m_runner(runner), m_hostKeyPrompt(&AskHostKey)
{
}

bool LoginController::AskHostKey(const THostKeyMismatch& mismatch)
{
    const QString text =
        QStringLiteral("The host key of %1:%2 is not the one recorded at the last login.\n\n"
                       "Recorded: %3\nOffered: %4\n\n"
                       "If the host was not reinstalled, someone may be listening in. Trust the new key and connect?")
            .arg(mismatch.Host)
            .arg(mismatch.Port)
            .arg(mismatch.RecordedFingerprint, mismatch.OfferedFingerprint);
    return ShowDialog(QStringLiteral("Host key changed"), text, TDialogKind::Warning, TDialogButtons::YesNo) == mrYes;
}

bool LoginController::BeginLogin()
{
    LoginState& state = LoginState::Instance();
    state.SetMethod(LoginMethod::None);
    state.SetSignedInName(QString::fromLatin1(LoginState::UnknownUser));

    state.SetCurrentLoginFile(SavedLogins::LoginIniPath());
    if (QFile::exists(state.CurrentLoginFile())) {
        SavedLogins::ReadLogin(state);
        state.SetMethod(LoginMethod::Credentials);
        // Named before LoginDone runs, so that its reloads already work under this name.
        state.SetSignedInName(administratorName());
        if (Login(false))
            return true;
        state.SetMethod(LoginMethod::None);
        state.SetSignedInName(QString::fromLatin1(LoginState::UnknownUser));
    }
    if (TryAccessFileLogin() || TryAccountLogin())
        return true;
    return ShowLogin();
}

bool LoginController::Login(bool TempSession)
{
    const ConnectionSettings& settings = LoginState::Instance().Settings();
    m_lastError.clear();
    // A new session replaces the old one whatever the outcome: nothing runs on the old one again.
    if (m_activeSession)
        m_activeSession->CloseConnection();
    m_activeSession.reset();
    m_runner->SetActiveExec(nullptr);

    TSshLoginResult result =
        SshLogin::Connect(settings.Host, settings.Port, settings.Username, settings.Password, m_hostKeyPrompt);
    if (result.Status == TLoginStatus::ConnectFailed) {
        m_lastError = result.Error;
        return false;
    }
    if (result.Status == TLoginStatus::PasswordRefused) {
        result.Session->CloseConnection();
        MessageBox::ShowPlain(QStringLiteral("Server Error"));
        return false;
    }
    m_activeSession = result.Session;
    m_runner->SetActiveExec(result.Exec);
    if (!TempSession)
        LoginDone();
    return true;
}

void LoginController::LoginDone()
{
    const LoginState& state = LoginState::Instance();
    if (m_mainWindow)
        m_mainWindow->Sidebar()->SetWelcome(QStringLiteral("Welcome, ") + state.SignedInName());
    m_runner->ResetServerErrorCount();
    if (state.Method() == LoginMethod::Account) {
        try {
            emit addOnlineRequested();
        } catch (const std::exception&) {
            // Not being on the online list does not stop the login.
        }
    }
    emit reloadServersRequested();
    emit reloadSoftwareRequested();
    m_timers->ResumeTimers();
}

void LoginController::LogOff()
{
    LoginState& state = LoginState::Instance();
    if (state.Method() == LoginMethod::Account)
        emit removeOnlineRequested();
    state.SetMethod(LoginMethod::None);
}

bool LoginController::ShowLogin()
{
    m_timers->StopTimers();
    LoginWindow window;
    SplashStatusSinks::SetLoginStatus([&window](const QString& text) { window.SetStatus(text); });
    connect(&window, &LoginWindow::credentialsLoginClicked, this,
            ActionGuard::Guarded([this, &window] { CredentialsLogin(&window); }));
    const bool loggedIn = window.exec() == QDialog::Accepted;
    SplashStatusSinks::SetLoginStatus({});
    m_timers->ResumeTimers();
    return loggedIn;
}

void LoginController::CredentialsLogin(LoginWindow* window)
{
    LoginState& state = LoginState::Instance();
    window->SetButtonsEnabled(false);
    state.SetMethod(LoginMethod::Credentials);
    ConnectionSettings& settings = state.Settings();
    settings.Host.clear();
    settings.Username.clear();
    settings.Password.clear();
    settings.Port = ConnectionSettings::DefaultPort;
    // The credentials login is the administrator's, whichever way it was made.
    state.SetSignedInName(administratorName());

    ConnectionDialog dialog(
        settings,
        [this](QString& error) {
            const bool ok = Login(false);
            error = m_lastError.isEmpty() ? QString() : QStringLiteral("Could not connect: ") + m_lastError;
            return ok;
        },
        window);
    if (dialog.exec() != QDialog::Accepted) {
        window->SetButtonsEnabled(true);
        return;
    }
    SavedLogins::DeleteLoginMethods(state);
    state.SetCurrentLoginFile(SavedLogins::LoginIniPath());
    const Result<> saved = SavedLogins::WriteLogin(state);
    if (!saved)
        ShowDialog(QStringLiteral("Login not saved"), saved.error(), TDialogKind::Warning);
    // Once more: the dialog's login ran it before the access was reset.
    LoginDone();
    window->accept();
}

void LoginController::OpenLoginUI()
{
    LogOff();
    if (m_mainWindow)
        m_mainWindow->hide();
    if (!ShowLogin()) {
        emit terminateRequested();
        return;
    }
    LoginDone();
    if (m_mainWindow)
        m_mainWindow->show();
}

void LoginController::LogOffCommand()
{
    SavedLogins::DeleteLoginMethods(LoginState::Instance());
    OpenLoginUI();
}

void LoginController::ForcedLogOff()
{
    m_timers->StopTimers();
    if (m_mainWindow)
        m_mainWindow->setEnabled(false);
    emit forcedLogOffDone();
    LoginState::Instance().SetMethod(LoginMethod::None);
    try {
        if (m_activeSession)
            m_activeSession->CloseConnection();
    } catch (const std::exception&) {
    }
    m_timers->ErrorChecker()->start();
}

void LoginController::ErrorCheckerTimer()
{
    m_runner->ResetServerErrorCount();
    m_timers->ErrorChecker()->stop();
    if (m_mainWindow)
        m_mainWindow->setEnabled(true);
    const TModalResult answer =
        ShowDialog(QStringLiteral("Error and errors"),
                   QStringLiteral("Way to many server errors were encountered. So we logged you off. Log back in?"),
                   TDialogKind::Question, TDialogButtons::YesNo);
    if (answer == mrYes) {
        if (m_mainWindow)
            m_mainWindow->show();
        if (!BeginLogin()) {
            emit terminateRequested();
            return;
        }
        m_timers->ResumeTimers();
        return;
    }
    OpenLoginUI();
    if (LoginState::Instance().Method() != LoginMethod::None)
        m_timers->ResumeTimers();
}
