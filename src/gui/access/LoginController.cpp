/*
 * Carries out the login flow's UI calls on Qt widgets. RunLoginWindow runs the login window
 * modally and keeps it in m_window while it is open, so the flow's status, panel, button and close
 * calls reach it; outside that time those calls do nothing. Button signals go to the LoginFlow
 * given by SetFlow. Without a flow, RunLoginWindow and RunConnectionDialog return false. Timer,
 * error-checker and welcome calls go to the optional hooks and are skipped when a hook is empty.
 */
#include "gui/access/LoginController.h"

#include "core/access/LoginState.h"
#include "core/app/LoginFlow.h"
#include "gui/access/ConnectingDialog.h"
#include "gui/access/ConnectionDialog.h"
#include "gui/access/LoginWindow.h"
#include "gui/toolkit/ActionGuard.h"
#include "gui/toolkit/FileDialogs.h"
#include "gui/toolkit/InputBox.h"
#include "gui/toolkit/MessageBox.h"
#include "gui/toolkit/SplashStatus.h"

#include <QApplication>
#include <QWidget>

LoginController::LoginController(QWidget* mainWindow, QObject* parent) : QObject(parent), m_mainWindow(mainWindow) {}

void LoginController::ShowMessage(const QString& title, const QString& text, TDialogKind kind)
{
    ShowDialog(title, text, kind);
}

void LoginController::ShowPlainMessage(const QString& text)
{
    MessageBox::ShowPlain(text);
}

bool LoginController::Ask(const QString& title, const QString& text, TDialogKind kind)
{
    // Only an explicit Yes gives true; No or closing the box gives false.
    return ShowDialog(title, text, kind, TDialogButtons::YesNo) == mrYes;
}

bool LoginController::AskText(const QString& title, const QString& prompt, QString& value, bool masked)
{
    TInputOptions options;
    options.Masked = masked;
    return InputBox::Ask(title, prompt, value, options);
}

QString LoginController::ChooseFile(const QString& title, const QString& filter)
{
    // The login window is the parent while it is open; otherwise the QPointer yields null and the
    // file dialog has no parent.
    return FileDialogs::OpenFileName(m_window.data(), title, filter);
}

bool LoginController::RunLoginWindow()
{
    if (!m_flow)
        return false;
    LoginWindow window;
    m_window = &window;
    // The splash's login status is routed into this window while it runs, and cleared after exec
    // before the window on the stack is destroyed.
    SplashStatusSinks::SetLoginStatus([&window](const QString& text) { window.SetStatus(text); });
    // Every button is a user action of its own; what it runs may be abandoned (the forced log-off).
    LoginWindowFlow& flow = m_flow->Window();
    // Signals that carry the typed key or credentials wrap the flow call in ActionGuard::Run
    // inside a lambda; the parameterless ones use ActionGuard::Guarded directly.
    connect(&window, &LoginWindow::nextClicked, this,
            [&flow](const QString& key) { ActionGuard::Run([&] { flow.Next(key); }); });
    connect(&window, &LoginWindow::accountLoginClicked, this,
            [&flow](const QString& userName, const QString& password) {
                ActionGuard::Run([&] { flow.AccountLogin(userName, password); });
            });
    connect(&window, &LoginWindow::startOverClicked, this, ActionGuard::Guarded([&flow] { flow.StartOver(); }));
    connect(&window, &LoginWindow::credentialsLoginClicked, this,
            ActionGuard::Guarded([&flow] { flow.CredentialsLogin(); }));
    connect(&window, &LoginWindow::accessKeyClicked, this, ActionGuard::Guarded([&flow] { flow.AccessKeyLogin(); }));
    connect(&window, &LoginWindow::helpClicked, this, ActionGuard::Guarded([&flow] { flow.Help(); }));
    connect(&window, &LoginWindow::quitClicked, this, ActionGuard::Guarded([&flow] { flow.Quit(); }));
    const bool loggedIn = window.exec() == QDialog::Accepted;
    SplashStatusSinks::SetLoginStatus({});
    m_window = nullptr;
    return loggedIn;
}

void LoginController::CloseLoginWindow(bool loggedIn)
{
    if (!m_window)
        return;
    if (loggedIn)
        m_window->accept();
    else
        m_window->reject();
}

void LoginController::SetLoginButtonsEnabled(bool enabled)
{
    if (m_window)
        m_window->SetButtonsEnabled(enabled);
}

void LoginController::ShowLoginPanel(TLoginPanel panel)
{
    if (m_window)
        m_window->ShowPanel(panel);
}

void LoginController::SetLoginStatus(const QString& text)
{
    if (m_window)
        m_window->SetStatus(text);
}

bool LoginController::RunConnectionDialog()
{
    if (!m_flow)
        return false;
    // The dialog edits the flow state's settings in place, and its login function runs the flow's
    // ConnectionDialogLogin on them.
    ConnectionDialog dialog(
        m_flow->State().Settings(), [this](QString& error) { return m_flow->Window().ConnectionDialogLogin(error); },
        m_window.data());
    return dialog.exec() == QDialog::Accepted;
}

void LoginController::ShowMainWindow(bool visible)
{
    if (m_mainWindow)
        m_mainWindow->setVisible(visible);
}

bool LoginController::ShowConnecting(LoginCancel* cancel, const QString& host)
{
    // Any previous box is deleted first, so a call with a null cancel only removes the current box
    // and returns false.
    delete m_connecting;
    if (!cancel)
        return false;
    // The box sits over the login window if one is open, otherwise over whatever window is active,
    // which may be none.
    QWidget* over = m_window ? static_cast<QWidget*>(m_window) : QApplication::activeWindow();
    m_connecting = new ConnectingDialog(*cancel, host, over);
    // The box deletes itself when it is closed; because m_connecting is a QPointer it then reads
    // null, and the next delete does nothing.
    m_connecting->setAttribute(Qt::WA_DeleteOnClose);
    m_connecting->show();
    return true;
}

void LoginController::EnableMainWindow(bool enabled)
{
    if (m_mainWindow)
        m_mainWindow->setEnabled(enabled);
}

void LoginController::ShowWelcome(const QString& text)
{
    if (m_hooks.ShowWelcome)
        m_hooks.ShowWelcome(text);
}

void LoginController::StopTimers()
{
    Call(m_hooks.StopTimers);
}

void LoginController::ResumeTimers()
{
    Call(m_hooks.ResumeTimers);
}

void LoginController::StartErrorChecker()
{
    Call(m_hooks.StartErrorChecker);
}

void LoginController::StopErrorChecker()
{
    Call(m_hooks.StopErrorChecker);
}
