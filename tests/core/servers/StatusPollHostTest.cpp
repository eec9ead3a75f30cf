#include "core/access/TAccess.h"
#include "core/remotefs/RemoteFiles.h"
#include "core/remotefs/ShellQuote.h"
#include "core/servers/ConsoleController.h"
#include "core/servers/JoinLeaveReplay.h"
#include "core/servers/ServerRegistry.h"
#include "core/servers/StatusPollBatch.h"
#include "core/servers/TmuxCommand.h"
#include "CountingRunner.h"
#include "TestSession.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

#include <functional>
#include <memory>

class StatusPollHostTest;
using HostChange = std::function<void(StatusPollHostTest*)>;
Q_DECLARE_METATYPE(HostChange)

// The status poll against the host's real tmux, as the window runs it with the lobby open and its
// console on screen: a poll that sees a change brings the console's change along, never the whole
// scroll-back, and the console then shows what a whole capture shows, joins and leaves included; an
// unchanged poll only calls the script the host keeps.
class StatusPollHostTest : public QObject
{
    Q_OBJECT

public:
    TestHost m_host;

    void tmux(const QString& arguments) { QCOMPARE(m_host.shell("env -u TMUX tmux " + arguments), 0); }

    // Types lines into the lobby's console (its test hooks) and waits until the last one shows.
    void type(const QStringList& lines, const QByteArray& shows)
    {
        for (const QString& line : lines)
            tmux("send-keys -t '=lobby:' -l " + QuoteValue(line) + " \\; send-keys -t '=lobby:' Enter");
        waitForPane("lobby", shows);
    }

    // Prints count numbered lines into the lobby's console, a hundred per command typed.
    void print(const QString& text, int count)
    {
        for (int done = 0; done < count; done += 100) {
            QStringList lines;
            for (int i = done; i < qMin(count, done + 100); ++i)
                lines << text.arg(i + 1);
            type({"#print " + lines.join("\\n")}, text.arg(qMin(count, done + 100)).toUtf8());
        }
    }

    void waitForPane(const QString& id, const QByteArray& shows)
    {
        QElapsedTimer timer;
        timer.start();
        QByteArray out;
        while (timer.elapsed() < 15000) {
            out.clear();
            m_host.shell("tmux capture-pane -p -J -t '=" + id + ":' -S - 2>/dev/null", &out);
            if (out.contains(shows))
                return;
            QThread::msleep(50);
        }
        QFAIL(qPrintable(id + " never showed " + QString::fromUtf8(shows)));
    }

    void start(const QString& id)
    {
        QCOMPARE(m_host.shell("~/Servers/Services/" + id + ".sh"), 0);
        waitForPane(id, "For help, type");
    }

private:
    TestSession m_session;
    std::unique_ptr<CountingRunner> m_counter;
    std::unique_ptr<RemoteFiles> m_files;
    std::unique_ptr<ServerRegistry> m_registry;
    std::unique_ptr<ConsoleController> m_console;
    std::unique_ptr<ConsoleController> m_reference;
    TAccess m_access;

    struct Poll
    {
        bool changed = false;
        int commands = 0;
        QString command; // the last command sent
        bool broughtConsole = false;
        qsizetype consoleBytes = 0; // the console's part of the answer
    };

    // One status poll as the window runs it (ServerController::SubmitStatusPoll and what it repaints).
    Poll poll()
    {
        Poll result;
        m_counter->reset();
        for (;;) {
            StatusPollBatch batch(*m_registry, m_console->Delta(m_registry->SelectedServer().UXID));
            result.command = batch.Command();
            batch.Parse(m_counter->Run(batch.Command(), true));
            const Result<bool> applied = m_registry->ApplyStatusPoll(batch);
            result.commands = m_counter->count();
            if (!applied.ok()) {
                qWarning("poll failed: %s", qPrintable(applied.error()));
                return result;
            }
            result.changed = applied.value();
            if (result.changed && batch.HasCapture()) {
                result.broughtConsole = true;
                result.consoleBytes = batch.Capture().StdOut.size();
                bool done = false;
                m_console->ApplyDelta(batch.ServerID(), batch.Console(), batch.Capture(), [&] { done = true; });
                if (!QTest::qWaitFor([&] { return done; }, 10000))
                    qWarning("the console never caught up");
                result.commands = m_counter->count();
            }
            return result;
        }
    }

