#pragma once

#include "core/platform/MessageKind.h"

#include <QString>

// What the login flow needs from the windows around it: message boxes, the login window and its
// connection dialog, the main window, the welcome line and the main window's timers.
class ILoginUi
{
public:
    virtual ~ILoginUi() = default;

    // A message box with an OK button.
    virtual void ShowMessage(const QString& title, const QString& text, TDialogKind kind) = 0;
    // The plain system box with one OK button ("Server Error").
    virtual void ShowPlainMessage(const QString& text) = 0;
    // A box with Yes and No; true only for Yes.
    virtual bool Ask(const QString& title, const QString& text, TDialogKind kind) = 0;

    // Shows the login window modally and returns when it has closed: true when it closed with a
    // login. Its buttons call the login flow's window operations (CredentialsLogin...).
    virtual bool RunLoginWindow() = 0;
    // Closes the open login window; loggedIn is what RunLoginWindow then returns.
    virtual void CloseLoginWindow(bool loggedIn) = 0;
    // The login window's buttons, disabled together while an attempt runs.
    virtual void SetLoginButtonsEnabled(bool enabled) = 0;
    // The connection dialog over the login window, modal. It shows the connection settings; its
    // "Connect" stores the fields there and calls LoginFlow::ConnectionDialogLogin, and it closes
    // when that succeeded. True when it closed with a login.
    virtual bool RunConnectionDialog() = 0;

    virtual void ShowMainWindow(bool visible) = 0;
    virtual void EnableMainWindow(bool enabled) = 0;
    // The side bar's welcome line.
    virtual void ShowWelcome(const QString& text) = 0;

    // StopTimers and ResumeTimers of the main window (the refresh thread with them).
    virtual void StopTimers() = 0;
    virtual void ResumeTimers() = 0;
    // The ErrorChecker timer, which asks the log-back-in question when it fires.
    virtual void StartErrorChecker() = 0;
    virtual void StopErrorChecker() = 0;
};
