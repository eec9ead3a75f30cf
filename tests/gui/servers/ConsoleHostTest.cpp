/*
 * Drives the server view end to end against a real test host, with the lifecycle controller and
 * the console wired in. Each test builds the remote files, the server controller and the lifecycle
 * controller over the session's command runner, selects the "lobby" server, then clicks buttons or
 * types into the Console tab. It confirms each effect both in the widgets and in tmux on the host.
 * MessageBox runs in test mode: answers are queued with setNextAnswer, and every dialog lands in a
 * history that the tests compare. Status is read from the info page's StatusText label after
 * calling StatusPoll.
 */
#include "core/access/LoginState.h"
#include "core/remotefs/RemoteFiles.h"
#include "core/servers/ConsoleController.h"
#include "core/servers/ServerLifecycle.h"
#include "gui/app/AppTimers.h"
#include "gui/servers/CommandBox.h"
#include "gui/servers/ConsolePage.h"
#include "gui/servers/ConsoleView.h"
#include "gui/servers/OnlinePlayersPanel.h"
#include "gui/servers/ServerController.h"
#include "gui/servers/ServerHeader.h"
#include "gui/servers/ServerInfoPage.h"
#include "gui/servers/ServerLifecycleController.h"
#include "gui/servers/ServerListPanel.h"
#include "gui/servers/ServerView.h"
#include "gui/toolkit/MessageBox.h"
#include "gui/toolkit/Theme.h"
#include "TestSession.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

// The server view of the test host with the lifecycle and console wired in, as the main window
// has it: lobby open, its buttons, its Console tab and its online players.
class ConsoleHostTest : public QObject
{
    Q_OBJECT

private:
    // Host and session are opened once for the whole run; the controllers below are rebuilt by
    // init for each test and dropped by cleanup.
    TestHost m_host;
    TestSession m_session;
    std::unique_ptr<RemoteFiles> m_files;
    std::unique_ptr<ServerController> m_servers;
    std::unique_ptr<ServerLifecycleController> m_controller;
    // Parent widget handed to AppTimers, which owns the console and online-players timers the
    // lifecycle controller is given.
    QWidget m_mainWindow;
    std::unique_ptr<AppTimers> m_timers;

    ServerView* view() { return m_servers->View(); }
    ServerInfoPage* info() { return view()->InfoPage(); }
    ConsolePage* console() { return m_controller->Page(); }
    // Looks the label up by object name on each call, so it always reads the label of the
    // currently selected server.
    QString status() { return info()->findChild<QLabel*>("StatusText")->text(); }

    void openTab(TServPageAccess tab) { view()->Tabs()->setCurrentWidget(view()->Page(tab)); }

    // Checks the condition every 100 ms while events keep running, up to ms (15000 gives about 150
    // checks). It checks once more after the time is up, so a condition that turns true during the
    // last wait still passes.
    bool waitFor(const std::function<bool()>& condition, int ms = 15000)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms) {
            if (condition())
                return true;
            QTest::qWait(100);
        }
        return condition();
    }

    // The '=' prefix makes tmux match the session name exactly, so "lobby" does not also match a
    // longer name. Exit code 0 means the session exists.
    bool sessionExists(const QString& id) { return m_host.shell("tmux has-session -t '=" + id + "'") == 0; }

    // Polls as the refresh thread would, until the server view shows the status text.
    bool waitForStatus(const QString& text, int ms = 20000)
    {
        return waitFor(
            [&] {
                // The poll runs on every check, because nothing else updates the status label in
                // the test.
                m_servers->StatusPoll();
                return status() == text;
            },
            ms);
    }

    void typeCommand(const QString& text)
    {
        // The text is set directly and then Return is sent to the box, which is how a typed
        // command is submitted.
        console()->Box()->setText(text);
        QTest::keyClick(console()->Box(), Qt::Key_Return);
    }

    // A Running status alone does not show that the server is ready. This also waits for "For
    // help, type" in the pane, read from the start of its scrollback (-S -), before any command is
    // sent.
    void startLobby()
    {
        info()->StartButton()->click();
        QVERIFY(waitForStatus("Running"));
        QVERIFY(waitFor([&] {
            QByteArray out;
            m_host.shell("tmux capture-pane -p -t '=lobby:' -S -", &out);
            return out.contains("For help, type");
        }));
    }