    // What the console shows after a whole capture, from a console of its own.
    ConsoleController& reference()
    {
        m_reference = std::make_unique<ConsoleController>(*m_session.runner, *m_registry, m_access);
        m_reference->RefreshConsole();
        return *m_reference;
    }

    qsizetype wholeCapture() { return m_session.runner->Run(TmuxCommand::CapturePane("lobby"), true).StdOut.size(); }

private slots:
    void initTestCase()
    {
        QString error;
        if (!TestHost::load(m_host, &error) || !m_session.open(m_host, &error))
            QFAIL(qPrintable(error));
    }

    void init()
    {
        QVERIFY(m_host.resetTree());
        m_counter = std::make_unique<CountingRunner>(*m_session.runner);
        m_files = std::make_unique<RemoteFiles>(*m_counter);
        m_registry = std::make_unique<ServerRegistry>(*m_counter, *m_files);
        m_console = std::make_unique<ConsoleController>(*m_counter, *m_registry, m_access);
    }

    void cleanup()
    {
        m_reference.reset();
        m_console.reset();
        m_registry.reset();
        m_files.reset();
        m_counter.reset();
    }

    void cleanupTestCase()
    {
        m_session.close();
        m_host.resetTree();
    }

    void changeBringsConsole_data()
    {
        using Change = HostChange;
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("lobbyRuns");
        QTest::addColumn<QStringList>("online");

        QTest::newRow("another server starts")
            << Change([](StatusPollHostTest* t) { t->start("survival"); }) << true << QStringList{"Steve", "Alex"};
        QTest::newRow("new lines, a leave and another server") << Change([](StatusPollHostTest* t) {
            t->print("later line %1", 120);
            t->type({"#leave Steve", "#join Zoe"}, "Zoe joined the game");
            t->start("survival");
        }) << true << QStringList{"Alex", "Zoe"};
        // Same ID, a new pane: who was online before is gone with it.
        QTest::newRow("the open server restarts") << Change([](StatusPollHostTest* t) {
            t->tmux("kill-session -t '=lobby'");
            QThread::msleep(1100); // a new creation time, else the listing reads the same
            t->start("lobby");
            t->type({"#join Zoe"}, "Zoe joined the game");
        }) << true << QStringList{"Zoe"};
        QTest::newRow("the open server stops")
            << Change([](StatusPollHostTest* t) { t->tmux("kill-session -t '=lobby'"); }) << false << QStringList();
    }

