/*
 * Runs the program's login paths end to end against a real SSH test host. Its own windows are
 * driven through handlers registered with whenShown, which fill fields and press buttons once a
 * named window appears. Each test builds a fresh AppShell with shell(), whose data folder is a
 * temporary directory. It starts a login with BeginLogin, Login or Authenticate, then checks the
 * login state, the side-bar greeting, the saved login files and a command run through the shell's
 * runner. Dialogs are in test mode, so answers are queued before the step that shows them.
 */
#include "core/app/LoginFlow.h"
#include "core/access/AccountStore.h"
#include "core/access/LoginKey.h"
#include "core/access/LoginState.h"
#include "core/access/SavedLogins.h"
#include "core/platform/AppDataFolder.h"
#include "core/platform/LocalUserName.h"
#include "core/transport/CommandRunner.h"
#include "gui/access/SecurityLoginWindow.h"
#include "gui/app/AppShell.h"
#include "gui/app/AppTimers.h"
#include "gui/app/MainWindow.h"
#include "gui/app/SideBar.h"
#include "gui/app/SideBarButton.h"
#include "gui/files/FileBrowserController.h"
#include "gui/files/FileBrowserPanel.h"
#include "gui/toolkit/ActionGuard.h"
#include "gui/toolkit/FileDialogs.h"
#include "gui/toolkit/InputBox.h"
#include "gui/toolkit/MessageBox.h"
#include "TestHost.h"
#include "UiDriver.h"

#include <QLabel>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <unistd.h>

namespace {

// Only the owner may read or write it.
bool isPrivateFile(const QString& path)
{
    // A missing file, or any group or other bit set, makes the file count as not private.
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    return QFile::exists(path) && (QFile::permissions(path) & others) == QFile::Permissions();
}

// Connection settings as a saved credentials login holds them.
void saveLogin(const TestHost& host, const QString& password)
{
    // A separate LoginState, not the shared instance, so only the file is written and the
    // program's own login is untouched.
    LoginState state;
    state.Settings().Host = host.host;
    state.Settings().Port = host.port;
    state.Settings().Username = host.user;
    state.Settings().Password = password;
    state.SetCurrentLoginFile(SavedLogins::LoginIniPath());
    QVERIFY(SavedLogins::WriteLogin(state));
}

// Fills and submits the connection dialog.
void connectWith(QWidget* dialog, const QString& host, quint16 port, const QString& user, const QString& password)
{
    setField(dialog, "HostEdit", host);
    setField(dialog, "PortEdit", QString::number(port));
    setField(dialog, "UsernameEdit", user);
    setField(dialog, "PasswordEdit", password);
    // The fields are filled before the click, so the submit uses the typed values.
    clickLater(dialog, "ConnectButton");
}

// The whole credentials path of the login window: Credentials Login, then the dialog.
void loginThroughWindow(const TestHost& host)
{
    // Only registers the handlers; the caller starts the login that shows these windows.
    whenShown("LoginWindow", [](QWidget* window) { clickLater(window, "CredentialsLoginButton"); });
    whenShown("ConnectionDialog",
              [host](QWidget* dialog) { connectWith(dialog, host.host, host.port, host.user, host.password); });
}

QString runRemote(TCommandRunner* runner, const QString& command)
{
    QString data;
    runner->RunCommand(command, data, true, true);
    return data;
}

QString administrator()
{
    // The name a credentials login is expected to show, built from the local user name.
    return QStringLiteral("administrator (%1)").arg(LocalUserName());
}

} // namespace

// Logging in with the host's SSH credentials, the saved login, log off, the forced log-off and the
// host-key question, all against the test host through the program's own windows.
class LoginFlowTest : public QObject
{
    Q_OBJECT

private:
    TestHost m_host;
    // The application data folder for every test, so saved logins and known_hosts are written here
    // and not to the user's own folder.
    QTemporaryDir m_dir;
    std::unique_ptr<AppShell> m_shell;

