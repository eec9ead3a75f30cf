/*
 * Tests SessionList::Parse, which turns tmux's name,creation-epoch lines into TSession entries. It
 * also tests ServerRegistry, which stores those sessions and links each server to the index of its
 * session. The registry derives each server's state from that link and its StoppingIDs and
 * RestartingIDs. StatusPoll reruns the listing and reports whether it changed. RecordingRunner
 * answers commands from what queue lined up and records what was sent. Each server() carries one
 * string as its name, UXID and folder.
 */
#include "core/remotefs/RemoteFiles.h"
#include "core/servers/ServerRegistry.h"
#include "core/servers/SessionList.h"
#include "RecordingRunner.h"

#include <QtTest>

#include <stdexcept>

// Registered so TServState can be a column in stateOrder's data table.
Q_DECLARE_METATYPE(TServState)

namespace {

// RefreshSessions must send exactly this string. The tmux format asks for each session's name and
// creation time, separated by a comma.
const QString ListCommand = "tmux list-s -F \"#{session_name},#{session_created}\"";

TServer server(const QString& id)
{
    TServer s;
    s.Name = id;
    s.UXID = id;
    s.Folder = id;
    return s;
}

QString sessionText(const QVector<TSession>& sessions)
{
    QStringList parts;
    // Each session becomes ID@epoch-seconds, joined by spaces, so an empty list gives an empty
    // string.
    for (const TSession& s : sessions)
        parts << s.ID + "@" + QString::number(s.Created.toSecsSinceEpoch());
    return parts.join(' ');
}

} // namespace

