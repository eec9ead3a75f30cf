#pragma once

#include "core/access/AccountStore.h"
#include "core/access/LoginKey.h"
#include "core/access/LoginState.h"
#include "core/access/SavedLogins.h"
#include "core/app/ILoginUi.h"
#include "core/app/LoginFlow.h"
#include "core/remotefs/RemoteFiles.h"
#include "core/transport/CommandRunner.h"
#include "CountingRunner.h"
#include "TestHost.h"

#include <QFile>
#include <QtTest>

#include <functional>
#include <memory>

// The windows of the login flow, played by a script: what the flow asked them is recorded in order.
class RecordingLoginUi : public ILoginUi
{
public:
    QStringList calls;
    QList<bool> answers;            // for Ask, in order; No when none is left
    QStringList texts;              // for AskText, in order; Cancel when none is left
    QStringList files;              // for ChooseFile, in order; Cancel when none is left
    std::function<void()> inWindow; // what the user does in the login window (nothing: Quit)
    std::function<bool()> inDialog; // the connection dialog; true when it closed with a login
    bool windowResult = false;

    void ShowMessage(const QString& title, const QString& text, TDialogKind) override
    {
        calls << "message " + title + ": " + text;
    }
    void ShowPlainMessage(const QString& text) override { calls << "plain " + text; }
    bool Ask(const QString& title, const QString&, TDialogKind) override
    {
        calls << "ask " + title;
        return !answers.isEmpty() && answers.takeFirst();
    }
    bool AskText(const QString& title, const QString& prompt, QString& value, bool masked) override
    {
        calls << QString("input %1 / %2%3").arg(title, prompt, masked ? " (masked)" : "");
        if (texts.isEmpty())
            return false;
        value = texts.takeFirst();
        return true;
    }
    QString ChooseFile(const QString& title, const QString& filter) override
    {
        calls << "file " + title + " / " + filter;
        return files.isEmpty() ? QString() : files.takeFirst();
    }
    bool RunLoginWindow() override
    {
        calls << "login window";
        windowResult = false;
        if (inWindow)
            inWindow();
        calls << "login window closed";
        return windowResult;
    }
    void CloseLoginWindow(bool loggedIn) override
    {
        calls << QString("close window %1").arg(loggedIn);
        windowResult = loggedIn;
    }
    void SetLoginButtonsEnabled(bool enabled) override { calls << QString("buttons %1").arg(enabled); }
    void ShowLoginPanel(TLoginPanel panel) override
    {
        static const char* names[] = {"key entry", "credentials", "working"};
        calls << QString("panel %1").arg(names[int(panel)]);
    }
    void SetLoginStatus(const QString& text) override { calls << "status " + text; }
    bool RunConnectionDialog() override
    {
        calls << "connection dialog";
        return inDialog && inDialog();
    }
    void ShowMainWindow(bool visible) override { calls << QString("main window shown %1").arg(visible); }
    void EnableMainWindow(bool enabled) override { calls << QString("main window enabled %1").arg(enabled); }
    void ShowWelcome(const QString& text) override { calls << "welcome " + text; }
    void StopTimers() override { calls << "stop timers"; }
    void ResumeTimers() override { calls << "resume timers"; }
    void StartErrorChecker() override { calls << "error checker on"; }
    void StopErrorChecker() override { calls << "error checker off"; }
};

// One login flow on a command runner of its own, the windows recorded, the saved logins in the
// test's app-data folder, the accounts in the test host's account folders (emptied first).
struct LoginRig
{
    const TestHost& host;
    LoginState state;
    TCommandRunner runner;
    RecordingLoginUi ui;
    CountingRunner counting{runner}; // the account store's commands
    RemoteFiles files{counting};
    AccountStore accounts{files};
    LoginFlow flow;