    AppShell& shell()
    {
        // Each call replaces the previous shell, so a reference from an earlier call must not be
        // used afterwards. The timers are stopped after the threads are built, so periodic work
        // runs only where a test starts it.
        m_shell = std::make_unique<AppShell>();
        m_shell->Timers()->BuildThreads();
        m_shell->Timers()->StopTimers();
        return *m_shell;
    }

private slots:
    void initTestCase()
    {
        QString error;
        // Without the test host's settings no test can run, so the whole case fails here.
        if (!TestHost::load(m_host, &error))
            QFAIL(qPrintable(error));
        QVERIFY(m_dir.isValid());
        AppData::SetAppDataFolder(m_dir.path());
        MessageBox::setTestMode(true);
        InputBox::setTestMode(true);
        FileDialogs::setTestMode(true);
    }

    void init()
    {
        LoginState::Instance().Reset();
        MessageBox::clearHistory();
        // Removing every saved login file makes each test start without a saved login, so
        // BeginLogin shows the login window unless the test saved one.
        for (const QString& path : {SavedLogins::LoginIniPath(), SavedLogins::AccessLoginPath(),
                                    SavedLogins::AccountLoginPath(), SavedLogins::PasswordPath()})
            QFile::remove(path);
    }

    void cleanup()
    {
        // Handlers that never fired are cancelled before the shell goes, so they cannot act on a
        // later test's windows.
        cancelDrivers();
        m_shell.reset();
    }

    void credentialsLoginThroughTheDialog()
    {
        AppShell& app = shell();
        QSignalSpy serverReloads(app.Logins(), &LoginFlow::reloadServersRequested);
        QSignalSpy softwareReloads(app.Logins(), &LoginFlow::reloadSoftwareRequested);
        QString portShown;
        whenShown("LoginWindow", [](QWidget* window) { clickLater(window, "CredentialsLoginButton"); });
        whenShown("ConnectionDialog", [&](QWidget* dialog) {
            // The port the dialog shows before it is overwritten; the test expects 22 here.
            portShown = dialog->findChild<QLineEdit*>("PortEdit")->text();
            connectWith(dialog, m_host.host, m_host.port, m_host.user, m_host.password);
        });
        // The checks below rely on BeginLogin returning only after the handlers ran and the login
        // finished.
        QVERIFY(app.Logins()->BeginLogin());

        QCOMPARE(portShown, QString("22"));
        const LoginState& state = LoginState::Instance();
        QCOMPARE(state.Method(), LoginMethod::Credentials);
        QCOMPARE(state.SignedInName(), administrator());
        QCOMPARE(app.Main()->Sidebar()->Welcome(), "Welcome, " + administrator());
        QCOMPARE(runRemote(app.Runner(), "whoami"), m_host.user + "\n");
        QCOMPARE(app.Runner()->ServerErrorCount(), 0);
        // LoginDone ran once for this login.
        QCOMPARE(serverReloads.count(), 1);
        QCOMPARE(softwareReloads.count(), 1);
        // A completed login leaves the refresh timer running.
        QVERIFY(!app.Timers()->Refresh()->IsPaused());
        QVERIFY(MessageBox::history().isEmpty());

        // The saved login, private to the user, read back as it was typed.
        QVERIFY(isPrivateFile(SavedLogins::LoginIniPath()));
        LoginState saved;
        saved.Settings() = ConnectionSettings();
        saved.SetCurrentLoginFile(SavedLogins::LoginIniPath());
        QVERIFY(SavedLogins::ReadLogin(saved));
        QCOMPARE(saved.Settings().Host, m_host.host);
        QCOMPARE(saved.Settings().Port, m_host.port);
        QCOMPARE(saved.Settings().Username, m_host.user);
        QCOMPARE(saved.Settings().Password, m_host.password);
        // known_hosts, written during the login, must also be owner-only.
        QVERIFY(isPrivateFile(AppData::AppDataFolder() + "known_hosts"));
    }

