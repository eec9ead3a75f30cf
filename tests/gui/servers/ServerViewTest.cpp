/*
 * Drives the server list panel and server view of a ServerController in a real window against a
 * test host, with every command the controller sends passing through a CountingRunner. The host
 * and session are opened once per run. Each test gets a fresh counter, files, controller and
 * window in init, and these are torn down again in cleanup. Tests change the access rules by
 * writing them into the LoginState singleton and reloading. They then click list rows and compare
 * label texts, tab visibility, button states, emitted signals and command counts.
 */
#include "gui/servers/ServerView.h"
#include "core/access/LoginState.h"
#include "core/remotefs/RemoteFiles.h"
#include "core/remotefs/ShellQuote.h"
#include "core/servers/ConsoleController.h"
#include "CountingRunner.h"
#include "gui/servers/ConsolePage.h"
#include "gui/servers/ConsoleView.h"
#include "gui/servers/ServerController.h"
#include "gui/servers/ServerHeader.h"
#include "gui/servers/ServerInfoPage.h"
#include "gui/servers/ServerLifecycleController.h"
#include "gui/servers/ServerListPanel.h"
#include "gui/toolkit/MessageBox.h"
#include "TestSession.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>
#include <QVBoxLayout>

#include <memory>

// Needed so QTest::addColumn and QFETCH can carry a TServPageAccessSet in the data rows of
// hiddenTabs.
Q_DECLARE_METATYPE(TServPageAccessSet)

namespace {

// Builds a rule that grants viewing of the server with the given ID and opens the given pages; an
// empty ID is used as the default rule.
TServerAccess viewRule(const QString& id, TServPageAccessSet pages)
{
    TServerAccess rule;
    rule.ServerID = id;
    rule.ViewServer = true;
    rule.PagesAccess = pages;
    return rule;
}

// Looks the label up by object name anywhere below root; a missing label yields a "<no name>"
// text, so the QCOMPARE fails with a readable mismatch instead of dereferencing null.
QString text(QWidget* root, const QString& name)
{
    auto* label = root->findChild<QLabel*>(name);
    return label ? label->text() : QString("<no %1>").arg(name);
}

} // namespace

// The server list and the server view against the test host, offscreen: opening, re-opening and
// closing a server, the tabs a rule shows, and the status group following the server's state.
class ServerViewTest : public QObject
{
    Q_OBJECT

private:
    TestHost m_host;
    TestSession m_session;
    // Wraps the session's runner so tests can count the commands the files object and the
    // controller send; both are built on it.
    std::unique_ptr<CountingRunner> m_counter;
    std::unique_ptr<RemoteFiles> m_files;
    std::unique_ptr<ServerController> m_controller;
    std::unique_ptr<QWidget> m_window;
    // Mirrors the last serverViewShown signal; init's handler also hides or shows the view to
    // match.
    bool m_viewShown = false;

    ServerRegistry& registry() { return m_controller->Registry(); }
    ServerView* view() { return m_controller->View(); }
    ServerInfoPage* info() { return view()->InfoPage(); }
    QListView* list() { return m_controller->ListPanel()->List(); }

    // Clicks the centre of the row's rectangle inside the viewport, which only lands on the row
    // once the window is exposed with real geometry.
    void click(int row)
    {
        const QRect rect = list()->visualRect(list()->model()->index(row, 0));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        QCoreApplication::processEvents(); // the click is handed on once the view is done with it
    }

    // One digit per button, in the order start, stop, restart, terminate; for example "1000" means
    // only Start is enabled.
    QString buttons()
    {
        return QString("%1%2%3%4")
            .arg(int(info()->StartButton()->isEnabled()))
            .arg(int(info()->StopButton()->isEnabled()))
            .arg(int(info()->RestartButton()->isEnabled()))
            .arg(int(info()->TerminateButton()->isEnabled()));
    }

    // The controller was given LoginState's Access() at construction, so the rules are assigned
    // there first; ReloadServers then lists the servers under them.
    void reload(const TAccess& access)
    {
        LoginState::Instance().Access() = access;
        m_controller->ReloadServers();
    }

private slots:
    void initTestCase()
    {
        QString error;
        // Host or session failure stops the whole run, since every test needs both.
        if (!TestHost::load(m_host, &error) || !m_session.open(m_host, &error))
            QFAIL(qPrintable(error));
        // In test mode, shown boxes are recorded in MessageBox::history() for the tests to
        // inspect.
        MessageBox::setTestMode(true);
    }

