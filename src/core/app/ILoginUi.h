#pragma once

#include "core/platform/MessageKind.h"

#include <QString>

class LoginCancel;

// What the login flow needs from the windows around it: message boxes, the login window and its
// connection dialog, the main window, the welcome line and the main window's timers.
// The login window's panels; exactly one shows at a time.
enum class TLoginPanel
{
    KeyEntry,    // the login key and "Next" (the first panel)
    Credentials, // an account's user name and password, "Login with account" and "Start over"
    Working,     // "Authenticating with server..." while an account login runs
};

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
    // An input box (masked: the text shows as bullets); true when OK was pressed, value is the text.
    virtual bool AskText(const QString& title, const QString& prompt, QString& value, bool masked) = 0;
    // A file-open dialog (filter in Qt's form); empty text when cancelled.
    virtual QString ChooseFile(const QString& title, const QString& filter) = 0;

    // Shows the login window modally and returns when it has closed: true when it closed with a
    // login. Its buttons call LoginWindowFlow, the window's operations.
    virtual bool RunLoginWindow() = 0;
    // Closes the open login window; loggedIn is what RunLoginWindow then returns.
    virtual void CloseLoginWindow(bool loggedIn) = 0;
    // "Credentials Login", "Access Key", "Login with account" and "Start over", disabled together
    // while an attempt runs.
    virtual void SetLoginButtonsEnabled(bool enabled) = 0;
    virtual void ShowLoginPanel(TLoginPanel panel) = 0;
    // The login window's status line.
    virtual void SetLoginStatus(const QString& text) = 0;
    // The connection dialog over the login window, modal. It shows the connection settings; its
    // "Connect" stores the fields there and calls LoginWindowFlow::ConnectionDialogLogin; it closes
    // when that succeeded. True when it closed with a login.
    virtual bool RunConnectionDialog() = 0;

    // While a connection is being made: a modal window with a Cancel button that calls
    // cancel->Cancel(); cancel is null when the attempt is over and the window goes. True when such
    // a window shows (then the user's input goes on during the attempt); without one the attempt
    // cannot be cancelled and input waits.
    virtual bool ShowConnecting(LoginCancel* cancel, const QString& host)
    {
        Q_UNUSED(cancel);
        Q_UNUSED(host);
        return false;
    }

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
