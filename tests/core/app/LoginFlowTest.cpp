#include "core/app/LoginFlow.h"

#include "core/access/LoginState.h"
#include "core/access/SavedLogins.h"
#include "core/app/ILoginUi.h"
#include "core/platform/AppDataFolder.h"
#include "core/platform/SilentAbort.h"
#include "core/transport/CommandRunner.h"
#include "TestHost.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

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
    bool windowOpen = false;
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
    bool RunLoginWindow() override
    {
        calls << "login window";
        windowOpen = true;
        windowResult = false;
        if (inWindow)
            inWindow();
        windowOpen = false;
        calls << "login window closed";
        return windowResult;
    }
    void CloseLoginWindow(bool loggedIn) override
    {
        calls << QString("close window %1").arg(loggedIn);
        windowResult = loggedIn;
    }
    void SetLoginButtonsEnabled(bool enabled) override { calls << QString("buttons %1").arg(enabled); }
    void ShowLoginPanel(TLoginPanel panel) override { calls << QString("panel %1").arg(int(panel)); }
    void SetLoginStatus(const QString& text) override { calls << "status " + text; }
    bool AskText(const QString& title, const QString&, QString& value, bool masked) override
    {
        calls << QString("input %1%2").arg(title, masked ? " (masked)" : "");
        if (texts.isEmpty())
            return false;
        value = texts.takeFirst();
        return true;
    }
    QString ChooseFile(const QString& title, const QString& filter) override
    {
        calls << "file " + title + " " + filter;
        return files.isEmpty() ? QString() : files.takeFirst();
    }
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

// The calls of one successful login's LoginDone, as the UI sees them.
QStringList loginDoneCalls()
{
    return {"welcome Welcome, " + LoginFlow::AdministratorName(), "resume timers"};
}

} // namespace

// The login flow without windows, against the test host: the start-up order, the credentials login
// through the login window, log off, the forced log-off with its question, and the remote-work gate.
class LoginFlowTest : public QObject
{
    Q_OBJECT

private:
    TestHost m_host;
    QTemporaryDir m_dir;
    LoginState m_state;
    std::unique_ptr<TCommandRunner> m_runner;
    std::unique_ptr<RecordingLoginUi> m_ui;
    std::unique_ptr<LoginFlow> m_flow;

    RemoteWorkGate& gate() { return m_runner->Gate(); }

    void saveLogin(const QString& password)
    {
        LoginState saved;
        saved.Settings() = {m_host.host, m_host.port, m_host.user, password};
        saved.SetCurrentLoginFile(SavedLogins::LoginIniPath());
        QVERIFY(SavedLogins::WriteLogin(saved));
    }