private slots:
    // Either a failed host load or a failed session open ends the whole run with the error text.
    // Test mode keeps dialogs from blocking.
    void initTestCase()
    {
        QString error;
        if (!TestHost::load(m_host, &error) || !m_session.open(m_host, &error))
            QFAIL(qPrintable(error));
        MessageBox::setTestMode(true);
    }

    void init()
    {
        QVERIFY(m_host.resetTree());
        // Tries `tmux ls` up to 50 times, 0.1 s apart (about 5 s). The loop exits 0 once tmux
        // lists nothing, so no session from an earlier test can leak into this one.
        QCOMPARE(m_host.shell("for i in $(seq 50); do tmux ls >/dev/null 2>&1 || exit 0; sleep 0.1; done; exit 1"), 0);
        // Undoes changes to the shared access rules, such as the ones refusalShowsAccessError
        // makes.
        LoginState::Instance().Reset();
        MessageBox::clearHistory();
        // Built in dependency order: the timers and the files come before the controllers that
        // take them, and the server controller comes before the lifecycle controller that is given
        // it.
        m_timers = std::make_unique<AppTimers>(&m_mainWindow, m_session.runner.get());
        m_files = std::make_unique<RemoteFiles>(*m_session.runner);
        m_servers = std::make_unique<ServerController>(*m_session.runner, *m_files, LoginState::Instance().Access());
        m_controller = std::make_unique<ServerLifecycleController>(*m_session.runner, *m_files, *m_servers);
        m_controller->SetTimers(m_timers->ConsoleUpdate(), m_timers->OnlineUpdate());
        view()->resize(1100, 720);
        view()->show();
        m_servers->ReloadServers();
        m_servers->SelectServer(m_servers->Registry().SearchServerID("lobby"));
        // Since init made sure no tmux session is left, the lobby must start out Stopped.
        QCOMPARE(status(), QString("Stopped"));
    }

    void cleanup()
    {
        // Torn down in the reverse of the order init built them, so each object is gone before the
        // objects it was given.
        m_controller.reset();
        m_servers.reset();
        m_files.reset();
        m_timers.reset();
        // Every answer queued with setNextAnswer must have been used by a dialog; a leftover
        // answer means a question was never asked.
        QCOMPARE(MessageBox::pendingAnswers(), 0);
    }

    void cleanupTestCase()
    {
        // Ends any tmux session still running on the host before the session is closed.
        m_host.killTmux();
        m_session.close();
    }

    void startAndStopWithTheButtons()
    {
        startLobby();
        QVERIFY(!info()->StartButton()->isEnabled());
        QVERIFY(info()->StopButton()->isEnabled());
        // Writes 2 into the lobby's .stop-delay file before stopping, so the checks right after
        // the click still see the stopping state before waitFinished arrives.
        QCOMPARE(m_host.shell("echo 2 > ~/Servers/lobby/.stop-delay"), 0);
        // The spy is created before the click so the signal cannot be missed.
        QSignalSpy finished(&m_controller->Lifecycle(), &ServerLifecycle::waitFinished);
        info()->StopButton()->click();
        // The status, Stop and Terminate buttons change at once inside the click, with no polling.
        QCOMPARE(status(), QString("Stopping server..."));
        QVERIFY(!info()->StopButton()->isEnabled());
        QVERIFY(info()->TerminateButton()->isEnabled());
        QVERIFY(finished.wait(20000));
        QCOMPARE(status(), QString("Stopped"));
        QVERIFY(!sessionExists("lobby"));
        QVERIFY(MessageBox::history().isEmpty());
    }

    void restartWithTheButton()
    {
        startLobby();
        QSignalSpy finished(&m_controller->Lifecycle(), &ServerLifecycle::waitFinished);
        info()->RestartButton()->click();
        // Restarting shows its own status straight away; waitFinished comes only once the server
        // is up again.
        QCOMPARE(status(), QString("Restarting server..."));
        QVERIFY(finished.wait(30000));
        QCOMPARE(status(), QString("Running"));
    }

    // The answer travels as an int of TModalResult; killed says whether the tmux session should be
    // gone.
    void terminateAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("killed");
        QTest::newRow("yes") << int(mrYes) << true;
        QTest::newRow("no") << int(mrNo) << false;
    }

    void terminateAsksFirst()
    {
        QFETCH(int, answer);
        QFETCH(bool, killed);
        startLobby();
        // The answer must be queued before the click, because the question is asked inside it.
        MessageBox::setNextAnswer(TModalResult(answer));
        info()->TerminateButton()->click();
        QCOMPARE(MessageBox::history().size(), 1);
        QCOMPARE(MessageBox::history()[0].title, QString("Are you sure?"));
        QCOMPARE(MessageBox::history()[0].text,
                 QString("Are you sure you wish to terminate this server? Data could be corrupted"));
        QCOMPARE(MessageBox::history()[0].kind, TDialogKind::Question);
        QCOMPARE(sessionExists("lobby"), !killed);
        // The state is polled in the background at once: the button does not wait for it.
        QTRY_COMPARE_WITH_TIMEOUT(status(), killed ? QString("Stopped") : QString("Running"), 10000);
    }

    void startFailingShowsAWarning()
    {
        // Removing ~/Servers/Services/lobby.sh makes the start fail, which must give exactly one
        // warning dialog.
        QCOMPARE(m_host.shell("rm ~/Servers/Services/lobby.sh"), 0);
        info()->StartButton()->click();
        QCOMPARE(MessageBox::history().size(), 1);
        QCOMPARE(MessageBox::history()[0].title, QString("Could not start server"));
        QCOMPARE(MessageBox::history()[0].text, QString("There was an error starting the server"));
        QCOMPARE(MessageBox::history()[0].kind, TDialogKind::Warning);
    }

    void refusalShowsAccessError()
    {
        // Turns access checks on with every page visible but only Stop allowed among the settings,
        // so Start is refused.
        TAccess& access = LoginState::Instance().Access();
        access.Enabled = true;
        access.FDefaultAccess.ViewServer = true;
        access.FDefaultAccess.PagesAccess = TServPageAccessSet::FirstN(TServerAccess::PageCount);
        access.FDefaultAccess.SettingsAccess = {TServAccess::Stop};
        info()->StartButton()->click();
        QCOMPARE(MessageBox::history().size(), 1);
        QCOMPARE(MessageBox::history()[0].title, QString("Access error"));
        QCOMPARE(MessageBox::history()[0].text, QString("You are not allowed to start this server."));
        QCOMPARE(MessageBox::history()[0].kind, TDialogKind::Error);
        QVERIFY(!sessionExists("lobby"));

        // Typing is refused before anything else, and the typed line stays in the box.
        openTab(TServPageAccess::Console);
        typeCommand("start");
        QCOMPARE(MessageBox::history().size(), 2);
        QCOMPARE(MessageBox::history()[1].text, QString("You are not allowed to execute commands."));
        QCOMPARE(console()->Box()->text(), QString("start"));
        QVERIFY(!sessionExists("lobby"));
    }

    void consoleTab()
    {
        openTab(TServPageAccess::Console);
        // Before any start, the console shows only the offline line.
        QCOMPARE(console()->View()->toPlainText(), QString("[Info] Server is offline"));
        // While the Console tab is shown, only the console timer runs.
        QVERIFY(m_timers->ConsoleUpdate()->isActive());
        QVERIFY(!m_timers->OnlineUpdate()->isActive());

        // "start" typed while stopped starts the server.
        typeCommand("start");
        // A submitted command clears the box.
        QVERIFY(console()->Box()->text().isEmpty());
        QVERIFY(waitForStatus("Running"));
        QVERIFY(waitFor([&] { return console()->View()->toPlainText().contains("For help, type"); }));

        // A command, then "start" while running, both go to the server; the timer shows the replies.
        typeCommand("say hello there");
        typeCommand("start");
        // The marker can only appear if the running server received "start" as a command, instead
        // of it starting the server again.
        QVERIFY(waitFor([&] { return console()->View()->toPlainText().contains("start<--[HERE]"); }));
        QVERIFY(console()->View()->toPlainText().contains("[Server] hello there"));
        // Newest first, and it includes the "start" typed while the server was stopped; the list
        // ends in an empty entry.
        QCOMPARE(m_controller->Console().History().Items(), (QStringList{"start", "say hello there", "start", ""}));

        // Up recalls the last command.
        QTest::keyClick(console()->Box(), Qt::Key_Up);
        QCOMPARE(console()->Box()->text(), QString("start"));

        // "terminate" asks, then ends the session.
        MessageBox::setNextAnswer(mrYes);
        typeCommand("terminate");
        QCOMPARE(MessageBox::history().size(), 1);
        QVERIFY(!sessionExists("lobby"));
        // After termination the view falls back to the offline line at its start.
        QVERIFY(waitFor([&] { return console()->View()->toPlainText().startsWith("[Info] Server is offline"); }));
    }

    void keepLogsAfterShutdown()
    {
        startLobby();
        openTab(TServPageAccess::Console);
        // Clicking the checkbox must reach the controller as keepLogsChanged(true).
        QSignalSpy stored(m_controller.get(), &ServerLifecycleController::keepLogsChanged);
        console()->findChild<QCheckBox*>("KeepLogsCheckBox")->click();
        QCOMPARE(stored.count(), 1);
        QVERIFY(stored[0][0].toBool());
        QVERIFY(waitFor([&] { return console()->View()->toPlainText().contains("For help, type"); }));

        QSignalSpy finished(&m_controller->Lifecycle(), &ServerLifecycle::waitFinished);
        info()->StopButton()->click();
        QVERIFY(finished.wait(20000));
        QTest::qWait(1500); // a console tick after the stop
        // The last capture stays (the session, and with it the pane, is gone).
        QVERIFY(console()->View()->toPlainText().contains("For help, type"));

        // Unchecking drops the kept capture, so within 3 s the view shows only the offline line.
        console()->findChild<QCheckBox*>("KeepLogsCheckBox")->click();
        QVERIFY(waitFor([&] { return console()->View()->toPlainText() == "[Info] Server is offline"; }, 3000));
    }

    // Each tab switch must leave exactly the timers that tab needs: console on Console, online on
    // Players, neither on Information.
    void timersFollowTheTab()
    {
        openTab(TServPageAccess::Console);
        QVERIFY(m_timers->ConsoleUpdate()->isActive());
        openTab(TServPageAccess::Players);
        QVERIFY(!m_timers->ConsoleUpdate()->isActive());
        QVERIFY(m_timers->OnlineUpdate()->isActive());
        openTab(TServPageAccess::Information);
        QVERIFY(!m_timers->ConsoleUpdate()->isActive());
        QVERIFY(!m_timers->OnlineUpdate()->isActive());
        openTab(TServPageAccess::Console);
        // Closing the server with the header's button stops both timers, even though the Console
        // tab was open.
        view()->Header()->CloseButton()->click();
        QVERIFY(!m_timers->ConsoleUpdate()->isActive());
        QVERIFY(!m_timers->OnlineUpdate()->isActive());
    }

    void onlinePlayers()
    {
        openTab(TServPageAccess::Players);
        // The offline label is shown while the server is stopped.
        auto* offline = m_controller->OnlinePanel()->findChild<QLabel*>("OnlineOfflineLabel");
        QVERIFY(offline->isVisible());
        openTab(TServPageAccess::Information);
        startLobby();
        openTab(TServPageAccess::Console);
        for (const char* line : {"#join Steve", "#join Alex", "#leave Steve"})
            typeCommand(QString::fromLatin1(line));
        // Waiting for the leave line makes sure all three typed lines were handled before Players
        // is opened.
        QVERIFY(waitFor([&] { return console()->View()->toPlainText().contains("Steve left the game"); }));
        openTab(TServPageAccess::Players);
        QCOMPARE(m_controller->PlayersTabs()->currentWidget(), m_controller->OnlinePanel());
        QVERIFY(!offline->isVisible());
        // Two joins and one leave leave only Alex online.
        QCOMPARE(m_controller->OnlinePanel()->findChild<QLabel*>("OnlineStatusLabel")->text(),
                 QString("Status: 2 joins, 1 disconnects"));
        QListWidget* list = m_controller->OnlinePanel()->List();
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->item(0)->text(), QString("Alex"));

        // The online-players timer picks up a new join by itself.
        m_host.shell("tmux send-keys -t '=lobby:' -l '#join Zoe' \\; send-keys -t '=lobby:' Enter");
        QVERIFY(waitFor([&] { return list->count() == 2; }, 8000));
        QCOMPARE(list->item(1)->text(), QString("Zoe"));
    }

    // A coloured console as the user sees it, saved for a look.
    void screenshot()
    {
        // The theme is applied to the whole application before the grab, so the picture has the
        // user's colours.
        Theme::Apply(*qApp);
        startLobby();
        // Lines are sent straight to tmux; the #print lines carry ANSI colour and bold escapes for
        // the view to render.
        for (const char* line : {"#join Alex", "say Welcome to the lobby!",
                                 "#print \\e[32m[12:00:05] [Server thread/INFO]: \\e[1mBackup\\e[22m finished in "
                                 "\\e[96m3.2s\\e[0m",
                                 "#print \\e[31m[12:00:06] [Server thread/ERROR]: Could not save chunk [4, -2]\\e[0m",
                                 "#chat Alex hi everyone", "list"})
            m_host.shell("tmux send-keys -t '=lobby:' -l '" + QString::fromLatin1(line) +
                         "' \\; send-keys -t '=lobby:' Enter");
        openTab(TServPageAccess::Console);
        QVERIFY(waitFor([&] { return console()->View()->toPlainText().contains("players online"); }));
        // Left in the box, not submitted, so the picture shows a half-typed command.
        console()->Box()->setText("whitelist add Alex");
        // Saved next to the test binary, and the path is logged.
        const QString path = QDir(QCoreApplication::applicationDirPath()).filePath("console-screenshot.png");
        QVERIFY(view()->grab().save(path));
        qInfo("screenshot: %s", qPrintable(path));
    }
};

QTEST_MAIN(ConsoleHostTest)
#include "ConsoleHostTest.moc"
