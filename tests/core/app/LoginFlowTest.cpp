/*
 * Drives LoginFlow against a real test host, with no windows shown. initTestCase loads the host
 * once and points the app-data folder at a temporary directory. init builds a fresh LoginRig
 * before each test function and each data row, and cleanup destroys it, so every case starts with
 * no saved logins and empty account folders. Each case compares the recorded UI calls with an
 * expected list. It then checks the login method, the signed-in name, the remote-work gate's
 * reasons and generation, and which saved-login files exist.
 */
#include "LoginFixture.h"

#include "core/platform/AppDataFolder.h"
#include "core/platform/SilentAbort.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The login flow without windows, against the test host: the start-up order with the saved logins,
// the credentials login through the login window, log off, the forced log-off with its question,
// and the remote-work gate.
class LoginFlowTest : public QObject
{
    Q_OBJECT

private:
    // Host, port, user, password and a shell on the host, read once by TestHost::load.
    TestHost m_host;
    // Outlives every rig, so saved-login files written during a case stay inside it.
    QTemporaryDir m_dir;
    // Replaced for every row; cleanup resets it so no runner or session survives into the next
    // case.
    std::unique_ptr<LoginRig> m_rig;

    // Reasons of 0 means nothing keeps the gate closed. "whoami" returning the host user with its
    // newline shows that commands really run on the new session.
    void loggedInAsAdministrator()
    {
        QCOMPARE(m_rig->state.Method(), LoginMethod::Credentials);
        QCOMPARE(m_rig->state.SignedInName(), LoginFlow::AdministratorName());
        QCOMPARE(m_rig->remote("whoami"), m_host.user + "\n");
        QCOMPARE(m_rig->gate().Reasons(), 0u);
    }

private slots:
    void initTestCase()
    {
        QString error;
        // QFAIL here fails the whole test case, since no test can run without a host.
        if (!TestHost::load(m_host, &error))
            QFAIL(qPrintable(error));
        QVERIFY(m_dir.isValid());
        // Set before init builds the first rig.
        AppData::SetAppDataFolder(m_dir.path());
    }

    void init() { m_rig = std::make_unique<LoginRig>(m_host); }
    void cleanup() { m_rig.reset(); }

    void startUpOrder_data()
    {
        QTest::addColumn<QString>("saved"); // the password in login.ini; none: no file
        QTest::addColumn<bool>("logInThroughWindow");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QStringList>("calls");
        // inWindow is unset, so the recording login window closes at once with false, which stands
        // for Quit.
        const QStringList window{"stop timers", "login window", "login window closed", "resume timers"};
        // LoginDone's calls come inside the connection dialog, before the window is closed with a
        // login.
        const QStringList throughWindow = QStringList{"stop timers", "login window", "buttons 0", "connection dialog"} +
                                          loginDoneCalls() +
                                          QStringList{"close window 1", "login window closed", "resume timers"};
        QTest::newRow("saved login works: no window") << "right" << false << true << loginDoneCalls();
        // A refused saved login reports "Server Error" as a plain message before the window opens.
        QTest::newRow("saved login refused, then quit")
            << "wrong" << false << false << QStringList{"plain Server Error"} + window;
        QTest::newRow("saved login refused, then the window")
            << "wrong" << true << true << QStringList{"plain Server Error"} + throughWindow;
        QTest::newRow("nothing saved, quit") << "" << false << false << window;
        QTest::newRow("nothing saved, the window") << "" << true << true << throughWindow;
    }

