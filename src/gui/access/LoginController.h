#pragma once

#include "core/app/ILoginUi.h"

#include <QObject>
#include <QPointer>

#include <functional>

class ConnectingDialog;
class LoginFlow;
class LoginWindow;
class QWidget;

// The windows of the login flow: the login window with its connection dialog, the message boxes,
// the main window's visibility and the welcome line. The flow itself is LoginFlow; the timers and
// the welcome line are hooks that the application fills in.
class LoginController : public QObject, public ILoginUi
{
    Q_OBJECT

public:
    struct Hooks
    {
        std::function<void()> StopTimers;
        std::function<void()> ResumeTimers;
        std::function<void()> StartErrorChecker;
        std::function<void()> StopErrorChecker;
        std::function<void(const QString&)> ShowWelcome;
    };

    explicit LoginController(QWidget* mainWindow, QObject* parent = nullptr);

    // The flow whose window operations the login window's buttons call.
    void SetFlow(LoginFlow* flow) { m_flow = flow; }
    void SetHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    // ILoginUi
    void ShowMessage(const QString& title, const QString& text, TDialogKind kind) override;
    void ShowPlainMessage(const QString& text) override;
    bool Ask(const QString& title, const QString& text, TDialogKind kind) override;
    bool AskText(const QString& title, const QString& prompt, QString& value, bool masked) override;
    QString ChooseFile(const QString& title, const QString& filter) override;
    bool RunLoginWindow() override;
    void CloseLoginWindow(bool loggedIn) override;
    void SetLoginButtonsEnabled(bool enabled) override;
    void ShowLoginPanel(TLoginPanel panel) override;
    void SetLoginStatus(const QString& text) override;
    bool RunConnectionDialog() override;
    bool ShowConnecting(LoginCancel* cancel, const QString& host) override;
    void ShowMainWindow(bool visible) override;
    void EnableMainWindow(bool enabled) override;
    void ShowWelcome(const QString& text) override;
    void StopTimers() override;
    void ResumeTimers() override;
    void StartErrorChecker() override;
    void StopErrorChecker() override;

private:
    static void Call(const std::function<void()>& hook)
    {
        if (hook)
            hook();
    }

    QPointer<QWidget> m_mainWindow;
    QPointer<LoginWindow> m_window;
    QPointer<ConnectingDialog> m_connecting;
    LoginFlow* m_flow = nullptr;
    Hooks m_hooks;
};
