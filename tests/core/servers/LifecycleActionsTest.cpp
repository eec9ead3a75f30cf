/*
 * Drives ServerLifecycle through the Rig of LifecycleFixture, for the open server lobby. The rig
 * records each command line the runner receives and plays the user's answers, polls and views.
 * Each act() call names an action, and "run:" prefixes text typed into the console. The tests
 * check that refusals send nothing and leave no mark, and that each action sends the exact tmux or
 * script lines and sets the stopping or restarting mark. They also check that the wait after a
 * stop or restart polls until the session goes or comes back, then clears the marks and emits
 * waitFinished.
 */
#include "LifecycleFixture.h"

#include <QSignalSpy>
#include <QtTest>

using namespace lifecycle_fixture;

namespace {

// The text goes with -l, so it is typed literally, and Enter follows as a separate key; the
// leading "=" makes tmux match the session name exactly.
const QString SendStop = "tmux send-keys -t '=lobby:' -l -- 'stop' \\; send-keys -t '=lobby:' Enter";
// Captures the pane with escapes and joined wrapped lines from the start of history; each stop and
// typed command is followed by it.
const QString Capture = "tmux capture-pane -p -e -J -t '=lobby:' -S -";
const QString Script = "~/'Servers/Services/lobby.sh'";
const QString Kill = "tmux kill-session -t '=lobby'";

using A = TServAccess;

} // namespace

// Registered so access sets and statuses can sit in QTest data columns.
Q_DECLARE_METATYPE(TServAccessSet)
Q_DECLARE_METATYPE(TResultStatus)

// Start, stop, restart and terminate of the open server, and the console's Run, against recorded
// command lines: permission checks, the exact commands, the marks and the waits.
class LifecycleActionsTest : public QObject
{
    Q_OBJECT

private slots:
    void refusals_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<TServAccessSet>("actions");
        QTest::addColumn<bool>("running");
        QTest::addColumn<QString>("refusal");