    void startUpOrder()
    {
        QFETCH(QString, saved);
        QFETCH(bool, logInThroughWindow);
        QFETCH(bool, loggedIn);
        QFETCH(QStringList, calls);
        // "right" saves the host's password, any other non-empty value saves one that no longer
        // works, and empty saves nothing.
        if (!saved.isEmpty())
            m_rig->saveLogin(saved == "right" ? m_host.password : QString("changed-since"));
        if (logInThroughWindow)
            m_rig->ui.inWindow = m_rig->credentialsLogin();
        QSignalSpy reloads(&m_rig->flow, &LoginFlow::reloadServersRequested);
        QSignalSpy software(&m_rig->flow, &LoginFlow::reloadSoftwareRequested);
        // What the gate said while the reloads of LoginDone ran.
        unsigned reasonsAtReload = 0;
        // The lambda runs at the signal, inside LoginDone, so it sees the gate's reasons during
        // the reloads.
        connect(&m_rig->flow, &LoginFlow::reloadServersRequested, this,
                [&] { reasonsAtReload = m_rig->gate().Reasons(); });
        // Before BeginLogin the gate is closed for LoggedOff.
        QVERIFY(m_rig->gate().IsClosed(RemoteWorkGate::LoggedOff));

        QCOMPARE(m_rig->flow.BeginLogin(), loggedIn);
        QCOMPARE(m_rig->ui.calls, calls);
        QCOMPARE(reloads.count(), loggedIn ? 1 : 0);
        QCOMPARE(software.count(), loggedIn ? 1 : 0);
        if (loggedIn) {
            loggedInAsAdministrator();
            // During the reloads LoggedOff is already lifted and only LoggingIn remains.
            QCOMPARE(reasonsAtReload, unsigned(RemoteWorkGate::LoggingIn));
            QVERIFY(QFile::exists(SavedLogins::LoginIniPath()));
        } else {
            QCOMPARE(m_rig->state.Method(), LoginMethod::None);
            // "unknown" is the signed-in name when nobody is logged in.
            QCOMPARE(m_rig->state.SignedInName(), QString("unknown"));
            QCOMPARE(m_rig->gate().Reasons(), unsigned(RemoteWorkGate::LoggedOff));
            // A saved login that failed is kept for the next start.
            QCOMPARE(QFile::exists(SavedLogins::LoginIniPath()), !saved.isEmpty());
        }
    }

    // The rows show the order login.ini, then the access file, then the account login, each
    // failure falling through to the next. In the method column, 1 is Credentials (see
    // loggedInAsAdministrator), 2 the access file and 3 the account.
    void savedLoginsInOrder_data()
    {
        QTest::addColumn<QString>("ini");     // login.ini: right, wrong (password) or none
        QTest::addColumn<QString>("access");  // login.access: right, wrong (password.dat), unreachable or none
        QTest::addColumn<QString>("account"); // accesslogin.dat: right, wrong, disabled, john, invalid key or none
        QTest::addColumn<int>("method");      // afterwards; 0: the login window showed and the user quit
        QTest::addColumn<QStringList>("calls");
        const QStringList window{"stop timers", "login window", "login window closed", "resume timers"};
        const QString wrongAccess = "message Incorrect Password: The password you entered is either incorrect, or "
                                    "the access file is corrupt";
        // An access-file login signs in under the name "unknown".
        QTest::newRow("access file") << ""
                                     << "right"
                                     << "" << 2 << loginDoneCalls("unknown");
        QTest::newRow("access file with a wrong saved password, then the window")
            << ""
            << "wrong"
            << "" << 0 << QStringList{wrongAccess} + window;
        QTest::newRow("access file with a wrong saved password, then the account")
            << ""
            << "wrong"
            << "right" << 3 << QStringList{wrongAccess} + loginDoneCalls("John");
        // Port 1 has nothing listening; this failure shows no message before the window.
        QTest::newRow("access file for a host that does not answer") << ""
                                                                     << "unreachable"
                                                                     << "" << 0 << window;
        QTest::newRow("account") << ""
                                 << ""
                                 << "right" << 3 << loginDoneCalls("John");
        QTest::newRow("credentials before the account") << "right"
                                                        << ""
                                                        << "right" << 1 << loginDoneCalls();
        QTest::newRow("credentials refused, then the account")
            << "wrong"
            << ""
            << "right" << 3 << QStringList{"plain Server Error"} + loginDoneCalls("John");
        QTest::newRow("all three: credentials first") << "right"
                                                      << "right"
                                                      << "right" << 1 << loginDoneCalls();
        // A disabled account, like a name in another letter case, goes silently to the window.
        QTest::newRow("disabled account: silently the window") << ""
                                                               << ""
                                                               << "disabled" << 0 << window;
        QTest::newRow("name in another letter case") << ""
                                                     << ""
                                                     << "john" << 0 << window;
        QTest::newRow("account with another password now")
            << ""
            << ""
            << "wrong" << 0 << QStringList{"message Incorrect password: The password is incorrect."} + window;
        QTest::newRow("invalid key") << ""
                                     << ""
                                     << "invalid key" << 0
                                     << QStringList{"message Invalid key: Sorry, that key is invalid."} + window;
    }