    void changeBringsConsole()
    {
        QFETCH(HostChange, change);
        QFETCH(bool, lobbyRuns);
        QFETCH(QStringList, online);

        // The lobby with a long scroll-back and two players online, its console on screen.
        m_registry->ReloadServers(m_access);
        m_registry->SelectedIndex = m_registry->SearchServerID("lobby");
        start("lobby");
        QVERIFY(m_registry->StatusPoll().ok());
        print("scroll-back line %1 with some text to make it long", 1500);
        type({"#join Steve", "#join Alex"}, "Alex joined the game");
        m_console->RefreshConsole();
        QCOMPARE(JoinLeaveReplay::Replay(m_console->LastConsoleText()).Players, (QStringList{"Steve", "Alex"}));
        const qsizetype whole = wholeCapture();
        QVERIFY(whole > 60000);
        QVERIFY(!poll().changed);

        change(this);
        const Poll seen = poll();
        QVERIFY(seen.changed);
        QCOMPARE(seen.commands, 1);
        QVERIFY(seen.broughtConsole);
        if (lobbyRuns)
            QVERIFY2(seen.consoleBytes < whole / 4, qPrintable(QString::number(seen.consoleBytes)));
        ConsoleController& full = reference();
        QCOMPARE(m_console->LastConsoleText(), full.LastConsoleText());
        QCOMPARE(m_console->Shown().Text, full.Shown().Text);
        if (!lobbyRuns)
            QCOMPARE(m_console->LastConsoleText(), QString::fromLatin1(ConsoleController::OfflineText));
        const TOnlinePlayers players = JoinLeaveReplay::Replay(m_console->LastConsoleText());
        const TOnlinePlayers expected = JoinLeaveReplay::Replay(full.LastConsoleText());
        QCOMPARE(players.Players, online);
        QCOMPARE(players.Players, expected.Players);
        QCOMPARE(players.Joins, expected.Joins);
        QCOMPARE(players.Leaves, expected.Leaves);

        // The console timer goes on from what the poll left: nothing new costs a few bytes.
        if (lobbyRuns) {
            const ConsoleDelta delta = m_console->Delta("lobby");
            const TCommandResult answer = m_session.runner->Run(delta.Command("lobby"), true);
            QCOMPARE(answer.StdOut, QByteArray("=\n"));
        }
    }

    // A folder name the shell would take apart: its server.properties still comes with the poll, and
    // nothing in the name runs.
    void oddFolder()
    {
        const QString folder = "we'ird $(touch PWNED) dir";
        QCOMPARE(m_host.shell("mkdir -p ~/Servers/" + QuoteValue(folder) + " && printf 'motd=Odd\\n' > ~/Servers/" +
                              QuoteValue(folder) + "/server.properties && printf 'Odd,odd,%s,paper.jar\\n' " +
                              QuoteValue(folder) + " >> ~/Servers/Data/info.conf"),
                 0);
        m_registry->ReloadServers(m_access);
        m_registry->SelectedIndex = m_registry->SearchServerID("odd");
        QVERIFY(m_registry->SelectedIndex >= 0);
        for (const char* change : {"new-session -d -s other sleep 600", "kill-session -t '=other'"}) {
            tmux(QString::fromLatin1(change));
            StatusPollBatch batch(*m_registry);
            batch.Parse(m_session.runner->Run(batch.Command(), true));
            QVERIFY(m_registry->ApplyStatusPoll(batch).value());
            QVERIFY(batch.HasProperties());
            QCOMPARE(batch.Properties().StdOut, QByteArray("motd=Odd\n"));
        }
        QCOMPARE(m_host.shell("ls ~/PWNED ~/Servers/PWNED 2>/dev/null"), 2);
    }

    // Each poll is one command whatever it finds, and leaves nothing of ours on the host.
    void pollLeavesNothingOnTheHost()
    {
        QProcess listing;
        const auto homeFiles = [&] {
            m_host.startShell(listing, "find ~ -path ~/Servers -prune -o -print | sort");
            listing.waitForFinished();
            return listing.readAllStandardOutput();
        };
        const QByteArray before = homeFiles();
        m_registry->ReloadServers(m_access);
        m_registry->SelectedIndex = m_registry->SearchServerID("lobby");
        start("lobby");
        m_console->RefreshConsole();
        const Poll first = poll();
        QVERIFY(first.changed);
        QCOMPARE(first.commands, 1);

        start("survival");
        const Poll changed = poll();
        QVERIFY(changed.changed);
        QVERIFY(changed.broughtConsole);
        QCOMPARE(changed.commands, 1);
        QCOMPARE(m_registry->GetState(m_registry->SearchServerID("survival")), TServState::Started);
        QCOMPARE(m_console->LastConsoleText(), reference().LastConsoleText());

        const Poll idle = poll();
        QVERIFY(!idle.changed);
        QCOMPARE(idle.commands, 1);
        QCOMPARE(homeFiles(), before);
    }
};

QTEST_GUILESS_MAIN(StatusPollHostTest)
#include "StatusPollHostTest.moc"