// The tmux session listing as the host answers it, the linking of servers to sessions, the state
// order and the status poll's change detection. Answers real tmux never gives come from a
// recording runner.
class SessionStatusTest : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("sessions");

        QTest::newRow("the example epoch") << "survival,1700000000\n"
                                           << "survival@1700000000";
        QTest::newRow("host order kept") << "b,2\na,1\n"
                                         << "b@2 a@1";
        // Lines without a comma and empty lines are skipped. The last comma splits a line, so
        // my,game,7 gives the session my,game.
        QTest::newRow("comma-less line skipped") << "weird\nlobby,5\n"
                                                 << "lobby@5";
        QTest::newRow("empty lines skipped") << "\n\nlobby,5\n\n"
                                             << "lobby@5";
        QTest::newRow("empty answer") << ""
                                      << "";
        QTest::newRow("comma in a session name") << "my,game,7\n"
                                                 << "my,game@7";
        // Negative epochs are accepted, and 2147483647 is the largest; badEpoch shows that one
        // more fails.
        QTest::newRow("negative epoch") << "old,-1\n"
                                        << "old@-1";
        QTest::newRow("largest 32-bit epoch") << "late,2147483647\n"
                                              << "late@2147483647";
    }

    void parse()
    {
        QFETCH(QString, answer);
        QFETCH(QString, sessions);
        QCOMPARE(sessionText(SessionList::Parse(answer)), sessions);
    }

    void createdIsLocalTime()
    {
        const QVector<TSession> sessions = SessionList::Parse("survival,1700000000\n");
        QCOMPARE(sessions.size(), 1);
        // Created is held in local time but is still the same instant as the epoch, as the
        // comparison in UTC shows.
        QCOMPARE(sessions[0].Created.timeSpec(), Qt::LocalTime);
        QCOMPARE(sessions[0].Created.toUTC(), QDateTime(QDate(2023, 11, 14), QTime(22, 13, 20), Qt::UTC));
    }

    void badEpoch_data()
    {
        QTest::addColumn<QString>("answer");
        // Unlike a comma-less line, a bad epoch makes Parse throw instead of skipping the line.
        // This covers a word, an empty epoch, one past 2147483647 and a fraction.
        QTest::newRow("word") << "lobby,soon\n";
        QTest::newRow("empty epoch") << "lobby,\n";
        QTest::newRow("beyond 32 bits") << "lobby,2147483648\n";
        QTest::newRow("fraction") << "lobby,1.5\n";
    }

    void badEpoch()
    {
        QFETCH(QString, answer);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, SessionList::Parse(answer));
    }

    void linkIsExact()
    {
        RecordingRunner runner;
        RemoteFiles files(runner);
        ServerRegistry registry(runner, files);
        // Two servers share lobby, and one differs only by case. Names must match whole and with
        // case, so lobby2, lob and LOBBY never link, and Lobby gets -1. Indices count the answer's
        // lines: lobby,5 is index 4, and survival takes its first line, index 3.
        registry.Servers = {server("lobby"), server("Lobby"), server("survival"), server("lobby")};
        runner.queue(0, "lobby2,1\nlob,2\nLOBBY,3\nsurvival,4\nlobby,5\nsurvival,6\n");
        registry.RefreshSessions();
        QCOMPARE(runner.commands(), QStringList{ListCommand});
        registry.LinkSessions();
        QCOMPARE(registry.Servers[0].SessionIndex, 4); // not lobby2, lob or LOBBY
        QCOMPARE(registry.Servers[1].SessionIndex, -1);
        QCOMPARE(registry.Servers[2].SessionIndex, 3); // the first of two
        QCOMPARE(registry.Servers[3].SessionIndex, 4);
        // SessionCreated takes a server index and returns the linked session's creation time (4
        // here), or an invalid QDateTime when unlinked.
        QCOMPARE(registry.SessionCreated(2).toSecsSinceEpoch(), 4);
        QVERIFY(!registry.SessionCreated(1).isValid());
    }

    void stateOrder_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("stopping");
        QTest::addColumn<bool>("restarting");
        QTest::addColumn<TServState>("state");

        // Restarting outranks everything, even without a session. Stopping needs a live session,
        // otherwise the server is Stopped. Started needs a session and no flag.
        QTest::newRow("no session") << false << false << false << TServState::Stopped;
        QTest::newRow("session") << true << false << false << TServState::Started;
        QTest::newRow("stopping with session") << true << true << false << TServState::Stopping;
        QTest::newRow("stopping, session gone") << false << true << false << TServState::Stopped;
        QTest::newRow("restarting without session") << false << false << true << TServState::Restarting;
        QTest::newRow("restarting with session") << true << false << true << TServState::Restarting;
        QTest::newRow("restarting beats stopping") << true << true << true << TServState::Restarting;
    }

    void stateOrder()
    {
        QFETCH(bool, running);
        QFETCH(bool, stopping);
        QFETCH(bool, restarting);
        QFETCH(TServState, state);

        RecordingRunner runner;
        RemoteFiles files(runner);
        ServerRegistry registry(runner, files);
        registry.Servers = {server("other"), server("lobby")};
        registry.Sessions = {{"lobby", QDateTime::currentDateTime()}};
        registry.LinkSessions();
        // LinkSessions links lobby to index 0; clearing the link turns the row into one without a
        // session.
        if (!running)
            registry.Servers[1].SessionIndex = -1;
        if (stopping)
            registry.StoppingIDs << "lobby";
        if (restarting)
            registry.RestartingIDs << "lobby";
        QCOMPARE(registry.GetState(1), state);
        // Server 0 has no session and index 7 is past the end; both read as Stopped.
        QCOMPARE(registry.GetState(0), TServState::Stopped);
        QCOMPARE(registry.GetState(7), TServState::Stopped);
    }

    void poll_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("lobbyIndex");

        // changed is true for any difference: order, a creation time, or a session added or
        // removed, even when the same names run. lobbyIndex is lobby's link after the poll, so
        // StatusPoll also relinks.
        QTest::newRow("same sessions") << "lobby,1\nsurvival,2\n"
                                       << "lobby,1\nsurvival,2\n"
                                       << false << 0;
        QTest::newRow("one more") << "survival,2\n"
                                  << "survival,2\nlobby,3\n"
                                  << true << 1;
        QTest::newRow("one stops while another starts") << "survival,2\n"
                                                        << "lobby,3\n"
                                                        << true << 0;
        QTest::newRow("order swapped") << "survival,2\nlobby,1\n"
                                       << "lobby,1\nsurvival,2\n"
                                       << true << 0;
        QTest::newRow("restarted between polls") << "lobby,1\n"
                                                 << "lobby,9\n"
                                                 << true << 0;
        // A failed listing with tmux's no-server error still gives an ok result. It reports a
        // change and leaves lobby unlinked and Stopped.
        QTest::newRow("tmux server gone") << "lobby,1\n"
                                          << "" << true << -1;
    }

    void poll()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(bool, changed);
        QFETCH(int, lobbyIndex);

        RecordingRunner runner;
        RemoteFiles files(runner);
        ServerRegistry registry(runner, files);
        registry.Servers = {server("lobby"), server("survival")};
        runner.queue(0, before);
        // The first listing is loaded and linked by hand, so the poll compares against it.
        registry.RefreshSessions();
        registry.LinkSessions();
        if (after.isEmpty())
            runner.queue(1, QString(), "no server running on /tmp/tmux-1000/default");
        else
            runner.queue(0, after);
        const Result<bool> result = registry.StatusPoll();
        QVERIFY(result.ok());
        QCOMPARE(result.value(), changed);
        QCOMPARE(registry.Servers[0].SessionIndex, lobbyIndex);
        QCOMPARE(registry.GetState(0), lobbyIndex < 0 ? TServState::Stopped : TServState::Started);
    }

    void pollReportsBadEpoch()
    {
        // The listing stays as it was, so every index still points into it.
        RecordingRunner runner;
        RemoteFiles files(runner);
        ServerRegistry registry(runner, files);
        registry.Servers = {server("lobby"), server("survival")};
        runner.queue(0, "lobby,1\nsurvival,2\n");
        // A first poll with no earlier listing loads and links the sessions by itself.
        registry.StatusPoll();
        runner.queue(0, "survival,3\nlobby,abc\n");
        const Result<bool> result = registry.StatusPoll();
        QVERIFY(!result.ok());
        // Parse's failure comes back as the Result's error text instead of an exception.
        QCOMPARE(result.error(), QString("'abc' is not a valid integer value"));
        QCOMPARE(sessionText(registry.Sessions), QString("lobby@1 survival@2"));
        // survival keeps index 1 from the old order, though the rejected answer listed it first.
        QCOMPARE(registry.Servers[1].SessionIndex, 1);
    }
};

QTEST_GUILESS_MAIN(SessionStatusTest)
#include "SessionStatusTest.moc"