    void savedLoginsInOrder()
    {
        QFETCH(QString, ini);
        QFETCH(QString, access);
        QFETCH(QString, account);
        QFETCH(int, method);
        QFETCH(QStringList, calls);
        LoginRig& rig = *m_rig;
        if (!ini.isEmpty())
            rig.saveLogin(ini == "right" ? m_host.password : QString("changed-since"));
        if (!access.isEmpty()) {
            // The access file is written with "file-pass"; the saved password either matches it or
            // does not.
            rig.writeAccessFile(SavedLogins::AccessLoginPath(), "file-pass", access != "unreachable");
            QVERIFY(SavedLogins::SetPassword(access == "wrong" ? "not-the-pass" : "file-pass"));
        }
        // The account exists on the host in every row, disabled only in the "disabled" row.
        rig.addAccount("John", account != "disabled");
        if (!account.isEmpty())
            rig.saveAccountLogin(account == "invalid key" ? QString("NOTAKEY") : rig.loginKey(),
                                 account == "john" ? QString("john") : QString("John"),
                                 account == "wrong" ? QString("not-secret") : QString("secret"));

        QCOMPARE(rig.flow.BeginLogin(), method != 0);
        QCOMPARE(rig.ui.calls, calls);
        QCOMPARE(int(rig.state.Method()), method);
        if (method != 0)
            QCOMPARE(rig.remote("whoami"), m_host.user + "\n");
        const TAccess& current = rig.state.Access();
        if (method == 2) {
            QVERIFY(current.Enabled);
            QCOMPARE(current.FPerms, LoginRig::fileAccess().FPerms);
            QCOMPARE(rig.state.SignedInName(), QString("unknown"));
        }
        if (method == 3) {
            QVERIFY(current.Enabled);
            QCOMPARE(current.UserID, QString("John"));
            QCOMPARE(rig.state.SignedInName(), QString("John"));
            // The session that read the account is the program's session: one connection.
            QVERIFY(rig.flow.ActiveSession());
        }
        if (method == 0)
            QVERIFY(!rig.flow.ActiveSession());
        // Nothing saved is deleted at start-up.
        QCOMPARE(QFile::exists(SavedLogins::LoginIniPath()), !ini.isEmpty());
        QCOMPARE(QFile::exists(SavedLogins::AccessLoginPath()), !access.isEmpty());
        QCOMPARE(QFile::exists(SavedLogins::AccountLoginPath()), !account.isEmpty());
    }

    void connectionDialogAttempts()
    {
        // A refused password, nothing listening, then cancelled: the window's buttons come back.
        QStringList errors;
        // First the right port with a refused password, then port 1 with the right password. After
        // both fail, the dialog reports a cancel.
        m_rig->ui.inDialog = m_rig->dialogTrying({{m_host.port, "wrong-password"}, {1, m_host.password}}, &errors);
        bool gateClosedMeanwhile = false;
        m_rig->ui.inWindow = [&] {
            // Read while the login window is open: the gate must already be closed for LoggingIn.
            gateClosedMeanwhile = m_rig->gate().IsClosed(RemoteWorkGate::LoggingIn);
            m_rig->flow.Window().CredentialsLogin();
        };
        QVERIFY(!m_rig->flow.BeginLogin());
        QVERIFY(gateClosedMeanwhile);
        QCOMPARE(m_rig->ui.calls,
                 QStringList({"stop timers", "login window", "buttons 0", "connection dialog", "plain Server Error",
                              "buttons 1", "login window closed", "resume timers"}));
        QCOMPARE(errors.size(), 2);
        // The refused password leaves the error text empty, while one plain "Server Error" appears
        // among the calls.
        QCOMPARE(errors.at(0), QString());
        QVERIFY2(errors.at(1).startsWith("Could not connect: "), qPrintable(errors.at(1)));
        // No attempt succeeded, so nothing is saved.
        QVERIFY(!QFile::exists(SavedLogins::LoginIniPath()));
        // No executor is left behind by the failed attempts.
        QVERIFY(!m_rig->runner.ActiveExec());
    }