    void accessKeyThroughTheWindowThenAtTheNextStart()
    {
        // An access file made for the host, chosen in the window with its password.
        TAccess rules;
        // Only the GlobalChat bit is set, so the users page is not permitted.
        rules.FPerms = TMainPermsSet::FromBits(quint8(1u << int(TMainPerms::GlobalChat)));
        const QString file = m_dir.filePath("mine.access");
        // The file carries the host's connection settings and the password file-pass, which the
        // queued input text answers.
        QVERIFY(rules.WriteToFile(file, "file-pass", {m_host.host, m_host.port, m_host.user, m_host.password}));
        {
            AppShell& app = shell();
            FileDialogs::setNextFileName(file);
            InputBox::setNextText("file-pass");
            // The file dialog and the password input take the answers queued just above.
            whenShown("LoginWindow", [](QWidget* window) { clickLater(window, "AccessKeyButton"); });
            QVERIFY(app.Logins()->BeginLogin());
            QCOMPARE(LoginState::Instance().Method(), LoginMethod::AccessFile);
            QVERIFY(LoginState::Instance().Access().Enabled);
            QCOMPARE(runRemote(app.Runner(), "echo in"), QString("in\n"));
            QVERIFY(MessageBox::history().isEmpty());
            // Its rules apply: no users page without the right.
            app.Main()->ShowPage(MainWindow::PageUsers);
            // Without the right, the main window shows the permission-error page instead.
            QCOMPARE(app.Main()->CurrentPage(), int(MainWindow::PagePermError));
            // The shell is destroyed inside the block, so its reference goes out of scope before
            // shell() makes the next one.
            m_shell.reset();
        }

        // The next start logs in from the saved file, without the window.
        LoginState::Instance().Reset();
        // The shared state was reset as at a fresh start, so only the saved file can log in.
        AppShell& app = shell();
        bool loginWindowShown = false;
        // Quitting from the window if it appears lets BeginLogin return, so the test fails instead
        // of waiting.
        whenShown("LoginWindow", [&](QWidget* window) {
            loginWindowShown = true;
            clickLater(window, "QuitButton");
        });
        QVERIFY(app.Logins()->BeginLogin());
        QVERIFY(!loginWindowShown);
        QCOMPARE(LoginState::Instance().Method(), LoginMethod::AccessFile);
        QCOMPARE(LoginState::Instance().Access().FPerms, rules.FPerms);
        QCOMPARE(runRemote(app.Runner(), "echo again"), QString("again\n"));
    }

    void accountLoginThroughTheWindowThenAtTheNextStart()
    {
        // An account on the host, as the users manager writes it, and the key its user was given.
        TAccess rules;
        rules.UserID = "John";
        rules.FPerms = TMainPermsSet::FromBits(quint8(1u << int(TMainPerms::GlobalChat)));
        // Writes the account file on the host through its shell, and the command's exit status
        // must be 0.
        QCOMPARE(m_host.shell("mkdir -p ~/Servers/Data/Accounts/Active && printf '%s' '" +
                              AccountStore::AccountFileText(rules, "secret") +
                              "' > ~/Servers/Data/Accounts/Active/John"),
                 0);
        QString key;
        // The login key is made from the host's connection settings and typed into the window.
        QVERIFY(LoginKey::MakeLoginKey({m_host.host, m_host.port, m_host.user, m_host.password}, key));
        {
            AppShell& app = shell();
            whenShown("LoginWindow", [key](QWidget* window) {
                setField(window, "LoginKeyEdit", key);
                clickLater(window, "NextButton");
                // The account fields are filled only once the credentials panel appears after
                // Next.
                whenTrue([window] { return window->findChild<QWidget*>("CredentialsPanel")->isVisible(); },
                         [window] {
                             setField(window, "AccountUsernameEdit", "John");
                             setField(window, "AccountPasswordEdit", "secret");
                             clickLater(window, "AccountLoginButton");
                         });
            });
            QVERIFY(app.Logins()->BeginLogin());
            QVERIFY(MessageBox::history().isEmpty());
            QCOMPARE(LoginState::Instance().Method(), LoginMethod::Account);
            QCOMPARE(app.Main()->Sidebar()->Welcome(), QString("Welcome, John"));
            QCOMPARE(runRemote(app.Runner(), "echo in"), QString("in\n"));
            m_shell.reset();
        }

        // The next start logs in from accesslogin.dat, without the window.
        LoginState::Instance().Reset();
        AppShell& app = shell();
        bool loginWindowShown = false;
        whenShown("LoginWindow", [&](QWidget* window) {
            loginWindowShown = true;
            clickLater(window, "QuitButton");
        });
        QVERIFY(app.Logins()->BeginLogin());
        QVERIFY(!loginWindowShown);
        QCOMPARE(LoginState::Instance().Method(), LoginMethod::Account);
        QCOMPARE(LoginState::Instance().Access().UserID, QString("John"));
        QCOMPARE(app.Main()->Sidebar()->Welcome(), QString("Welcome, John"));
        // Removes the account so that later tests start without it.
        m_host.shell("rm -f ~/Servers/Data/Accounts/Active/John");
    }

