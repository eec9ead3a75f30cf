/*
 * Checks how ServerRegistry reads tmux sessions and server states from the host's real tmux, with
 * sessions started and killed directly through the shell. Each test builds its own registry over
 * the session's runner, so nothing carries over between tests. The registry learns about changes
 * only through ReloadServers or StatusPoll, so a test sees a change only after it polls.
 */
#include "core/access/TAccess.h"
#include "core/remotefs/RemoteFiles.h"
#include "core/servers/ServerRegistry.h"
#include "TestSession.h"

#include <QtTest>

// Session listing and state against the host's real tmux: no tmux server, look-alike session
// names, a real start through the service script and a kill.
class StatusHostTest : public QObject
{
    Q_OBJECT

private:
    TestHost m_host;
    TestSession m_session;

    // Unsetting TMUX stops tmux from treating the command as nested in a running session. The exit
    // status is ignored, and only the output is returned.
    QString tmux(const QString& arguments)
    {
        QByteArray out;
        m_host.shell("env -u TMUX tmux " + arguments, &out);
        return QString::fromUtf8(out);
    }

private slots:
    void initTestCase()
    {
        QString error;
        if (!TestHost::load(m_host, &error) || !m_session.open(m_host, &error))
            QFAIL(qPrintable(error));
    }

    void init() { QVERIFY(m_host.resetTree()); } // also ends the user's tmux server

    void cleanupTestCase()
    {
        m_session.close();
        m_host.resetTree();
    }

    // With no tmux server at all, loading gives no sessions and every server stopped. The poll
    // still succeeds and returns false, meaning nothing changed.
    void noTmuxServer()
    {
        RemoteFiles files(*m_session.runner);
        ServerRegistry registry(*m_session.runner, files);
        registry.ReloadServers(TAccess());
        QVERIFY(registry.Sessions.isEmpty());
        for (int i = 0; i < registry.Servers.size(); ++i)
            QCOMPARE(registry.GetState(i), TServState::Stopped);
        const Result<bool> poll = registry.StatusPoll();
        QVERIFY(poll.ok());
        QVERIFY(!poll.value());
    }

    void lookAlikeSessions()
    {
        // Sessions that a prefix match would take for lobby, and one whose name holds a comma.
        for (const char* name : {"lobby2", "lob", "my,game"})
            tmux(QString("new-session -d -s '%1' sleep 600").arg(name));
        RemoteFiles files(*m_session.runner);
        ServerRegistry registry(*m_session.runner, files);
        registry.ReloadServers(TAccess());
        // Every session is listed, even though none of them belongs to a server.
        QCOMPARE(registry.Sessions.size(), 3);
        QStringList ids;
        for (const TSession& s : registry.Sessions)
            ids << s.ID;
        ids.sort();
        QCOMPARE(ids, (QStringList{"lob", "lobby2", "my,game"}));
        QCOMPARE(registry.Servers[0].UXID, QString("lobby"));
        // -1 means no session is linked. An exact name match keeps "lobby2" and "lob" from being
        // taken for the lobby.
        QCOMPARE(registry.Servers[0].SessionIndex, -1);
        QCOMPARE(registry.GetState(0), TServState::Stopped);
    }

    void startIsSeenWithinOnePoll()
    {
        RemoteFiles files(*m_session.runner);
        ServerRegistry registry(*m_session.runner, files);
        registry.ReloadServers(TAccess());
        const int survival = registry.SearchServerID("survival");
        QCOMPARE(registry.GetState(survival), TServState::Stopped);

        // One second earlier, with one more second of margin in the check, so a creation time
        // reported in whole seconds still falls inside the range.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        QString out;
        // Runs directly, not through the registry, so the registry can learn of the start only
        // from the poll.
        QVERIFY2(m_session.runner->RunCommand("~/Servers/Services/survival.sh", out), qPrintable(out));
        Result<bool> poll = registry.StatusPoll();
        QVERIFY(poll.ok() && poll.value());
        QCOMPARE(registry.GetState(survival), TServState::Started);
        QCOMPARE(registry.Sessions[registry.Servers[survival].SessionIndex].ID, QString("survival"));
        const QDateTime created = registry.SessionCreated(survival);
        QVERIFY(created >= before.addSecs(-1) && created <= QDateTime::currentDateTime().addSecs(1));

        // Marks of a stop or restart in progress come before the session.
        registry.StoppingIDs << "survival";
        // A stop mark outranks a running session. When both marks are set, restarting wins over
        // stopping.
        QCOMPARE(registry.GetState(survival), TServState::Stopping);
        registry.RestartingIDs << "survival";
        QCOMPARE(registry.GetState(survival), TServState::Restarting);
        registry.StoppingIDs.clear();
        registry.RestartingIDs.clear();

        // Nothing changed: no re-link.
        QVERIFY(!registry.StatusPoll().valueOr(true));

        // One stops while another starts: the number of sessions stays, the states follow.
        QVERIFY2(m_session.runner->RunCommand("~/Servers/Services/lobby.sh", out), qPrintable(out));
        // Returns true because the lobby started since the last poll.
        QVERIFY(registry.StatusPoll().valueOr(false));
        tmux("kill-session -t '=survival'");
        QVERIFY2(m_session.runner->RunCommand("~/Servers/Services/creative.sh", out), qPrintable(out));
        // No poll has run since the lobby poll, so the registry still holds lobby and survival,
        // not yet creative.
        QCOMPARE(registry.Sessions.size(), 2);
        poll = registry.StatusPoll();
        QVERIFY(poll.ok() && poll.value());
        // Still two after the poll, but now lobby and creative. A count check alone would miss the
        // swap, so the states are checked too.
        QCOMPARE(registry.Sessions.size(), 2);
        QCOMPARE(registry.GetState(survival), TServState::Stopped);
        QCOMPARE(registry.GetState(registry.SearchServerID("creative")), TServState::Started);
        QCOMPARE(registry.GetState(registry.SearchServerID("lobby")), TServState::Started);
    }
};

QTEST_GUILESS_MAIN(StatusHostTest)
#include "StatusHostTest.moc"