    explicit LoginRig(const TestHost& testHost) : host(testHost), flow(runner, state, ui)
    {
        host.shell("mkdir -p ~/Servers/Data/Accounts/Active ~/Servers/Data/Accounts/Inactive && "
                   "rm -f ~/Servers/Data/Accounts/Active/* ~/Servers/Data/Accounts/Inactive/*");
        for (const QString& path : {SavedLogins::LoginIniPath(), SavedLogins::AccessLoginPath(),
                                    SavedLogins::AccountLoginPath(), SavedLogins::PasswordPath()})
            QFile::remove(path);
        flow.SetAccounts(&accounts);
        runner.SetForcedLogOffHandler([this] { flow.ForcedLogOff(); });
    }

    RemoteWorkGate& gate() { return runner.Gate(); }

    ConnectionSettings hostSettings(const QString& password) const
    {
        return {host.host, host.port, host.user, password};
    }

    // The host's settings as a login key (unreachable: a port where nothing listens).
    QString loginKey(bool reachable = true) const
    {
        ConnectionSettings settings = hostSettings(host.password);
        if (!reachable)
            settings.Port = 1;
        QString key;
        LoginKey::MakeLoginKey(settings, key);
        return key;
    }

    void saveLogin(const QString& password)
    {
        LoginState saved;
        saved.Settings() = hostSettings(password);
        saved.SetCurrentLoginFile(SavedLogins::LoginIniPath());
        QVERIFY(SavedLogins::WriteLogin(saved));
    }

    // An access file for the host (host mode) with the given rights.
    static TAccess fileAccess()
    {
        TAccess access;
        access.FPerms = TMainPermsSet::FromBits(1u << int(TMainPerms::ViewUsers));
        access.FDefaultAccess.ViewServer = true;
        return access;
    }
    void writeAccessFile(const QString& path, const QString& password, bool reachable = true)
    {
        ConnectionSettings settings = hostSettings(host.password);
        if (!reachable)
            settings.Port = 1;
        QVERIFY(fileAccess().WriteToFile(path, password, settings));
    }

    void saveAccountLogin(const QString& key, const QString& userName, const QString& password)
    {
        QVERIFY(SavedLogins::WriteAccountLogin({key, userName, password}));
    }

    // An account file on the host, as the users manager writes it: password "secret", may chat.
    void addAccount(const QString& userName = "John", bool enabled = true)
    {
        TAccess access;
        access.UserID = userName;
        access.FPerms = TMainPermsSet::FromBits(quint8(1u << int(TMainPerms::GlobalChat)));
        const QString path = TAccount{userName, enabled}.GetFileName();
        QCOMPARE(host.shell("printf '%s' '" + AccountStore::AccountFileText(access, "secret") + "' > " + path), 0);
    }

    // The connection dialog as the user fills it in and presses "Connect" until it closes or the
    // user cancels: one attempt per port and password.
    std::function<bool()> dialogTrying(QList<QPair<quint16, QString>> attempts, QStringList* errors = nullptr)
    {
        return [this, attempts, errors] {
            for (const auto& attempt : attempts) {
                state.Settings() = {host.host, attempt.first, host.user, attempt.second};
                QString error;
                const bool ok = flow.Window().ConnectionDialogLogin(error);
                if (errors)
                    *errors << error;
                if (ok)
                    return true;
            }
            return false;
        };
    }

    // "Credentials Login" in the login window, with the right password at the first try.
    std::function<void()> credentialsLogin()
    {
        ui.inDialog = dialogTrying({{host.port, host.password}});
        return [this] { flow.Window().CredentialsLogin(); };
    }

    QString remote(const QString& command)
    {
        const TCommandResult result = runner.Run(command, true);
        return result.ok() ? result.Output() : result.ErrorText();
    }
};

// The calls of one successful login's LoginDone, as the UI sees them.
inline QStringList loginDoneCalls(const QString& name = LoginFlow::AdministratorName())
{
    return {"welcome Welcome, " + name, "resume timers"};
}
