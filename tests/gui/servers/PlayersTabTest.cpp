/*
 * Drives the server view's players tab against the test host, wired up as in the main window. Each
 * test gets a fresh chain from init: counting runner, remote files, server controller, lifecycle
 * controller and player-lists controller. cleanup tears that chain down in reverse. Tests seed the
 * lobby's JSON list files over the host shell, then open tabs and sub-tabs and click rows and
 * buttons through QTest. They then check the widgets, the files read back with cat, the lobby's
 * tmux pane and how many remote commands the runner counted. MessageBox and InputBox run in test
 * mode, so prompts take queued answers and are recorded in histories. A local update service
 * serves the player heads and logs each request to a file.
 */
#include "core/access/LoginState.h"
#include "core/remotefs/RemoteFiles.h"
#include "core/servers/ConsoleController.h"
#include "core/servers/PlayerHeadDownloader.h"
#include "core/servers/ServerLifecycle.h"
#include "CountingRunner.h"
#include "gui/servers/HeadCache.h"
#include "gui/servers/OnlinePlayersPanel.h"
#include "gui/servers/PlayerListPage.h"
#include "gui/servers/PlayerListsController.h"
#include "gui/servers/PlayerListWidget.h"
#include "gui/servers/PlayerRowDelegate.h"
#include "gui/servers/ServerController.h"
#include "gui/servers/ServerLifecycleController.h"
#include "gui/servers/ServerView.h"
#include "gui/toolkit/Icons.h"
#include "gui/toolkit/InputBox.h"
#include "gui/toolkit/MessageBox.h"
#include "gui/toolkit/Theme.h"
#include "TestSession.h"
#include "UpdateServiceProcess.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The "Players && Bans" tab of the server view on the test host, wired as the main window has it:
// lobby open, its sub-tabs, the add and delete buttons, the online players' Ban and Kick, and the
// heads from a head service of our own.
class PlayersTabTest : public QObject
{
    Q_OBJECT

private:
    // The SSH target that every shell call here runs on; it holds the ~/Servers tree that init
    // resets.
    TestHost m_host;
    TestSession m_session;
    QTemporaryDir m_dir;
    // Local head service started once for the whole run; init points the head downloader at its
    // URL and at the CA file in m_dir.
    UpdateServiceProcess m_service;
    // Path of the service's request log, one requested name per line; init deletes it so each test
    // counts only its own downloads.
    QString m_headLog;
    // Wraps the session runner so tests can reset and read the number of remote commands, in total
    // or per kind such as "send-keys".
    std::unique_ptr<CountingRunner> m_runner;
    std::unique_ptr<RemoteFiles> m_files;
    // The controllers hold references to the objects built before them, so init creates them in
    // this order and cleanup resets them in the reverse order.
    std::unique_ptr<ServerController> m_servers;
    std::unique_ptr<ServerLifecycleController> m_lifecycle;
    std::unique_ptr<PlayerListsController> m_players;

    ServerView* view() { return m_servers->View(); }
    QTabWidget* subTabs() { return m_lifecycle->PlayersTabs(); }
    PlayerListPage* page(TPlayerList list) { return m_players->Page(list); }
    PlayerListWidget* rows(TPlayerList list) { return page(list)->Rows(); }
    PlayerListWidget* online() { return m_lifecycle->OnlinePanel()->Players(); }

    // Switching the current widget is what makes the page load, so the command counts taken right
    // after a call to this include that load.
    void openTab(TServPageAccess tab) { view()->Tabs()->setCurrentWidget(view()->Page(tab)); }
    void openList(TPlayerList list) { subTabs()->setCurrentWidget(page(list)); }

    // The command's exit status is ignored, so a failed read comes back as whatever the command
    // printed, usually an empty string.
    QString file(const QString& name)
    {
        QByteArray out;
        m_host.shell("cat ~/Servers/lobby/" + name, &out);
        return QString::fromUtf8(out);
    }