    void securityLoginForAnAdministratorTask()
    {
        saveLogin(m_host, m_host.password);
        AppShell& app = shell();
        QVERIFY(app.Logins()->BeginLogin());
        // Counts how often the security login window appears.
        int shown = 0;
        whenShown("SecurityLoginWindow", [&](QWidget* window) {
            ++shown;
            setField(window, "UsernameEdit", m_host.user);
            setField(window, "PasswordEdit", m_host.password);
            clickLater(window, "LoginToServerButton");
        });
        QVERIFY(app.Logins()->Authenticate());
        QCOMPARE(shown, 1);
        // Within a minute (but later than the security login itself) the next task does not ask again.
        QTest::qWait(10);
        QVERIFY(app.Logins()->Authenticate());
        // Still one, because the second Authenticate reused the recent security login.
        QCOMPARE(shown, 1);
    }

    void fileBrowserAsksForTheSecurityLogin()
    {
        saveLogin(m_host, m_host.password);
        AppShell& app = shell();
        QVERIFY(app.Logins()->BeginLogin());
        int shown = 0;
        whenShown("SecurityLoginWindow", [&](QWidget* window) {
            ++shown;
            setField(window, "UsernameEdit", m_host.user);
            setField(window, "PasswordEdit", m_host.password);
            clickLater(window, "LoginToServerButton");
        });
        FileBrowserPanel* panel = app.FileBrowsing()->Panel();
        // The browser stays hidden until the authorisation click has gone through the security
        // login.
        QVERIFY(!panel->BrowserShown());
        // The click runs the security login, answered by the handler above, and then shows the
        // browser.
        app.FileBrowsing()->AuthorisationClick();
        QCOMPARE(shown, 1);
        QVERIFY(panel->BrowserShown());
    }

    void failedAttempts_data()
    {
        QTest::addColumn<int>("port"); // 0: the test host's
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("serverError");
        QTest::newRow("refused password") << 0 << "wrong-password" << true;
        // Port 1 on the test host takes no connection, so this failure is a connection error
        // rather than a refused password.
        QTest::newRow("nothing listening") << 1 << "irrelevant" << false;
    }

    void failedAttempts()
    {
        QFETCH(int, port);
        QFETCH(QString, password);
        QFETCH(bool, serverError);
        AppShell& app = shell();
        if (serverError)
            MessageBox::setNextAnswer(mrOk);
        QSignalSpy serverReloads(app.Logins(), &LoginFlow::reloadServersRequested);
        bool dialogStayedOpen = false;
        QString errorLine;
        bool buttonsBack = false;
        whenShown("LoginWindow", [](QWidget* window) { clickLater(window, "CredentialsLoginButton"); });
        whenShown("ConnectionDialog", [&](QWidget* dialog) {
            // A port of 0 selects the test host's own port.
            connectWith(dialog, m_host.host, port ? quint16(port) : m_host.port, m_host.user, password);
            auto* error = dialog->findChild<QLabel*>("ConnectionError");
            // The attempt is over once the box was shown or the error line filled in.
            whenTrue([=] { return !MessageBox::history().isEmpty() || error->isVisible(); },
                     [&, dialog, error] {
                         // The dialog must still be open when the attempt has ended.
                         dialogStayedOpen = dialog->isVisible();
                         errorLine = error->isVisible() ? error->text() : QString();
                         // Cancelling returns to the login window. Once its buttons are enabled
                         // again the attempt is fully over, and Quit ends the login.
                         clickLater(dialog, "CancelButton");
                         whenShown("LoginWindow", [&](QWidget* window) {
                             whenTrue(
                                 [=] { return window->findChild<QWidget*>("CredentialsLoginButton")->isEnabled(); },
                                 [&, window] {
                                     buttonsBack = true;
                                     clickLater(window, "QuitButton");
                                 });
                         });
                     });
        });
        // Quit makes BeginLogin fail.
        QVERIFY(!app.Logins()->BeginLogin());

        QVERIFY(dialogStayedOpen);
        QVERIFY(buttonsBack);
        QCOMPARE(serverReloads.count(), 0);
        // A failed attempt saves no login.
        QVERIFY(!QFile::exists(SavedLogins::LoginIniPath()));
        if (serverError) {
            QCOMPARE(MessageBox::history().size(), 1);
            QVERIFY(MessageBox::history().first().plain);
            QCOMPARE(MessageBox::history().first().text, QString("Server Error"));
            QCOMPARE(errorLine, QString());
        } else {
            QVERIFY(MessageBox::history().isEmpty());
            QVERIFY2(errorLine.startsWith("Could not connect: "), qPrintable(errorLine));
        }
    }