    // The connection dialog as the user fills it in and presses "Connect" until it closes or the
    // user cancels: one attempt per password, the last one decides.
    std::function<bool()> dialogTrying(QList<QPair<quint16, QString>> attempts, QStringList* errors = nullptr)
    {
        return [this, attempts, errors] {
            for (const auto& attempt : attempts) {
                m_state.Settings() = {m_host.host, attempt.first, m_host.user, attempt.second};
                QString error;
                const bool ok = m_flow->Window().ConnectionDialogLogin(error);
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
        m_ui->inDialog = dialogTrying({{m_host.port, m_host.password}});
        return [this] { m_flow->Window().CredentialsLogin(); };
    }

    QString remote(const QString& command)
    {
        const TCommandResult result = m_runner->Run(command, true);
        return result.ok() ? result.Output() : result.ErrorText();
    }

    void loggedInAsAdministrator()
    {
        QCOMPARE(m_state.Method(), LoginMethod::Credentials);
        QCOMPARE(m_state.SignedInName(), LoginFlow::AdministratorName());
        QCOMPARE(remote("whoami"), m_host.user + "\n");
        QCOMPARE(gate().Reasons(), 0u);
    }

private slots:
    void initTestCase()
    {
        QString error;
        if (!TestHost::load(m_host, &error))
            QFAIL(qPrintable(error));
        QVERIFY(m_dir.isValid());
        AppData::SetAppDataFolder(m_dir.path());
    }

    void init()
    {
        for (const QString& path :
             {SavedLogins::LoginIniPath(), SavedLogins::AccessLoginPath(), SavedLogins::AccountLoginPath()})
            QFile::remove(path);
        m_state.Reset();
        m_runner = std::make_unique<TCommandRunner>();
        m_ui = std::make_unique<RecordingLoginUi>();
        m_flow = std::make_unique<LoginFlow>(*m_runner, m_state, *m_ui);
        m_runner->SetForcedLogOffHandler([this] { m_flow->ForcedLogOff(); });
    }

    void cleanup()
    {
        m_flow.reset();
        m_ui.reset();
        m_runner.reset();
    }

    void startUpOrder_data()
    {
        QTest::addColumn<QString>("saved"); // the password in login.ini; none: no file
        QTest::addColumn<bool>("logInThroughWindow");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QStringList>("calls");
        const QStringList window{"stop timers", "login window", "login window closed", "resume timers"};
        const QStringList throughWindow = QStringList{"stop timers", "login window", "buttons 0", "connection dialog"} +
                                          loginDoneCalls() +
                                          QStringList{"close window 1", "login window closed", "resume timers"};
        QTest::newRow("saved login works: no window") << "right" << false << true << loginDoneCalls();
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
        if (!saved.isEmpty())
            saveLogin(saved == "right" ? m_host.password : QString("changed-since"));
        if (logInThroughWindow)
            m_ui->inWindow = credentialsLogin();
        QSignalSpy reloads(m_flow.get(), &LoginFlow::reloadServersRequested);
        QSignalSpy software(m_flow.get(), &LoginFlow::reloadSoftwareRequested);
        // What the gate said while the reloads of LoginDone ran.
        unsigned reasonsAtReload = 0;
        connect(m_flow.get(), &LoginFlow::reloadServersRequested, this, [&] { reasonsAtReload = gate().Reasons(); });
        QVERIFY(gate().IsClosed(RemoteWorkGate::LoggedOff));

        QCOMPARE(m_flow->BeginLogin(), loggedIn);
        QCOMPARE(m_ui->calls, calls);
        QCOMPARE(reloads.count(), loggedIn ? 1 : 0);
        QCOMPARE(software.count(), loggedIn ? 1 : 0);
        if (loggedIn) {
            loggedInAsAdministrator();
            QCOMPARE(reasonsAtReload, unsigned(RemoteWorkGate::LoggingIn));
            QVERIFY(QFile::exists(SavedLogins::LoginIniPath()));
        } else {
            QCOMPARE(m_state.Method(), LoginMethod::None);
            QCOMPARE(m_state.SignedInName(), QString("unknown"));
            QCOMPARE(gate().Reasons(), unsigned(RemoteWorkGate::LoggedOff));
            // A saved login that failed is kept for the next start.
            QCOMPARE(QFile::exists(SavedLogins::LoginIniPath()), !saved.isEmpty());
        }
    }

    void connectionDialogAttempts()
    {
        // A refused password, nothing listening, then cancelled: the window's buttons come back.
        QStringList errors;
        m_ui->inDialog = dialogTrying({{m_host.port, "wrong-password"}, {1, m_host.password}}, &errors);
        bool gateClosedMeanwhile = false;
        m_ui->inWindow = [&] {
            gateClosedMeanwhile = gate().IsClosed(RemoteWorkGate::LoggingIn);
            m_flow->Window().CredentialsLogin();
        };
        QVERIFY(!m_flow->BeginLogin());
        QVERIFY(gateClosedMeanwhile);
        QCOMPARE(m_ui->calls, QStringList({"stop timers", "login window", "buttons 0", "connection dialog",
                                           "plain Server Error", "buttons 1", "login window closed", "resume timers"}));
        QCOMPARE(errors.size(), 2);
        QCOMPARE(errors.at(0), QString());
        QVERIFY2(errors.at(1).startsWith("Could not connect: "), qPrintable(errors.at(1)));
        QVERIFY(!QFile::exists(SavedLogins::LoginIniPath()));
        QVERIFY(!m_runner->ActiveExec());
    }

    void logOffAndBackIn()
    {
        saveLogin(m_host.password);
        QVERIFY(m_flow->BeginLogin());
        const quint64 generation = gate().Generation();
        m_ui->calls.clear();

        // The side bar's "Log off": the saved login is forgotten, the login window shows, and the
        // credentials login through it runs LoginDone once.
        QSignalSpy reloads(m_flow.get(), &LoginFlow::reloadServersRequested);
        unsigned reasonsInWindow = 0;
        bool savedLoginGone = false;
        const auto login = credentialsLogin();
        m_ui->inWindow = [&] {
            reasonsInWindow = gate().Reasons();
            savedLoginGone = !QFile::exists(SavedLogins::LoginIniPath());
            login();
        };
        m_flow->LogOffCommand();
        QCOMPARE(reasonsInWindow, unsigned(RemoteWorkGate::LoggedOff | RemoteWorkGate::LoggingIn));
        QVERIFY(savedLoginGone);
        QCOMPARE(reloads.count(), 1);
        const QStringList expected =
            QStringList{"main window shown 0", "stop timers", "login window", "buttons 0", "connection dialog"} +
            loginDoneCalls() +
            QStringList{"close window 1", "login window closed", "resume timers", "main window shown 1"};
        QCOMPARE(m_ui->calls, expected);
        loggedInAsAdministrator();
        QVERIFY(gate().Generation() > generation);
        QVERIFY(QFile::exists(SavedLogins::LoginIniPath()));

        // Log off and quit: the program ends, nobody is logged in, nothing is saved.
        QSignalSpy terminate(m_flow.get(), &LoginFlow::terminateRequested);
        m_ui->inWindow = nullptr;
        m_flow->LogOffCommand();
        QCOMPARE(terminate.count(), 1);
        QCOMPARE(m_state.Method(), LoginMethod::None);
        QCOMPARE(gate().Reasons(), unsigned(RemoteWorkGate::LoggedOff));
        QVERIFY(!QFile::exists(SavedLogins::LoginIniPath()));
    }

    void forcedLogOffAndTheQuestion_data()
    {
        QTest::addColumn<bool>("logBackIn");
        QTest::addColumn<bool>("throughWindow"); // after No: log in through the window (else quit)
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<unsigned>("reasons");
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
        saveLogin(m_host.password);
        QVERIFY(m_flow->BeginLogin());
        m_ui->calls.clear();

        // Five transport failures in a row (the executor is gone; the session is still the flow's).
        m_runner->SetActiveExec(nullptr);
        const quint64 generation = gate().Generation();
        QSignalSpy disabled(m_flow.get(), &LoginFlow::forcedLogOffDone);
        int failures = 0;
        try {
            for (; failures < TCommandRunner::MaxServerErrors; ++failures)
                QVERIFY(m_runner->Run("true", true).TransportFailure);
        } catch (const ESilentAbort&) {
        }
        QCOMPARE(failures, TCommandRunner::MaxServerErrors - 1);
        QCOMPARE(disabled.count(), 1);
        QCOMPARE(m_ui->calls, QStringList({"stop timers", "main window enabled 0", "error checker on"}));
        QCOMPARE(m_state.Method(), LoginMethod::None);
        QCOMPARE(gate().Reasons(), unsigned(RemoteWorkGate::LoggedOff | RemoteWorkGate::ForcedLogOff));
        // The session was closed, and with it its generation ended.
        QVERIFY(gate().Generation() > generation);
        QVERIFY(!m_flow->ActiveSession());

        // ErrorChecker fires: the question, then the way back in.
        m_ui->calls.clear();
        m_ui->answers = {logBackIn};
        if (throughWindow)
            m_ui->inWindow = credentialsLogin();
        QSignalSpy terminate(m_flow.get(), &LoginFlow::terminateRequested);
        m_flow->ErrorCheckerTimer();
        QCOMPARE(m_ui->calls, calls);
        QCOMPARE(gate().Reasons(), reasons);
        QCOMPARE(m_runner->ServerErrorCount(), 0);
        if (reasons == 0)
            loggedInAsAdministrator();
        else
            QCOMPARE(terminate.count(), 1);
    }

    void replacedSessionDropsQueuedWork()
    {
        // A background command queued on the old session is not handed back after a new login.
        saveLogin(m_host.password);
        QVERIFY(m_flow->BeginLogin());
        bool delivered = false;
        m_runner->Submit("sleep 0.3; echo old", [&](const TCommandResult&) { delivered = true; });
        QVERIFY(m_flow->Login(true));
        QTest::qWait(600);
        QVERIFY(!delivered);
        QCOMPARE(remote("echo new"), QString("new\n"));

        // Closing the session starts a new generation as well.
        const quint64 generation = gate().Generation();
        m_flow->CloseSession();
        QVERIFY(gate().Generation() > generation);
        QVERIFY(!m_runner->ActiveExec());
        QVERIFY(!m_flow->ActiveSession());
    }
};

QTEST_GUILESS_MAIN(LoginFlowTest)
#include "LoginFlowTest.moc"