        const TServAccessSet all = allActions();
        // Each row removes just the permissions it names from the full set, so each refusal is
        // pinned to that one permission.
        auto without = [&](std::initializer_list<A> missing) {
            TServAccessSet set = all;
            for (A a : missing)
                set.Exclude(a);
            return set;
        };
        QTest::newRow("start") << "start" << without({A::Start}) << false
                               << "You are not allowed to start this server.";
        QTest::newRow("stop") << "stop" << without({A::Stop}) << true << "You are not allowed to stop this server.";
        // A restart needs both stop and start, and lacking either one refuses it.
        QTest::newRow("restart without stop")
            << "restart" << without({A::Stop}) << true << "You are not allowed to restart this server.";
        QTest::newRow("restart without start")
            << "restart" << without({A::Start}) << true << "You are not allowed to restart this server.";
        QTest::newRow("terminate") << "terminate" << without({A::Terminate}) << true
                                   << "You are not allowed to terminate this server.";
        QTest::newRow("console command") << "run:say hi" << without({A::ConsoleWrite}) << true
                                         << "You are not allowed to execute commands.";
        // Typed stop, start and terminate are checked for console write first, and only then for
        // their own permission, as the last three rows show.
        QTest::newRow("console stop needs write commands first")
            << "run:stop" << without({A::ConsoleWrite}) << true << "You are not allowed to execute commands.";
        QTest::newRow("console start needs write commands first")
            << "run:start" << without({A::ConsoleWrite}) << false << "You are not allowed to execute commands.";
        QTest::newRow("console terminate needs write commands first")
            << "run:terminate" << without({A::ConsoleWrite}) << true << "You are not allowed to execute commands.";
        QTest::newRow("console stop") << "run:stop" << without({A::Stop}) << true
                                      << "You are not allowed to stop this server.";
        QTest::newRow("console start") << "run:start" << without({A::Start}) << false
                                       << "You are not allowed to start this server.";
        QTest::newRow("console terminate")
            << "run:terminate" << without({A::Terminate}) << true << "You are not allowed to terminate this server.";
    }

    void refusals()
    {
        QFETCH(QString, action);
        QFETCH(TServAccessSet, actions);
        QFETCH(bool, running);
        QFETCH(QString, refusal);
        Rig rig(actions, running);
        const Result<> outcome = rig.act(action);
        QCOMPARE(outcome.status(), TResultStatus::Refused);
        QCOMPARE(outcome.title(), QString("Access error"));
        QCOMPARE(outcome.text(), refusal);
        // A refusal may send nothing to the host and leave no mark or question behind.
        QCOMPARE(rig.runner.commands(), QStringList());
        QVERIFY(rig.registry.StoppingIDs.isEmpty());
        QVERIFY(rig.registry.RestartingIDs.isEmpty());
        QVERIFY(rig.ui.questions.isEmpty());
    }

    void commands_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("firstExit");
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<TResultStatus>("kind");
        QTest::addColumn<QStringList>("stopping");
        QTest::addColumn<QStringList>("restarting");

        using K = TResultStatus;
        const QStringList none;
        const QStringList lobby{"lobby"};
        // A start typed while the server runs is sent to it like any other text.
        const QString sendStart = "tmux send-keys -t '=lobby:' -l -- 'start' \\; send-keys -t '=lobby:' Enter";
        QTest::newRow("start runs the service script")
            << "start" << false << true << 0 << QStringList{Script} << K::Done << none << none;
        QTest::newRow("start failing") << "start" << false << true << 2 << QStringList{Script} << K::Failed << none
                                       << none;
        // Stop and restart send the same lines and differ only in the mark, StoppingIDs against
        // RestartingIDs.
        QTest::newRow("stop types stop and marks")
            << "stop" << true << true << 0 << QStringList{SendStop, Capture} << K::Done << lobby << none;
        QTest::newRow("restart types stop and marks")
            << "restart" << true << true << 0 << QStringList{SendStop, Capture} << K::Done << none << lobby;
        QTest::newRow("terminate, yes") << "terminate" << true << true << 0 << QStringList{Kill} << K::Done << none
                                        << none;
        // Answering no to the question cancels before any command is sent.
        QTest::newRow("terminate, no") << "terminate" << true << false << 0 << none << K::Cancelled << none << none;
        // A typed command is followed by two captures, against one after the stop button.
        QTest::newRow("start typed while running goes to the server")
            << "run:start" << true << true << 0 << QStringList{sendStart, Capture, Capture} << K::Done << none << none;
        QTest::newRow("start typed while stopped starts")
            << "run:start" << false << true << 0 << QStringList{Script} << K::Done << none << none;
        QTest::newRow("stop typed is a plain command")
            << "run:stop" << true << true << 0 << QStringList{SendStop, Capture, Capture} << K::Done << none << none;
        // A typed terminate asks like the button does, kills the session, then captures once.
        QTest::newRow("terminate typed asks, then kills")
            << "run:terminate" << true << true << 0 << QStringList{Kill, Capture} << K::Done << none << none;
        QTest::newRow("terminate typed while stopped does nothing")
            << "run:terminate" << false << true << 0 << none << K::Done << none << none;
        QTest::newRow("command to a stopped server does nothing")
            << "run:say hi" << false << true << 0 << none << K::Done << none << none;
        // Empty text after "run:" is ignored without any command.
        QTest::newRow("empty command") << "run:" << true << true << 0 << none << K::Ignored << none << none;
    }

    void commands()
    {
        QFETCH(QString, action);
        QFETCH(bool, running);
        QFETCH(bool, answer);
        QFETCH(int, firstExit);
        QFETCH(QStringList, commands);
        QFETCH(TResultStatus, kind);
        QFETCH(QStringList, stopping);
        QFETCH(QStringList, restarting);
        Rig rig(allActions(), running);
        rig.ui.answer = answer;
        // The queued result is for the first command, so firstExit 2 makes the start script fail.
        rig.runner.queue(firstExit, QString(), "failed");
        const Result<> outcome = rig.act(action);
        QCOMPARE(rig.runner.commands(), commands);
        QCOMPARE(outcome.status(), kind);
        QCOMPARE(rig.registry.StoppingIDs, stopping);
        QCOMPARE(rig.registry.RestartingIDs, restarting);
        if (kind == TResultStatus::Failed) {
            QCOMPARE(outcome.title(), QString("Could not start server"));
            QCOMPARE(outcome.text(), QString("There was an error starting the server"));
        }
        // The question is checked only where a running server makes terminate ask it.
        if (action.endsWith("terminate") && running) {
            QCOMPARE(rig.ui.questions.size(), 1);
            QCOMPARE(rig.ui.questions[0].first, QString("Are you sure?"));
            QCOMPARE(rig.ui.questions[0].second,
                     QString("Are you sure you wish to terminate this server? Data could be corrupted"));
        }
    }

    void stopPressedTwiceTypesOneStop()
    {
        // A second press while the stop is pending is ignored: one stop typed, one mark and one
        // view.
        Rig rig;
        QCOMPARE(rig.act("stop").status(), TResultStatus::Done);
        QCOMPARE(rig.act("stop").status(), TResultStatus::Ignored);
        QCOMPARE(rig.runner.commands().count(SendStop), 1);
        QCOMPARE(rig.registry.StoppingIDs, QStringList{"lobby"});
        QVERIFY(rig.lifecycle.IsWaiting("lobby"));
        QCOMPARE(rig.ui.views, QStringList{"lobby:Stopping"});
    }

    void restartPressedTwiceTypesOneStop()
    {
        Rig rig;
        rig.act("restart");
        QCOMPARE(rig.act("restart").status(), TResultStatus::Ignored);
        QCOMPARE(rig.runner.commands().count(SendStop), 1);
        QCOMPARE(rig.registry.RestartingIDs, QStringList{"lobby"});
    }

    void terminateRemovesBothMarks()
    {
        Rig rig;
        // Terminate drops lobby from both lists but leaves other IDs alone, then polls once.
        rig.registry.StoppingIDs = QStringList{"lobby", "lobby2"};
        rig.registry.RestartingIDs = QStringList{"lobby"};
        rig.act("terminate");
        QCOMPARE(rig.registry.StoppingIDs, QStringList{"lobby2"});
        QVERIFY(rig.registry.RestartingIDs.isEmpty());
        QCOMPARE(rig.ui.polls, 1);
    }

    // The waits, with the host's sessions played by the poll: the session goes at goneAt (0 never)
    // and, for a restart, comes back comeBackAt polls after the start (0 never).
    void waits_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("goneAt");
        QTest::addColumn<int>("scriptExit");
        QTest::addColumn<int>("comeBackAt");
        QTest::addColumn<int>("polls");
        QTest::addColumn<bool>("started");
        QTest::addColumn<QString>("finalView");

        // With goneAt 2 the session is still there at the first poll and gone at the second, which
        // ends the wait after 2 polls.
        QTest::newRow("stop: mark gone at the first poll without session")
            << "stop" << 2 << 0 << 0 << 2 << false << "lobby:Stopped";
        // With the session never gone, the wait gives up after 15 polls and the view returns to
        // Started.
        QTest::newRow("stop: server ignores stop, mark gone after 15 polls")
            << "stop" << 0 << 0 << 0 << 15 << false << "lobby:Started";
        // The session is down at poll 3, the script runs after it, and the session returns 2 polls
        // later, 5 polls in all.
        QTest::newRow("restart: down at poll 3, back 2 polls after the start")
            << "restart" << 3 << 0 << 2 << 5 << true << "lobby:Started";
        QTest::newRow("restart: server ignores stop, no start")
            << "restart" << 0 << 0 << 0 << 15 << false << "lobby:Started";
        // The session goes at poll 1 but the start script fails, and five more polls without a
        // session end at Stopped.
        QTest::newRow("restart: failing script, Stopped after 5 more polls")
            << "restart" << 1 << 1 << 0 << 6 << true << "lobby:Stopped";
    }

    void waits()
    {
        QFETCH(QString, action);
        QFETCH(int, goneAt);
        QFETCH(int, scriptExit);
        QFETCH(int, comeBackAt);
        QFETCH(int, polls);
        QFETCH(bool, started);
        QFETCH(QString, finalView);

        Rig rig;
        int startedAtPoll = -1;
        // The closure plays the host: it notes the poll at which the script first appeared, then
        // drops or brings back the session by poll count.
        rig.ui.poll = [&] {
            if (rig.runner.commands().contains(Script) && startedAtPoll < 0)
                startedAtPoll = rig.ui.polls - 1;
            if (goneAt > 0 && rig.ui.polls == goneAt)
                rig.setRunning(false);
            if (startedAtPoll >= 0 && comeBackAt > 0 && rig.ui.polls == startedAtPoll + comeBackAt)
                rig.setRunning(true);
        };
        QSignalSpy finished(&rig.lifecycle, &ServerLifecycle::waitFinished);
        // The results are queued in order: the typed stop, its capture, then the script, which
        // only a restart runs.
        rig.runner.queue(0); // the typed stop
        rig.runner.queue(0); // its capture
        rig.runner.queue(scriptExit, QString(), "tmux failed");
        QCOMPARE(rig.act(action).status(), TResultStatus::Done);
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(rig.ui.polls, polls);
        QCOMPARE(rig.runner.commands().contains(Script), started);
        QVERIFY(rig.registry.StoppingIDs.isEmpty());
        QVERIFY(rig.registry.RestartingIDs.isEmpty());
        QVERIFY(!rig.lifecycle.IsWaiting("lobby"));
        // The first view is set by the action and the last one by the end of the wait.
        QCOMPARE(rig.ui.views.first(), action == "stop" ? QString("lobby:Stopping") : QString("lobby:Restarting"));
        QCOMPARE(rig.ui.views.last(), finalView);
    }

    // The restart watches its server by ID: a reload that reorders the registry and reopens another
    // server must not make it start that one.
    void restartFollowsTheServerNotTheIndex()
    {
        Rig rig;
        // After the first poll the two servers swap places and lose their sessions, so a restart
        // that went by index would start lobby2.
        rig.ui.poll = [&] {
            if (rig.ui.polls == 1) {
                std::swap(rig.registry.Servers[0], rig.registry.Servers[1]);
                rig.registry.Sessions.clear();
                rig.registry.Servers[0].SessionIndex = -1;
                rig.registry.Servers[1].SessionIndex = -1;
            }
        };
        QSignalSpy finished(&rig.lifecycle, &ServerLifecycle::waitFinished);
        rig.act("restart");
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.first().first().toString(), QString("lobby"));
        QVERIFY(rig.runner.commands().contains(Script));
        QVERIFY(!rig.runner.commands().contains("~/'Servers/Services/lobby2.sh'"));
    }

    void pollWaitsWhileAnotherCommandRuns()
    {
        Rig rig;
        // While the runner is busy no poll is sent; the wait goes on only once it is free.
        rig.runner.busy = true;
        rig.ui.poll = [&] { rig.setRunning(false); };
        QSignalSpy finished(&rig.lifecycle, &ServerLifecycle::waitFinished);
        rig.act("stop");
        QTest::qWait(100);
        QCOMPARE(rig.ui.polls, 0);
        rig.runner.busy = false;
        QVERIFY(finished.wait(5000));
        QCOMPARE(rig.ui.polls, 1);
    }

    // The poll is queued: the user's input is never held. When the session goes while its answer is
    // out, the runner drops the answer and the wait still ends.
    void newSessionEndsAWaitWhosePollIsOut()
    {
        Rig rig;
        // With holdPolls set, each poll's answer callback is kept in ui.held instead of being
        // answered.
        rig.ui.holdPolls = true;
        QSignalSpy finished(&rig.lifecycle, &ServerLifecycle::waitFinished);
        rig.act("stop");
        QTRY_COMPARE(rig.ui.polls, 1);
        QTest::qWait(50);
        QCOMPARE(rig.ui.polls, 1); // no second poll while the first is out
        QVERIFY(finished.isEmpty());
        // A new session on the runner's gate ends the wait even though the poll's answer never
        // came.
        rig.runner.Gate().NewSession();
        QVERIFY(finished.wait(5000));
        QVERIFY(rig.registry.StoppingIDs.isEmpty());
        // The dropped answer coming after all changes nothing.
        rig.ui.held.first()(true);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(rig.ui.polls, 1);
    }

    // A held answer that comes late is the one that counts: the next poll waits for it.
    void pollAnsweredLateGoesOn()
    {
        Rig rig;
        rig.ui.holdPolls = true;
        QSignalSpy finished(&rig.lifecycle, &ServerLifecycle::waitFinished);
        rig.act("stop");
        QTRY_COMPARE(rig.ui.polls, 1);
        // The answer released late sees the session gone and ends the stop at Stopped, with no
        // second poll.
        rig.setRunning(false);
        rig.ui.held.takeFirst()(true);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(rig.ui.polls, 1);
        QCOMPARE(rig.ui.views.last(), QString("lobby:Stopped"));
    }

    // The state is asked for at once after a start, so that "Running" needs no periodic tick.
    void startPollsAtOnce()
    {
        Rig rig(allActions(), false);
        // The single poll right after the start finds the session, so the state is Started at
        // once.
        rig.ui.poll = [&] { rig.setRunning(true); };
        QCOMPARE(rig.act("start").status(), TResultStatus::Done);
        QCOMPARE(rig.ui.polls, 1);
        QCOMPARE(rig.registry.GetState(0), TServState::Started);
    }

    void pollThatThrowsEndsTheWait()
    {
        Rig rig;
        // A poll that throws ends the restart without running the start script, and it clears the
        // restart mark.
        rig.ui.poll = [] { throw std::runtime_error("logged off"); };
        QSignalSpy finished(&rig.lifecycle, &ServerLifecycle::waitFinished);
        rig.act("restart");
        QVERIFY(finished.wait(5000));
        QCOMPARE(rig.ui.polls, 1);
        QVERIFY(rig.registry.RestartingIDs.isEmpty());
        QVERIFY(!rig.runner.commands().contains(Script));
    }
};

QTEST_GUILESS_MAIN(LifecycleActionsTest)
#include "LifecycleActionsTest.moc"