    // A host that takes the connection but never answers: the box over the windows cancels the
    // attempt, which then ends without an error to show.
    void connectingCanBeCancelled()
    {
        // Accepts connections but never sends anything, so the login waits until it is cancelled.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        AppShell& app = shell();
        ConnectionSettings& settings = LoginState::Instance().Settings();
        settings.Host = QStringLiteral("127.0.0.1");
        settings.Port = silent.serverPort();
        settings.Username = m_host.user;
        settings.Password = m_host.password;
        bool cancelled = false;
        whenShown("ConnectingDialog", [&](QWidget* dialog) {
            QVERIFY(dialog->isModal());
            // For looking at the box: VELMORA_SCREENSHOT_DIR=... under a real display.
            const QString shots = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
            if (!shots.isEmpty())
                dialog->grab().save(shots + "/connecting.png");
            cancelled = true;
            clickLater(dialog, "ConnectingCancelButton");
        });
        // Login returns false after the cancel.
        QVERIFY(!app.Logins()->Login(true));
        QVERIFY(cancelled);
        // A cancelled attempt leaves no error text.
        QCOMPARE(app.Logins()->LastLoginError(), QString());
        QVERIFY(MessageBox::history().isEmpty());
        const auto connectingShown = [] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (widget->objectName() == QLatin1String("ConnectingDialog") && widget->isVisible())
                    return true;
            return false;
        };
        // The connecting box may close after Login has returned, so its visibility is polled.
        QTRY_VERIFY(!connectingShown());
    }

    void savedLoginAtTheNextStart()
    {
        // A working saved login lets BeginLogin sign in without the window.
        saveLogin(m_host, m_host.password);
        AppShell& app = shell();
        bool loginWindowShown = false;
        whenShown("LoginWindow", [&](QWidget* window) {
            loginWindowShown = true;
            clickLater(window, "QuitButton");
        });
        QVERIFY(app.Logins()->BeginLogin());
        QVERIFY(!loginWindowShown);
        QCOMPARE(LoginState::Instance().Method(), LoginMethod::Credentials);
        QCOMPARE(app.Main()->Sidebar()->Welcome(), "Welcome, " + administrator());
        QCOMPARE(runRemote(app.Runner(), "echo ready"), QString("ready\n"));
    }

    void savedLoginThatNoLongerWorks()
    {
        // A saved login whose password the host refuses.
        saveLogin(m_host, "changed-since");
        AppShell& app = shell();
        // The Server Error box is answered with Ok; the login window then shows, and Quit ends the
        // start.
        MessageBox::setNextAnswer(mrOk);
        bool loginWindowShown = false;
        whenShown("LoginWindow", [&](QWidget* window) {
            loginWindowShown = true;
            clickLater(window, "QuitButton");
        });
        QVERIFY(!app.Logins()->BeginLogin());
        QVERIFY(loginWindowShown);
        QCOMPARE(MessageBox::history().size(), 1);
        QCOMPARE(MessageBox::history().first().text, QString("Server Error"));
        QCOMPARE(LoginState::Instance().Method(), LoginMethod::None);
        // The failed start leaves the state logged off, with the name "unknown".
        QCOMPARE(LoginState::Instance().SignedInName(), QString("unknown"));
        // Nothing is deleted: the next start tries it again.
        QVERIFY(QFile::exists(SavedLogins::LoginIniPath()));
    }

    void logOffAndLogInAgain()
    {
        saveLogin(m_host, m_host.password);
        AppShell& app = shell();
        QVERIFY(app.Logins()->BeginLogin());
        app.Main()->show();
        QVERIFY(QTest::qWaitForWindowExposed(app.Main()));

        // Log off from the side bar: the saved login is gone and the login window shows.
        QSignalSpy serverReloads(app.Logins(), &LoginFlow::reloadServersRequested);
        bool mainHiddenMeanwhile = false;
        whenShown("LoginWindow", [&](QWidget* window) {
            // Checked when the login window appears: by then the main window must be hidden and
            // the saved login removed.
            mainHiddenMeanwhile = !app.Main()->isVisible() && !QFile::exists(SavedLogins::LoginIniPath());
            clickLater(window, "CredentialsLoginButton");
        });
        whenShown("ConnectionDialog", [&](QWidget* dialog) {
            connectWith(dialog, m_host.host, m_host.port, m_host.user, m_host.password);
        });
        // The checks after the click rely on the log-off and the new login both finishing within
        // it.
        app.Main()->Sidebar()->Button(SideBar::TagLogOff)->click();
        QVERIFY(mainHiddenMeanwhile);
        QVERIFY(app.Main()->isVisible());
        // The new login reloads the servers once.
        QCOMPARE(serverReloads.count(), 1);
        QCOMPARE(LoginState::Instance().Method(), LoginMethod::Credentials);
        // The new login saved itself again.
        QVERIFY(QFile::exists(SavedLogins::LoginIniPath()));
        QCOMPARE(runRemote(app.Runner(), "echo again"), QString("again\n"));

        // Log off and quit: the program ends, and the next start has no saved login.
        QSignalSpy terminate(app.Logins(), &LoginFlow::terminateRequested);
        // Quitting from the window instead of logging in asks the program to end.
        whenShown("LoginWindow", [](QWidget* window) { clickLater(window, "QuitButton"); });
        app.Main()->Sidebar()->Button(SideBar::TagLogOff)->click();
        QCOMPARE(terminate.count(), 1);
        QVERIFY(app.Terminated());
        // This log-off removed the saved login, and nothing saved a new one.
        QVERIFY(!QFile::exists(SavedLogins::LoginIniPath()));
        QCOMPARE(LoginState::Instance().Method(), LoginMethod::None);
    }

    void fiveTransportFailures_data()
    {
        QTest::addColumn<int>("answer");
        // A Yes to the question logs back in directly; a No goes through the login window, driven
        // by loginThroughWindow.
        QTest::newRow("log back in") << int(mrYes);
        QTest::newRow("login window instead") << int(mrNo);
    }

    void fiveTransportFailures()
    {
        QFETCH(int, answer);
        saveLogin(m_host, m_host.password);
        AppShell& app = shell();
        QVERIFY(app.Logins()->BeginLogin());
        app.Main()->show();
        QVERIFY(QTest::qWaitForWindowExposed(app.Main()));

        // A command answered: the connection is now served by the user's own sshd process.
        QCOMPARE(runRemote(app.Runner(), "echo up"), QString("up\n"));
        // Cut the connection from the host's side: end the user's per-connection sshd processes.
        const QStringList kill{"pkill", "-u", m_host.user, "sshd"};
        // pkill needs rights over the host's sshd processes. As root it runs directly, otherwise
        // through sudo -n, which fails instead of asking for a password.
        if (geteuid() == 0)
            QProcess::execute(kill.first(), kill.mid(1));
        else
            QProcess::execute("sudo", QStringList{"-n"} + kill);
        // Gives the killed connection time to drop before commands are sent.
        QTest::qWait(300);

        int completed = 0;
        // Each try runs inside ActionGuard::Run, which returns true when its action ran to the
        // end. Every RunCommand is expected to fail with an "Error Code-1: " message.
        for (int i = 1; i <= TCommandRunner::MaxServerErrors; ++i) {
            if (ActionGuard::Run([&] {
                    QString data;
                    QVERIFY(!app.Runner()->RunCommand("true", data, true, false));
                    QVERIFY2(data.startsWith("Error Code-1: "), qPrintable(data));
                }))
                ++completed;
        }
        // The fifth failure abandoned its action and logged off.
        QCOMPARE(completed, TCommandRunner::MaxServerErrors - 1);
        // Logged off: the main window is disabled, refresh is paused and the error-checker timer
        // is running.
        QVERIFY(!app.Main()->isEnabled());
        QCOMPARE(LoginState::Instance().Method(), LoginMethod::None);
        QVERIFY(app.Timers()->Refresh()->IsPaused());
        QVERIFY(app.Timers()->ErrorChecker()->isActive());
        // No question yet, because the question appears only later, as the wait below shows.
        QVERIFY(MessageBox::history().isEmpty());

        // Queued before the question appears, so it answers it.
        MessageBox::setNextAnswer(TModalResult(answer));
        if (answer == mrNo)
            loginThroughWindow(m_host);
        // Waits up to 5 s for the question.
        QTRY_VERIFY_WITH_TIMEOUT(!MessageBox::history().isEmpty(), 5000);
        const MessageBox::Shown question = MessageBox::history().first();
        QCOMPARE(question.title, QString("Error and errors"));
        QCOMPARE(question.text,
                 QString("Way to many server errors were encountered. So we logged you off. Log back in?"));
        QCOMPARE(question.kind, TDialogKind::Question);
        QCOMPARE(question.buttons, TDialogButtons::YesNo);

        // Either answer must end logged in again within 10 s, with the error state cleared.
        QTRY_COMPARE_WITH_TIMEOUT(LoginState::Instance().Method(), LoginMethod::Credentials, 10000);
        QTRY_VERIFY(app.Main()->isVisible());
        QVERIFY(app.Main()->isEnabled());
        QVERIFY(!app.Timers()->ErrorChecker()->isActive());
        QVERIFY(!app.Timers()->Refresh()->IsPaused());
        // The error count starts over after the new login.
        QCOMPARE(app.Runner()->ServerErrorCount(), 0);
        QCOMPARE(runRemote(app.Runner(), "echo back"), QString("back\n"));
    }

    void changedHostKeyIsAsked_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("loggedIn");
        QTest::newRow("refused") << int(mrNo) << false;
        QTest::newRow("trusted") << int(mrYes) << true;
    }

    void changedHostKeyIsAsked()
    {
        QFETCH(int, answer);
        QFETCH(bool, loggedIn);
        // Record other keys of every type for the host, as if it had been reinstalled.
        QTemporaryDir keys;
        QByteArray knownHosts;
        // Fresh key pairs of three types, made without a passphrase, are recorded for the host.
        // Whichever type the host offers, its real key then differs from the recorded one.
        for (const QString type : {"ed25519", "rsa", "ecdsa"}) {
            const QString file = keys.filePath(type);
            QCOMPARE(QProcess::execute("ssh-keygen", {"-q", "-t", type, "-N", "", "-f", file}), 0);
            QFile pub(file + ".pub");
            QVERIFY(pub.open(QIODevice::ReadOnly));
            // A public-key line reads "type base64 comment". The first two fields go into a
            // known_hosts line of the form "[host]:port type key".
            const QList<QByteArray> fields = pub.readAll().split(' ');
            knownHosts += QString("[%1]:%2 ").arg(m_host.host).arg(m_host.port).toUtf8() + fields.at(0) + ' ' +
                          fields.at(1) + '\n';
        }
        const QString knownHostsPath = AppData::AppDataFolder() + "known_hosts";
        QFile file(knownHostsPath);
        // Truncate replaces any known_hosts left by earlier tests.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(knownHosts);
        file.close();

        AppShell& app = shell();
        ConnectionSettings& settings = LoginState::Instance().Settings();
        settings.Host = m_host.host;
        settings.Port = m_host.port;
        settings.Username = m_host.user;
        settings.Password = m_host.password;
        MessageBox::setNextAnswer(TModalResult(answer));
        // Login's result follows the answer given to the host-key question.
        QCOMPARE(app.Logins()->Login(false), loggedIn);
        QCOMPARE(MessageBox::history().size(), 1);
        QCOMPARE(MessageBox::history().first().title, QString("Host key changed"));
        QCOMPARE(MessageBox::history().first().buttons, TDialogButtons::YesNo);
        // The question shows the new key's SHA256 fingerprint.
        QVERIFY(MessageBox::history().first().text.contains("SHA256:"));
        // A refused key leaves an error text, and a trusted one leaves none.
        QCOMPARE(app.Logins()->LastLoginError().isEmpty(), loggedIn);

        // Once trusted, the new key is recorded and not asked about again.
        if (loggedIn) {
            MessageBox::clearHistory();
            QVERIFY(app.Logins()->Login(true));
            QVERIFY(MessageBox::history().isEmpty());
        }
        // Removed so that later tests start without the recorded keys.
        QFile::remove(knownHostsPath);
    }
};

QTEST_MAIN(LoginFlowTest)
#include "LoginFlowTest.moc"