    void logOffAndBackIn()
    {
        m_rig->saveLogin(m_host.password);
        QVERIFY(m_rig->flow.BeginLogin());
        // Kept to show that logging in again starts a new generation.
        const quint64 generation = m_rig->gate().Generation();
        m_rig->ui.calls.clear();

        // The side bar's "Log off": the saved login is forgotten, the login window shows, and the
        // credentials login through it runs LoginDone once.
        QSignalSpy reloads(&m_rig->flow, &LoginFlow::reloadServersRequested);
        unsigned reasonsInWindow = 0;
        bool savedLoginGone = false;
        const auto login = m_rig->credentialsLogin();
        m_rig->ui.inWindow = [&] {
            reasonsInWindow = m_rig->gate().Reasons();
            savedLoginGone = !QFile::exists(SavedLogins::LoginIniPath());
            login();
        };
        m_rig->flow.LogOffCommand();
        // While the window is open, both LoggedOff and LoggingIn keep the gate closed.
        QCOMPARE(reasonsInWindow, unsigned(RemoteWorkGate::LoggedOff | RemoteWorkGate::LoggingIn));
        QVERIFY(savedLoginGone);
        QCOMPARE(reloads.count(), 1);
        const QStringList expected =
            QStringList{"main window shown 0", "stop timers", "login window", "buttons 0", "connection dialog"} +
            loginDoneCalls() +
            QStringList{"close window 1", "login window closed", "resume timers", "main window shown 1"};
        QCOMPARE(m_rig->ui.calls, expected);
        loggedInAsAdministrator();
        QVERIFY(m_rig->gate().Generation() > generation);
        QVERIFY(QFile::exists(SavedLogins::LoginIniPath()));

        // Log off and quit: the program ends, nobody is logged in, nothing is saved.
        QSignalSpy terminate(&m_rig->flow, &LoginFlow::terminateRequested);
        // With no action in the window it closes with false, so LogOffCommand ends the program
        // through terminateRequested.
        m_rig->ui.inWindow = nullptr;
        m_rig->flow.LogOffCommand();
        QCOMPARE(terminate.count(), 1);
        QCOMPARE(m_rig->state.Method(), LoginMethod::None);
        QCOMPARE(m_rig->gate().Reasons(), unsigned(RemoteWorkGate::LoggedOff));
        QVERIFY(!QFile::exists(SavedLogins::LoginIniPath()));
    }

    void forcedLogOffAndTheQuestion_data()
    {
        QTest::addColumn<bool>("logBackIn");
        QTest::addColumn<bool>("throughWindow"); // after No: log in through the window (else quit)
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<unsigned>("reasons");
        // Common to every row: the error checker stops, the main window is enabled again, then the
        // question is asked.
        const QStringList asked{"error checker off", "main window enabled 1", "ask Error and errors"};
        QTest::newRow("yes: the saved login again")
            << true << false
            << asked + QStringList{"main window shown 1"} + loginDoneCalls() + QStringList{"resume timers"} << 0u;
        QTest::newRow("no: the login window")
            << false << true
            << asked +
                   QStringList{"main window shown 0", "stop timers", "login window", "buttons 0", "connection dialog"} +
                   loginDoneCalls() +
                   QStringList{"close window 1", "login window closed", "resume timers", "main window shown 1",
                               "resume timers"}
            << 0u;
        QTest::newRow("no, then quit") << false << false
                                       << asked + QStringList{"main window shown 0", "stop timers", "login window",
                                                              "login window closed", "resume timers"}
                                       << unsigned(RemoteWorkGate::LoggedOff | RemoteWorkGate::ForcedLogOff);
    }

    void forcedLogOffAndTheQuestion()
    {
        QFETCH(bool, logBackIn);
        QFETCH(bool, throughWindow);
        QFETCH(QStringList, calls);
        QFETCH(unsigned, reasons);
        m_rig->saveLogin(m_host.password);
        QVERIFY(m_rig->flow.BeginLogin());
        m_rig->ui.calls.clear();

        // Five transport failures in a row (the executor is gone; the session is still the flow's).
        m_rig->runner.SetActiveExec(nullptr);
        const quint64 generation = m_rig->gate().Generation();
        QSignalSpy disabled(&m_rig->flow, &LoginFlow::forcedLogOffDone);
        int failures = 0;
        // The failure that reaches MaxServerErrors throws ESilentAbort out of Run before
        // ++failures. With 5, runs one to four return and the fifth throws, leaving failures at 4.
        try {
            for (; failures < TCommandRunner::MaxServerErrors; ++failures)
                QVERIFY(m_rig->runner.Run("true", true).TransportFailure);
        } catch (const ESilentAbort&) {
        }
        QCOMPARE(failures, TCommandRunner::MaxServerErrors - 1);
        QCOMPARE(disabled.count(), 1);
        // The forced log-off stops the timers, disables the main window and starts the error
        // checker.
        QCOMPARE(m_rig->ui.calls, QStringList({"stop timers", "main window enabled 0", "error checker on"}));
        QCOMPARE(m_rig->state.Method(), LoginMethod::None);
        QCOMPARE(m_rig->gate().Reasons(), unsigned(RemoteWorkGate::LoggedOff | RemoteWorkGate::ForcedLogOff));
        // The session was closed, and with it its generation ended.
        QVERIFY(m_rig->gate().Generation() > generation);
        QVERIFY(!m_rig->flow.ActiveSession());

        // ErrorChecker fires: the question, then the way back in.
        m_rig->ui.calls.clear();
        m_rig->ui.answers = {logBackIn};
        if (throughWindow)
            m_rig->ui.inWindow = m_rig->credentialsLogin();
        QSignalSpy terminate(&m_rig->flow, &LoginFlow::terminateRequested);
        // Stands in for the error checker's timer firing.
        m_rig->flow.ErrorCheckerTimer();
        QCOMPARE(m_rig->ui.calls, calls);
        QCOMPARE(m_rig->gate().Reasons(), reasons);
        // The error count is back to 0 for the next session.
        QCOMPARE(m_rig->runner.ServerErrorCount(), 0);
        if (reasons == 0)
            loggedInAsAdministrator();
        else
            QCOMPARE(terminate.count(), 1);
    }