    void init()
    {
        // Each test starts from the host's reset tree, a reset login and an empty box history, so
        // no test sees another's changes.
        QVERIFY(m_host.resetTree());
        LoginState::Instance().Reset();
        MessageBox::clearHistory();
        // Built in dependency order: the counter wraps the session runner, and files and
        // controller both run through the counter.
        m_counter = std::make_unique<CountingRunner>(*m_session.runner);
        m_files = std::make_unique<RemoteFiles>(*m_counter);
        m_controller = std::make_unique<ServerController>(*m_counter, *m_files, LoginState::Instance().Access());
        m_window = std::make_unique<QWidget>();
        auto* layout = new QHBoxLayout(m_window.get());
        layout->addWidget(m_controller->ListPanel());
        layout->addWidget(m_controller->View(), 1);
        m_viewShown = false;
        // The view's visibility follows the controller's signal, as a window hosting it would do.
        connect(m_controller.get(), &ServerController::serverViewShown, this, [this](bool shown) {
            m_viewShown = shown;
            m_controller->View()->setVisible(shown);
        });
        m_window->resize(1100, 700);
        m_window->show();
        // Waits until the window is on screen so visualRect and the simulated clicks hit the rows.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup()
    {
        m_window.reset(); // takes the panel and the view with it
        // Files and counter go after the controller because the controller was built on both, and
        // the counter last because the files object uses it too.
        m_controller.reset();
        m_files.reset();
        m_counter.reset();
    }

    void cleanupTestCase()
    {
        // Leaves the host tree and login state reset after the last test, as init does before each
        // one.
        m_session.close();
        m_host.resetTree();
        LoginState::Instance().Reset();
    }

    void selectReselectAndClose()
    {
        int stops = 0, resumes = 0;
        // Counts the controller's calls to stop and resume timers; each reload here pauses and
        // resumes once.
        m_controller->SetTimerHooks([&] { ++stops; }, [&] { ++resumes; });
        QStringList status;
        m_controller->SetLoadStatus([&](const QString& line) { status << line; });
        QSignalSpy opened(m_controller.get(), &ServerController::serverOpened);
        QSignalSpy closed(m_controller.get(), &ServerController::serverPaneClosed);
        reload(TAccess());
        QCOMPARE(stops, 1);
        QCOMPARE(resumes, 1);
        QCOMPARE(status.first(), QString("Loading Server 0/4"));
        QCOMPARE(list()->model()->rowCount(), 3);
        QCOMPARE(list()->model()->index(1, 0).data().toString(), QString("Survival World"));
        // Qt::UserRole + 1 carries the detail line shown under the server's name in the list.
        QCOMPARE(list()->model()->index(1, 0).data(Qt::UserRole + 1).toString(),
                 QString("ID: survival, Version: Paper 1.20.4"));
        QVERIFY(!m_viewShown);

        click(1);
        QCOMPARE(registry().SelectedIndex, 1);
        QVERIFY(m_viewShown);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(text(view(), "ServerHeaderName"), QString("Survival World"));
        QCOMPARE(text(view(), "ServerHeaderDetail"),
                 QString("ID: survival, Version: Paper 1.20.4, Folder: survival-world"));
        QCOMPARE(text(info(), "Info_PathComplete"), QString("/Servers/survival-world/"));
        QCOMPARE(text(info(), "Info_SessionName"), QString("survival"));
        QCOMPARE(text(info(), "Info_SoftwareVersion"), QString("paper_1.20.4.jar"));
        QCOMPARE(text(info(), "Property_level-seed"), QString("-4172144997902289642"));
        QCOMPARE(text(info(), "Property_server-port"), QString("25566"));
        QCOMPARE(text(info(), "Property_difficulty"), QString("hard"));
        QVERIFY(text(info(), "Property_motd").startsWith('"') && text(info(), "Property_motd").endsWith('"'));
        // Opening a server lands on the first tab.
        QCOMPARE(view()->Tabs()->currentIndex(), 0);
        QVERIFY(list()->selectionModel()->isRowSelected(1, QModelIndex()));

        // The open server again: nothing happens, not even a command.
        m_counter->reset();
        click(1);
        // A click on the already open server sends no command at all; the counter was reset just
        // before.
        QCOMPARE(m_counter->count(), 0);
        QCOMPARE(opened.count(), 1);

        // Another server: its own values; an empty seed is "Not set".
        click(0);
        // The second click on row 0 replaces the open server without closing the pane first.
        QCOMPARE(registry().SelectedIndex, 0);
        QCOMPARE(text(view(), "ServerHeaderName"), QString("Lobby"));
        QCOMPARE(text(info(), "Property_level-seed"), QString("Not set"));
        QCOMPARE(text(info(), "Property_resource-pack"), QString("Not set"));

        // Closing the pane, then the same server opens again.
        QTest::mouseClick(view()->Header()->CloseButton(), Qt::LeftButton);
        QCOMPARE(closed.count(), 1);
        QVERIFY(!m_viewShown);
        QCOMPARE(registry().SelectedIndex, -1);
        QVERIFY(!list()->selectionModel()->hasSelection());
        click(0);
        QCOMPARE(registry().SelectedIndex, 0);
        QVERIFY(m_viewShown);

        // A reload closes the pane and lists the host's servers afresh.
        QCOMPARE(m_host.shell("echo 'Skyblock,skyblock,skyblock,vanilla_1.20.1.jar' >> ~/Servers/Data/info.conf"), 0);
        QTest::mouseClick(m_controller->ListPanel()->ReloadButton(), Qt::LeftButton);
        QCOMPARE(list()->model()->rowCount(), 4);
        QCOMPARE(registry().SelectedIndex, -1);
        QVERIFY(!m_viewShown);
        QCOMPARE(stops, 2);
        QCOMPARE(resumes, 2);
    }

    void missingPropertiesFile()
    {
        // Without creative's properties file, every property label reads "Not Found"; the motd
        // keeps its surrounding quotes.
        QCOMPARE(m_host.shell("rm ~/Servers/creative/server.properties"), 0);
        reload(TAccess());
        click(2);
        QCOMPARE(text(info(), "Property_server-port"), QString("Not Found"));
        QCOMPARE(text(info(), "Property_level-seed"), QString("Not Found"));
        QCOMPARE(text(info(), "Property_motd"), QString("\"Not Found\""));
    }

    void hiddenTabs_data()
    {
        QTest::addColumn<TServPageAccessSet>("pages");
        // The current column is the index expected to be selected, that is the first visible tab
        // when Information is hidden; "management only" ends on tab 7.
        QTest::addColumn<QString>("shown"); // one digit per tab
        QTest::addColumn<int>("current");

        QTest::newRow("all") << TServPageAccessSet::FirstN(8) << "11111111" << 0;
        QTest::newRow("information and world")
            << TServPageAccessSet{TServPageAccess::Information, TServPageAccess::World} << "10000100" << 0;
        QTest::newRow("no information: console first")
            << TServPageAccessSet{TServPageAccess::Console, TServPageAccess::Management} << "01000001" << 1;
        QTest::newRow("management only") << TServPageAccessSet{TServPageAccess::Management} << "00000001" << 7;
    }

    void hiddenTabs()
    {
        QFETCH(TServPageAccessSet, pages);
        QFETCH(QString, shown);
        QFETCH(int, current);

        TAccess access;
        access.Enabled = true;
        // The default rule opens only Information; creative (row 2) gets the row's pages, and
        // lobby (row 0) falls to the default, hence "10000000" later.
        access.FDefaultAccess = viewRule(QString(), TServPageAccessSet{TServPageAccess::Information});
        access.FServers << viewRule("creative", pages);
        reload(access);
        click(2);
        QCOMPARE(registry().SelectedIndex, 2);
        QString got;
        for (int i = 0; i < view()->Tabs()->count(); ++i)
            got += view()->Tabs()->isTabVisible(i) ? '1' : '0';
        QCOMPARE(got, shown);
        QCOMPARE(view()->Tabs()->currentIndex(), current);
        // "&&" is how Qt writes a literal ampersand in tab text, so the tab reads "Players &
        // Bans".
        QCOMPARE(view()->Tabs()->tabText(3), QString("Players && Bans"));

        // Another server follows its own rule.
        click(0);
        got.clear();
        for (int i = 0; i < view()->Tabs()->count(); ++i)
            got += view()->Tabs()->isTabVisible(i) ? '1' : '0';
        QCOMPARE(got, QString("10000000"));
        QCOMPARE(view()->Tabs()->currentIndex(), 0);
    }

    void refusedServer()
    {
        // An entry the user may no longer view (its ID changed to one the rules hide) cannot be
        // opened; the selection stays with the open server.
        TAccess access;
        access.Enabled = true;
        // The default rule lets every server be viewed with all eight pages, and the rule for
        // "secret" sets only its ID.
        access.FDefaultAccess = viewRule(QString(), TServPageAccessSet::FirstN(8));
        TServerAccess hidden;
        hidden.ServerID = "secret";
        access.FServers << hidden;
        reload(access);
        click(0);
        TServer renamed = registry().Servers[2];
        renamed.UXID = "secret";
        // Giving entry 2 the ID "secret" brings it under that rule, and the registry marks it
        // unavailable.
        QVERIFY(registry().UpdateServer(2, renamed));
        QVERIFY(!registry().Servers[2].Avalabile);
        // Clicking the unavailable entry shows exactly one "Access error" box, and both the
        // selection and the open server stay with row 0.
        click(2);
        QCOMPARE(registry().SelectedIndex, 0);
        QVERIFY(list()->selectionModel()->isRowSelected(0, QModelIndex()));
        QCOMPARE(MessageBox::history().size(), 1);
        QCOMPARE(MessageBox::history()[0].title, QString("Access error"));
        QCOMPARE(MessageBox::history()[0].text, QString("You have not been given permission to view this server."));
        QCOMPARE(MessageBox::history()[0].kind, TDialogKind::Error);
        QCOMPARE(text(view(), "ServerHeaderName"), QString("Lobby"));
    }

    void statusTableFollowsTheServer()
    {
        reload(TAccess());
        click(0);
        QCOMPARE(text(info(), "StatusText"), QString("Stopped"));
        QCOMPARE(text(info(), "StartDateText"), QString("Not started"));
        QCOMPARE(buttons(), QString("1000"));
        QCOMPARE(text(view(), "ServerHeaderStateText"), QString("Stopped"));

        QSignalSpy changed(m_controller.get(), &ServerController::sessionsChanged);
        QString out;
        // Starts the lobby session straight through the session runner, outside the controller, so
        // only the next poll can notice it.
        QVERIFY2(m_session.runner->RunCommand("~/Servers/Services/lobby.sh", out), qPrintable(out));
        m_controller->StatusPoll();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(text(info(), "StatusText"), QString("Running"));
        QCOMPARE(buttons(), QString("0111"));
        // The start date is the formatted creation time of the session the server is linked to
        // through SessionIndex.
        QCOMPARE(text(info(), "StartDateText"),
                 ServerStatusFields::FormatStartDate(registry().Sessions[registry().Servers[0].SessionIndex].Created));
        // Qt::UserRole + 2 carries the server's state for the list row.
        QCOMPARE(list()->model()->index(0, 0).data(Qt::UserRole + 2).toInt(), int(TServState::Started));

        // A stop mark shows "Stopping server...", keeps the start date and leaves only Terminate
        // enabled; RefreshServerView repaints without polling.
        registry().StoppingIDs << "lobby";
        m_controller->RefreshServerView();
        QCOMPARE(text(info(), "StatusText"), QString("Stopping server..."));
        QVERIFY(text(info(), "StartDateText") != "Not started");
        QCOMPARE(buttons(), QString("0001"));

        registry().StoppingIDs.clear();
        // A restart mark clears the start date and also switches the list row's state to
        // Restarting.
        registry().RestartingIDs << "lobby";
        m_controller->RefreshServerView();
        QCOMPARE(text(info(), "StatusText"), QString("Restarting server..."));
        QCOMPARE(text(info(), "StartDateText"), QString("Not started"));
        QCOMPARE(buttons(), QString("0001"));
        QCOMPARE(list()->model()->index(0, 0).data(Qt::UserRole + 2).toInt(), int(TServState::Restarting));

        // The session ends: the next poll sees it.
        registry().RestartingIDs.clear();
        // "=lobby" asks tmux for an exact session-name match; once the session is gone, the poll
        // emits sessionsChanged a second time.
        QCOMPARE(m_host.shell("env -u TMUX tmux kill-session -t '=lobby'"), 0);
        m_controller->StatusPoll();
        QCOMPARE(changed.count(), 2);
        QCOMPARE(text(info(), "StatusText"), QString("Stopped"));
        QCOMPARE(buttons(), QString("1000"));
    }

    // The background poll that sees a change brings the open server's properties along: one
    // command in all. A poll that sees none reads nothing more and repaints nothing.
    void pollAfterAChangeIsOneCommand()
    {
        reload(TAccess());
        click(0);
        QCOMPARE(text(info(), "Property_motd"), QString("\"Velmora Lobby\""));
        // Changes the motd and starts the lobby session together, so the next poll sees a change.
        QCOMPARE(m_host.shell("sed -i 's/^motd=.*/motd=New=Lobby/' ~/Servers/lobby/server.properties && "
                              "~/Servers/Services/lobby.sh"),
                 0);
        QSignalSpy changed(m_controller.get(), &ServerController::sessionsChanged);
        // Resets the counter, submits the poll and waits up to ten seconds for its callback; this
        // is true only if the callback came and reported success.
        auto poll = [&] {
            bool came = false;
            bool polled = false;
            m_counter->reset();
            m_controller->SubmitStatusPoll({}, [&](bool ok) {
                came = true;
                polled = ok;
            });
            return QTest::qWaitFor([&] { return came; }, 10000) && polled;
        };
        QVERIFY(poll());
        QCOMPARE(m_counter->count(), 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(text(info(), "StatusText"), QString("Running"));
        QCOMPARE(text(info(), "Property_motd"), QString("\"New=Lobby\""));

        // A changed properties file without any session change is not read: the poll still sends
        // one command and the motd stays as it was.
        QCOMPARE(m_host.shell("sed -i 's/^motd=.*/motd=Later/' ~/Servers/lobby/server.properties"), 0);
        QVERIFY(poll());
        QCOMPARE(m_counter->count(), 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(text(info(), "Property_motd"), QString("\"New=Lobby\""));
        // A stop mark repaints the page from what was read.
        registry().StoppingIDs << "lobby";
        // A repaint after a stop mark uses what was already read and sends no command.
        m_counter->reset();
        m_controller->RefreshServerView();
        QCOMPARE(m_counter->count(), 0);
        QCOMPARE(text(info(), "StatusText"), QString("Stopping server..."));
        registry().StoppingIDs.clear();
        QCOMPARE(m_host.shell("env -u TMUX tmux kill-session -t '=lobby'"), 0);
    }

    // With the console on screen the same poll brings the console's change too: still one command,
    // and the console then shows what a whole capture of the pane shows.
    void pollAfterAChangeBringsTheConsole()
    {
        // Owns the console page and its ConsoleController, both built on the counted runner and
        // the same controller.
        ServerLifecycleController lifecycle(*m_counter, *m_files, *m_controller);
        reload(TAccess());
        click(0);
        QCOMPARE(m_host.shell("~/Servers/Services/lobby.sh"), 0);
        m_controller->StatusPoll();
        // Puts the console on screen so the poll also brings the console's change.
        view()->Tabs()->setCurrentWidget(view()->Page(TServPageAccess::Console));
        auto shown = [&] { return lifecycle.Page()->View()->toPlainText(); };
        // A line printed into the lobby's console, once the pane shows it.
        auto print = [&](const QString& text) {
            // "-l" sends the quoted text literally, and Enter goes in a second send-keys; the wait
            // then holds until a capture from the start of history ("-S -") contains the line.
            QCOMPARE(m_host.shell("tmux send-keys -t '=lobby:' -l " + QuoteValue("#print " + text) +
                                  " \\; send-keys -t '=lobby:' Enter"),
                     0);
            QVERIFY(QTest::qWaitFor(
                [&] {
                    QByteArray out;
                    m_host.shell("tmux capture-pane -p -t '=lobby:' -S -", &out);
                    return out.contains(text.toUtf8() + "\n");
                },
                10000));
        };
        print("the first line");
        lifecycle.Console().RefreshConsole();
        QVERIFY(shown().contains("the first line"));

        print("a later line");
        // Starting survival changes the session list, so the submitted poll sees a change and
        // brings the console along.
        QCOMPARE(m_host.shell("~/Servers/Services/survival.sh"), 0);
        bool came = false;
        m_counter->reset();
        m_controller->SubmitStatusPoll({}, [&](bool) { came = true; });
        QVERIFY(QTest::qWaitFor([&] { return came; }, 10000));
        QCOMPARE(m_counter->count(), 1);
        QVERIFY(shown().contains("a later line"));
        // A separate ConsoleController on the uncounted runner captures the whole pane; the
        // console's text must match it exactly.
        ConsoleController whole(*m_session.runner, registry(), m_controller->Access());
        whole.RefreshConsole();
        QCOMPARE(lifecycle.Console().LastConsoleText(), whole.LastConsoleText());
        // Ends every tmux session the test started.
        QCOMPARE(m_host.shell("env -u TMUX tmux kill-server"), 0);
    }
};

// Creates the application and runs each private slot in turn, with init and cleanup around each
// test.
QTEST_MAIN(ServerViewTest)
#include "ServerViewTest.moc"