    void writeFile(const QString& name, const QString& text)
    {
        // The text travels base64-encoded, so quotes, newlines and non-ASCII in the JSON survive
        // the single-quoted shell argument. printf '%s' adds no newline, which is why file() later
        // returns exactly the text written.
        QCOMPARE(m_host.shell("printf '%s' '" + QString::fromLatin1(text.toUtf8().toBase64()) +
                              "' | base64 -d > ~/Servers/lobby/" + name),
                 0);
    }

    QString pane()
    {
        QByteArray out;
        // -p prints to stdout, -J joins wrapped lines so long console messages still match with
        // contains(), and -S - starts at the first line of history. '=lobby:' matches the session
        // name exactly.
        m_host.shell("tmux capture-pane -p -J -t '=lobby:' -S -", &out);
        return QString::fromUtf8(out);
    }

    // Polls every 50 ms while qWait keeps the event loop running. It tests the condition once more
    // after the deadline, so a condition met during the last wait still counts.
    bool waitFor(const std::function<bool()>& condition, int ms = 10000)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms) {
            if (condition())
                return true;
            QTest::qWait(50);
        }
        return condition();
    }

    void typeIntoLobby(const QString& line)
    {
        // -l sends the text literally and Enter goes as a second key. The line sits inside single
        // quotes as is, so it has to be free of single quotes.
        QCOMPARE(m_host.shell("tmux send-keys -t '=lobby:' -l '" + line + "' \\; send-keys -t '=lobby:' Enter"), 0);
    }

    void startLobby()
    {
        // The pane text "For help, type" is taken as the sign that the server accepts console
        // input. StatusPoll then refreshes the registry so the selected server, lobby since init,
        // reports running.
        QVERIFY(m_lifecycle->Lifecycle().StartServer("lobby"));
        QVERIFY(waitFor([&] { return pane().contains("For help, type"); }));
        m_servers->StatusPoll();
        QVERIFY(m_servers->Registry().Servers[m_servers->Registry().SelectedIndex].Running());
    }

    QStringList names(QListWidget* list)
    {
        QStringList shown;
        for (int i = 0; i < list->count(); ++i)
            shown << list->item(i)->text();
        return shown;
    }

    // A click on a row: on one of its buttons, or (button -1) on its name.
    void clickRow(PlayerListWidget* list, int row, int button, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The name point lies 60 px in from the row's left edge at its vertical centre; a button
        // click lands on the centre of ButtonRect(row, button).
        const QRect rect = list->visualItemRect(list->item(row));
        const QPoint at =
            button < 0 ? QPoint(rect.left() + 60, rect.center().y()) : list->ButtonRect(row, button).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, at);
    }

    QStringList headRequests()
    {
        QFile log(m_headLog);
        // The log is removed in init, so before any download it is missing and this yields an
        // empty list.
        if (!log.open(QIODevice::ReadOnly))
            return QStringList();
        return QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    void saveShot(QWidget* widget, const QString& name)
    {
        // Screenshots go next to the test executable, and the path is logged so they can be found.
        const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(name);
        QVERIFY(widget->grab().save(path));
        qInfo("screenshot: %s", qPrintable(path));
    }

private slots:
    void initTestCase()
    {
        QString error;
        if (!TestHost::load(m_host, &error) || !m_session.open(m_host, &error))
            QFAIL(qPrintable(error));
        QVERIFY(m_dir.isValid());
        // Creates a test CA in the temporary directory; init later hands its ca.pem to the head
        // downloader so the downloader accepts the service's certificate.
        if (!UpdateServiceProcess::makeTestCa(m_dir.path(), &error))
            QFAIL(qPrintable(error));
        m_headLog = m_dir.filePath("heads.log");
        // The service serves heads for the names after --drawHeads. Unknown_Player is not among
        // them, and headsAndScreenshots relies on that for its default-picture check.
        if (!m_service.start(m_dir.path(),
                             {"--heads", m_dir.filePath("heads"), "--drawHeads", "Alex,Steve,Griefer42,Notch,Zoe",
                              "--headLog", m_headLog},
                             &error))
            QFAIL(qPrintable(error));
        // Test mode keeps boxes and input prompts from blocking; they answer from queued values
        // and are recorded for the checks.
        MessageBox::setTestMode(true);
        InputBox::setTestMode(true);
    }

    void init()
    {
        // Restores the host's ~/Servers tree, so list files written by one test never reach the
        // next.
        QVERIFY(m_host.resetTree());
        // Tries tmux ls up to 50 times, 0.1 s apart. It succeeds once no tmux server answers and
        // fails after about 5 s, so a lobby session left by the previous test cannot look running.
        QCOMPARE(m_host.shell("for i in $(seq 50); do tmux ls >/dev/null 2>&1 || exit 0; sleep 0.1; done; exit 1"), 0);
        // Resets the access rights that refusal tests switch on, so later tests start without
        // access checks.
        LoginState::Instance().Reset();
        MessageBox::clearHistory();
        InputBox::clearHistory();
        QFile::remove(m_headLog);
        m_runner = std::make_unique<CountingRunner>(*m_session.runner);
        m_files = std::make_unique<RemoteFiles>(*m_runner);
        m_servers = std::make_unique<ServerController>(*m_runner, *m_files, LoginState::Instance().Access());
        m_lifecycle = std::make_unique<ServerLifecycleController>(*m_runner, *m_files, *m_servers);
        m_players = std::make_unique<PlayerListsController>(*m_runner, *m_files, *m_servers, *m_lifecycle);
        // Points the head downloader at the local service, trusting the test CA, before any row is
        // painted and asks for a head.
        TPlayerHeadService heads;
        heads.BaseUrl = m_service.url(QString());
        heads.CaFile = m_dir.filePath("ca.pem");
        m_players->Heads().Downloader().SetService(heads);
        // Gives the view a fixed size, so rows and their buttons have geometry that clicks and
        // ButtonRect can rely on.
        view()->resize(1000, 640);
        view()->show();
        m_servers->ReloadServers();
        // Each test works on the lobby server; the helpers that read files and panes assume this
        // selection.
        m_servers->SelectServer(m_servers->Registry().SearchServerID("lobby"));
    }

    void cleanup()
    {
        // Reverse of the order in init, so no controller outlives the objects it refers to.
        m_players.reset();
        m_lifecycle.reset();
        m_servers.reset();
        m_files.reset();
        m_runner.reset();
        // Checks that every answer queued with setNextAnswer was used up by a box.
        QCOMPARE(MessageBox::pendingAnswers(), 0);
    }

    void cleanupTestCase()
    {
        // Ends any lobby session still running before the session closes.
        m_host.shell("tmux kill-server");
        m_session.close();
    }

    // Opening the tab reads the four lists and the console in one command; the four lists sit
    // beside "Online Players".
    void openingTheTab()
    {
        writeFile("whitelist.json", "[{\"uuid\": \"u1\", \"name\": \"Alex\"}, {\"name\": \"Steve\"}]");
        writeFile("banned-players.json",
                  "[{\"name\": \"Griefer42\", \"expires\": \"forever\"}, {\"name\": \"NoDate\"}]");
        writeFile("banned-ips.json", "[{\"ip\": \"203.0.113.7\"}]");
        // Reset right before opening, so the count covers only the tab's own load.
        m_runner->reset();
        openTab(TServPageAccess::Players);
        // One command reads the four lists and the console together.
        QCOMPARE(m_runner->count(), 1);
        QCOMPARE(subTabs()->currentWidget(), m_lifecycle->OnlinePanel());
        QStringList captions;
        for (int i = 0; i < subTabs()->count(); ++i)
            captions << subTabs()->tabText(i);
        QCOMPARE(captions,
                 (QStringList{"Online Players", "Whitelisted", "Server Operators", "Banned Players", "Banned IPs"}));
        QCOMPARE(names(rows(TPlayerList::Whitelist)), (QStringList{"Alex", "Steve"}));
        QCOMPARE(page(TPlayerList::Whitelist)->findChild<QLabel*>("WhitelistCount")->text(),
                 QString("2 entries in whitelist.json"));
        QCOMPARE(names(rows(TPlayerList::BannedPlayers)), (QStringList{"Griefer42", "NoDate"}));
        // A ban whose expires field is set shows that value as its second line; an entry without
        // one shows "Not Found".
        QCOMPARE(rows(TPlayerList::BannedPlayers)->item(0)->data(PlayerRowDelegate::SecondRole).toString(),
                 QString("forever"));
        QCOMPARE(rows(TPlayerList::BannedPlayers)->item(1)->data(PlayerRowDelegate::SecondRole).toString(),
                 QString("Not Found"));
        QCOMPARE(rows(TPlayerList::BannedIps)->item(0)->data(PlayerRowDelegate::SecondRole).toString(),
                 QString("Not Found"));
        // Whitelist rows carry no second line at all, so the role's data is invalid, not empty.
        QVERIFY(!rows(TPlayerList::Whitelist)->item(0)->data(PlayerRowDelegate::SecondRole).isValid());
        QCOMPARE(page(TPlayerList::BannedIps)->AddButton()->text(), QString("Add IP"));
        QCOMPARE(page(TPlayerList::Operators)->AddButton()->text(), QString("Add player"));

        // The list sub-tabs cost nothing; back on "Online Players", one command again.
        m_runner->reset();
        openList(TPlayerList::BannedPlayers);
        // Switching to a list sub-tab uses data already loaded and runs nothing.
        QCOMPARE(m_runner->count(), 0);
        subTabs()->setCurrentWidget(m_lifecycle->OnlinePanel());
        QCOMPARE(m_runner->count(), 1);

        // Running: still one command, with the online players.
        startLobby();
        typeIntoLobby("#join Zoe");
        QVERIFY(waitFor([&] { return pane().contains("Zoe joined the game"); }));
        // Leaving the tab with the Whitelist sub-tab chosen checks that reopening starts again on
        // Online Players and still costs one command.
        openTab(TServPageAccess::Information);
        openList(TPlayerList::Whitelist);
        m_runner->reset();
        openTab(TServPageAccess::Players);
        QCOMPARE(m_runner->count(), 1);
        QCOMPARE(subTabs()->currentWidget(), m_lifecycle->OnlinePanel());
        QCOMPARE(names(online()), QStringList{"Zoe"});
        QVERIFY(MessageBox::history().isEmpty());
    }

    // While stopped: "Add player" writes the file; a release left of Delete does nothing, one on
    // Delete removes the row; the pointer is a hand from the Delete button's left edge on.
    void addAndDeleteWhileStopped()
    {
        openTab(TServPageAccess::Players);
        openList(TPlayerList::Whitelist);
        // Queues the name that the next input prompt returns.
        InputBox::setNextText("Steve");
        page(TPlayerList::Whitelist)->AddButton()->click();
        QCOMPARE(InputBox::history().size(), 1);
        QCOMPARE(InputBox::history()[0].title, QString("Add to whitelist"));
        QCOMPARE(InputBox::history()[0].prompt, QString("Enter the username to add to the whitelist."));
        // The written file is indented by four spaces and ends with a newline, unlike the compact
        // text that writeFile seeds.
        QCOMPARE(file("whitelist.json"), QString("[\n    {\n        \"name\": \"Steve\"\n    }\n]\n"));
        PlayerListWidget* list = rows(TPlayerList::Whitelist);
        QCOMPARE(names(list), QStringList{"Steve"});

        // On whitelist rows, button 0 is Delete.
        const QRect button = list->ButtonRect(0, 0);
        QTest::mouseMove(list->viewport(), button.center());
        QTRY_COMPARE(list->viewport()->cursor().shape(), Qt::PointingHandCursor);
        // The hand shape holds 4 px right of the button but ends 3 px left of it, as the test's
        // opening comment says.
        QTest::mouseMove(list->viewport(), QPoint(button.right() + 4, button.center().y()));
        QTRY_COMPARE(list->viewport()->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseMove(list->viewport(), QPoint(button.left() - 3, button.center().y()));
        QTRY_COMPARE(list->viewport()->cursor().shape(), Qt::ArrowCursor);

        m_runner->reset();
        // A click on the name and a release 1 px left of Delete must both run nothing and leave
        // the row.
        clickRow(list, 0, -1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(button.left() - 1, button.center().y()));
        QCOMPARE(m_runner->count(), 0);
        QCOMPARE(names(list), QStringList{"Steve"});
        // Delete while stopped edits the file in one command and leaves "[]\n".
        clickRow(list, 0, 0);
        QCOMPARE(m_runner->count(), 1);
        QCOMPARE(file("whitelist.json"), QString("[]\n"));
        QVERIFY(names(list).isEmpty());
        QVERIFY(MessageBox::history().isEmpty());
    }

    // While running: Shift on "Add player" or Delete edits the file and types nothing; without it
    // the command goes to the console.
    void shiftWhileRunning()
    {
        startLobby();
        openTab(TServPageAccess::Players);
        openList(TPlayerList::Operators);
        m_runner->reset();
        InputBox::setNextText("Alex");
        // Shift while running writes ops.json directly, so no send-keys command is counted and the
        // console never sees an op command.
        QTest::mouseClick(page(TPlayerList::Operators)->AddButton(), Qt::LeftButton, Qt::ShiftModifier);
        QCOMPARE(file("ops.json"), QString("[\n    {\n        \"name\": \"Alex\"\n    }\n]\n"));
        QCOMPARE(m_runner->count("send-keys"), 0);
        QCOMPARE(names(rows(TPlayerList::Operators)), QStringList{"Alex"});
        clickRow(rows(TPlayerList::Operators), 0, 0, Qt::ShiftModifier);
        QCOMPARE(file("ops.json"), QString("[]\n"));
        QCOMPARE(m_runner->count("send-keys"), 0);
        QVERIFY(!pane().contains("op Alex"));

        InputBox::setNextText("Steve");
        // Without Shift the add goes to the console through one send-keys, and the server's answer
        // shows in the pane.
        QTest::mouseClick(page(TPlayerList::Operators)->AddButton(), Qt::LeftButton);
        QCOMPARE(m_runner->count("send-keys"), 1);
        QVERIFY(pane().contains("Made Steve a server operator"));
        QCOMPARE(names(rows(TPlayerList::Operators)), QStringList{"Steve"});
        clickRow(rows(TPlayerList::Operators), 0, 0);
        // Cumulative since the reset above, so 2 means the Delete typed exactly one more command.
        QCOMPARE(m_runner->count("send-keys"), 2);
        QVERIFY(pane().contains("Made Steve no longer a server operator"));
        QVERIFY(names(rows(TPlayerList::Operators)).isEmpty());
        QVERIFY(MessageBox::history().isEmpty());
    }

    // Without the right, any release over the list is refused, on Delete or not.
    void refusalOnAnyClick()
    {
        writeFile("whitelist.json", "[{\"name\": \"Alex\"}]");
        // Access checks are on, and the only settings right is BansChange, which does not cover
        // the whitelist.
        TAccess& access = LoginState::Instance().Access();
        access.Enabled = true;
        access.FDefaultAccess.ViewServer = true;
        access.FDefaultAccess.PagesAccess = TServPageAccessSet::FirstN(TServerAccess::PageCount);
        access.FDefaultAccess.SettingsAccess = {TServAccess::BansChange};
        openTab(TServPageAccess::Players);
        openList(TPlayerList::Whitelist);
        PlayerListWidget* list = rows(TPlayerList::Whitelist);
        clickRow(list, 0, -1);
        // Near the bottom of the viewport, below the only row, so this release hits no row at all.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, list->viewport()->height() - 5));
        clickRow(list, 0, 0);
        page(TPlayerList::Whitelist)->AddButton()->click();
        // Four refusals: name click, empty area, Delete and Add. Each one shows the same box.
        QCOMPARE(MessageBox::history().size(), 4);
        for (const MessageBox::Shown& shown : MessageBox::history()) {
            QCOMPARE(shown.title, QString("Access error"));
            QCOMPARE(shown.text, QString("You are not allowed to change the whitelist."));
        }
        QVERIFY(InputBox::history().isEmpty());
        // The file still has the exact compact text writeFile put there, with no trailing newline,
        // so it was never rewritten.
        QCOMPARE(file("whitelist.json"), QString("[{\"name\": \"Alex\"}]"));
        QCOMPARE(names(list), QStringList{"Alex"});
    }

    // A refused name is said so, in a box of its own.
    void refusedNamesAreShown()
    {
        openTab(TServPageAccess::Players);
        openList(TPlayerList::BannedIps);
        InputBox::setNextText("not-an-ip");
        page(TPlayerList::BannedIps)->AddButton()->click();
        QCOMPARE(MessageBox::history().size(), 1);
        QCOMPARE(MessageBox::history()[0].title, QString("Ban a IP"));
        QVERIFY(MessageBox::history()[0].text.contains("is not an IPv4 or IPv6 address"));
        // The file stays as the reset tree has it.
        QCOMPARE(file("banned-ips.json"), QString("[]"));
    }

    // The online players' Ban and Kick buttons, and their rights.
    void banAndKick()
    {
        startLobby();
        typeIntoLobby("#join Steve");
        typeIntoLobby("#join Alex");
        QVERIFY(waitFor([&] { return pane().contains("Alex joined the game"); }));
        openTab(TServPageAccess::Players);
        // Rows follow the order of joining.
        QCOMPARE(names(online()), (QStringList{"Steve", "Alex"}));

        QTest::mouseMove(online()->viewport(), online()->ButtonRect(0, 1).center());
        QTRY_COMPARE(online()->viewport()->cursor().shape(), Qt::PointingHandCursor);
        // 60 px left of the Ban button's centre, which the cursor must show as an arrow.
        QTest::mouseMove(online()->viewport(), online()->ButtonRect(0, 0).center() - QPoint(60, 0));
        QTRY_COMPARE(online()->viewport()->cursor().shape(), Qt::ArrowCursor);

        // Button 1 on an online row is Kick; button 0 is Ban.
        clickRow(online(), 1, 1); // Kick Alex
        QVERIFY(pane().contains("Kicked Alex: Kicked by an operator"));
        // The list is read only when Online Players is opened, so each try flips to another
        // sub-tab and back to re-read it until Alex's leave shows.
        QVERIFY(waitFor([&] {
            subTabs()->setCurrentWidget(page(TPlayerList::Whitelist));
            subTabs()->setCurrentWidget(m_lifecycle->OnlinePanel());
            return names(online()) == QStringList{"Steve"};
        }));

        clickRow(online(), 0, 0); // Ban Steve
        QVERIFY(pane().contains("Banned Steve: Banned by an operator."));
        // The ban also shows on the Banned Players list without reopening the tab.
        QCOMPARE(names(rows(TPlayerList::BannedPlayers)), QStringList{"Steve"});
        QVERIFY(MessageBox::history().isEmpty());

        // Without the rights: the refusals, nothing typed.
        typeIntoLobby("#join Zoe");
        QVERIFY(waitFor([&] {
            subTabs()->setCurrentWidget(page(TPlayerList::Whitelist));
            subTabs()->setCurrentWidget(m_lifecycle->OnlinePanel());
            return names(online()).contains("Zoe");
        }));
        TAccess& access = LoginState::Instance().Access();
        access.Enabled = true;
        access.FDefaultAccess.ViewServer = true;
        access.FDefaultAccess.PagesAccess = TServPageAccessSet::FirstN(TServerAccess::PageCount);
        // Console writing alone grants neither ban nor kick.
        access.FDefaultAccess.SettingsAccess = {TServAccess::ConsoleWrite};
        // Looked up by name, since the rows follow join order.
        const int zoe = names(online()).indexOf("Zoe");
        m_runner->reset();
        clickRow(online(), zoe, 0);
        clickRow(online(), zoe, 1);
        QCOMPARE(MessageBox::history().size(), 2);
        QCOMPARE(MessageBox::history()[0].text, QString("You are not allowed to ban players."));
        QCOMPARE(MessageBox::history()[1].text, QString("You are not allowed to kick players."));
        // The refusals run no command, not even a read.
        QCOMPARE(m_runner->count(), 0);
    }

    // The heads arrive in the rows: one download for a name shown twice; a name the service does
    // not know keeps the default picture. Saved for a look.
    void headsAndScreenshots()
    {
        // The application theme, so the saved screenshots look as in the application.
        Theme::Apply(*qApp);
        // Alex is listed twice here and is online as well, so the download count for Alex shows
        // whether the cache shares one head among all his rows.
        writeFile("whitelist.json", "[{\"name\": \"Alex\"}, {\"name\": \"Steve\"}, {\"name\": \"Alex\"}, "
                                    "{\"name\": \"Unknown_Player\"}]");
        writeFile("ops.json", "[{\"uuid\": \"u\", \"name\": \"Notch\", \"level\": 4}]");
        writeFile("banned-players.json",
                  "[{\"name\": \"Griefer42\", \"expires\": \"forever\"}, {\"name\": \"Zoe\", \"reason\": \"spam\"}]");
        writeFile("banned-ips.json",
                  "[{\"ip\": \"203.0.113.7\", \"expires\": \"forever\"}, {\"ip\": \"2001:db8::7\"}]");
        startLobby();
        typeIntoLobby("#join Alex");
        typeIntoLobby("#join Steve");
        QVERIFY(waitFor([&] { return pane().contains("Steve joined the game"); }));
        openTab(TServPageAccess::Players);
        openList(TPlayerList::Whitelist);
        HeadCache& heads = m_players->Heads();
        // Rows ask for their heads as they are painted (the offscreen platform paints on grab).
        view()->grab();
        // Three distinct names on the painted whitelist: Alex, Steve and Unknown_Player.
        QCOMPARE(heads.Count(), 3);
        QVERIFY(waitFor(
            [&] { return heads.Settled("Alex") && heads.Settled("Steve") && heads.Settled("Unknown_Player"); }));
        // Gives any extra request time to reach the log before the counts are read.
        QTest::qWait(100);
        QCOMPARE(headRequests().count("Alex"), 1);
        // A name the service has no head for settles on the default server picture, not an empty
        // pixmap.
        QCOMPARE(heads.GetPlayerHead("Unknown_Player").toImage(), Icons::DefaultServerPicture().toImage());
        QCOMPARE(heads.GetPlayerHead("Alex").size(), QSize(64, 64));
        saveShot(view(), "players-whitelist.png");

        subTabs()->setCurrentWidget(m_lifecycle->OnlinePanel());
        QTest::qWait(100);
        saveShot(view(), "players-online.png");
        openList(TPlayerList::BannedPlayers);
        view()->grab();
        // Griefer42 and Zoe are the names on the banned-players list; its rows fetch their heads
        // only after they are painted.
        QVERIFY(waitFor([&] { return heads.Settled("Griefer42") && heads.Settled("Zoe"); }));
        QTest::qWait(100);
        saveShot(view(), "players-banned.png");
        openList(TPlayerList::BannedIps);
        saveShot(view(), "players-banned-ips.png");
        // Addresses have no heads to fetch.
        QVERIFY(!headRequests().contains("203.0.113.7"));
        // Still one request for Alex after the online panel and the other lists showed him again.
        QCOMPARE(headRequests().count("Alex"), 1);
    }
};

// Creates the application object and runs the private slots in declaration order, with init and
// cleanup around each test.
QTEST_MAIN(PlayersTabTest)
#include "PlayersTabTest.moc"