    void authenticate()
    {
        LoginRig& rig = *m_rig;
        int prompts = 0;
        bool answer = false;
        QDateTime now = QDateTime::currentDateTimeUtc();
        // The prompt and the clock are replaced, so the count of security logins and the time can
        // be controlled.
        rig.flow.Admin().SetPrompt([&] {
            ++prompts;
            return answer;
        });
        rig.flow.Admin().SetClock([&] { return now; });

        // Without the administrator right: refused before any window.
        rig.state.Access().Enabled = true;
        // With Enabled set and no administrator right in FPerms, the request is refused without
        // any prompt.
        Result<> result = rig.flow.Authenticate();
        QVERIFY(result.refused());
        QCOMPARE(result.text(), QString("You are not authorized to access administrator tasks."));
        QCOMPARE(prompts, 0);

        // Full access still needs the security login; cancelled, then passed.
        rig.state.Access().Enabled = false;
        // The prompt answers false, so the result is Cancelled; that is the first prompt.
        QCOMPARE(rig.flow.Authenticate().status(), TResultStatus::Cancelled);
        answer = true;
        QVERIFY(rig.flow.Authenticate());
        QCOMPARE(prompts, 2);
        // Trusted for 60 whole seconds from the security login itself.
        now = now.addSecs(59);
        QVERIFY(rig.flow.Authenticate());
        QCOMPARE(prompts, 2);
        // 59 + 2 = 61 seconds after the security login, which is past 60, so the prompt shows
        // again.
        now = now.addSecs(2);
        QVERIFY(rig.flow.Authenticate());
        QCOMPARE(prompts, 3);

        // The next user does not inherit it.
        rig.flow.LogOff();
        answer = false;
        QCOMPARE(rig.flow.Authenticate().status(), TResultStatus::Cancelled);
        QCOMPARE(prompts, 4);
    }

    void replacedSessionDropsQueuedWork()
    {
        // A background command queued on the old session is not handed back after a new login.
        m_rig->saveLogin(m_host.password);
        QVERIFY(m_rig->flow.BeginLogin());
        bool delivered = false;
        // Submit returns at once; the callback would come about 0.3 s later on the old session.
        m_rig->runner.Submit("sleep 0.3; echo old", [&](const TCommandResult&) { delivered = true; });
        // Login(true) replaces the session while the command is still running.
        QVERIFY(m_rig->flow.Login(true));
        // Waiting twice the sleep lets the queued callback arrive, if it was still going to be
        // delivered.
        QTest::qWait(600);
        QVERIFY(!delivered);
        // The new session runs commands normally.
        QCOMPARE(m_rig->remote("echo new"), QString("new\n"));

        // Closing the session starts a new generation as well.
        const quint64 generation = m_rig->gate().Generation();
        // Closing the session removes both the executor and the flow's session.
        m_rig->flow.CloseSession();
        QVERIFY(m_rig->gate().Generation() > generation);
        QVERIFY(!m_rig->runner.ActiveExec());
        QVERIFY(!m_rig->flow.ActiveSession());
    }
};

QTEST_GUILESS_MAIN(LoginFlowTest)
#include "LoginFlowTest.moc"
