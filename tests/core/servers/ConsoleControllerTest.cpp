/*
 * Tests the console controller through the lifecycle fixture's Rig. Runner results are queued in
 * advance, and the commands the controller sends are read back afterwards. One table drives both
 * RefreshConsole, which fetches its own capture, and ApplyCapture, which is handed one. The two
 * must give the same shown text, the same last text and the same number of consoleReplaced
 * signals; they differ only in the commands they issue. Further cases cover Reset, sending to a
 * session by index, and counting online players from a log capture.
 */
#include "LifecycleFixture.h"

#include <QSignalSpy>
#include <QtTest>

using namespace lifecycle_fixture;

// The console view's refresh rules and the online players, against recorded captures.
class ConsoleControllerTest : public QObject
{
    Q_OBJECT

private slots:
    // An optional first capture (prior, while running), then the case: the server running or not,
    // keep-logs, and the capture's exit status and output.
    void refresh_data()
    {
        QTest::addColumn<QString>("prior");
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("keepLogs");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("last");
        // The total number of consoleReplaced signals, the one from the prior capture included.
        QTest::addColumn<int>("replaced");

        // The escape character that starts the terminal colour sequences in the rows below.
        const QString e = QString(QChar(0x1b));
        const QString offline = "[Info] Server is offline";
        const QString gone = "[Info] Server is offline, state update is required";
        // The shown text drops every trailing empty line. The last text drops only the final
        // newline: "a\nb\n\n\n\n" becomes "a\nb\n\n\n".
        QTest::newRow("capture shown without its empty end lines") << "" << true << false << 0 << "a\nb\n\n\n\n"
                                                                   << "a\nb"
                                                                   << "a\nb\n\n\n"
                                                                   << 1;
        QTest::newRow("colours are not part of the text")
            << "" << true << false << 0 << e + "[33mwarn\n" + e + "[39mok\n"
            << "warn\nok"
            << "warn\nok" << 1;
        // Exit status 1 with tmux's "can't find session" error is reported as the
        // offline-with-state-update message, not as a raw error.
        QTest::newRow("session gone since the last poll") << "" << true << false << 1 << "can't find session: =lobby\n"
                                                          << gone << gone << 1;
        // Any other failure shows "Error Code" plus the exit status and the error output with its
        // newline trimmed.
        QTest::newRow("other failures show the error") << "" << true << false << 2 << "boom\n"
                                                       << "Error Code2: boom"
                                                       << "Error Code2: boom" << 1;
        // With keep-logs on, a failed capture emits no second signal, so the count stays at the
        // prior's one.
        QTest::newRow("failure with keep logs leaves the view") << "old\n"
                                                                << true << true << 1 << "gone\n"
                                                                << "old"
                                                                << "old" << 1;
        QTest::newRow("failure without keep logs replaces it") << "old\n"
                                                               << true << false << 1 << "gone\n"
                                                               << gone << gone << 2;
        QTest::newRow("stopped") << "" << false << false << 0 << "" << offline << offline << 1;
        QTest::newRow("stopped with keep logs keeps the last log") << "old\n"
                                                                   << false << true << 0 << ""
                                                                   << "old"
                                                                   << "old" << 1;
        QTest::newRow("stopped with keep logs and nothing shown yet")
            << "" << false << true << 0 << "" << offline << offline << 1;
        // Without keep-logs, the offline text replaces "old", giving a second signal.
        QTest::newRow("stopped without keep logs") << "old\n" << false << false << 0 << "" << offline << offline << 2;
        // The prior "same\n\n" is stored as "same\n". An identical second capture sends no second
        // signal.
        QTest::newRow("unchanged capture leaves the view alone") << "same\n\n"
                                                                 << true << false << 0 << "same\n\n"
                                                                 << "same"
                                                                 << "same\n"
                                                                 << 1;
        // Colour codes are stripped before the comparison, so "same" with colours equals the prior
        // "same" and nothing is replaced.
        QTest::newRow("a colour change alone is no change") << "same\n"
                                                            << true << false << 0 << e + "[31msame" + e + "[0m\n"
                                                            << "same"
                                                            << "same" << 1;
    }

    void refresh()
    {
        QFETCH(QString, prior);
        QFETCH(bool, running);
        QFETCH(bool, keepLogs);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        QFETCH(QString, shown);
        QFETCH(QString, last);
        QFETCH(int, replaced);

        Rig rig;
        QSignalSpy spy(&rig.console, &ConsoleController::consoleReplaced);
        // An empty prior means no prior capture, so every row that has one must give non-empty
        // text.
        if (!prior.isEmpty()) {
            rig.runner.queue(0, prior);
            rig.console.RefreshConsole();
        }
        // The prior refresh runs before this, and the capture count below counts it as one
        // command.
        rig.setRunning(running);
        rig.console.SetKeepLogs(keepLogs);
        // A successful capture's output is queued as standard output; a failed one's goes to the
        // error stream with empty standard output.
        if (exitCode == 0)
            rig.runner.queue(0, output);
        else
            rig.runner.queue(exitCode, QString(), output);
        rig.console.RefreshConsole();

        QCOMPARE(rig.console.Shown().Text, shown);
        QCOMPARE(rig.console.LastConsoleText(), last);
        QCOMPARE(spy.count(), replaced);
        // Every row expects at least one signal, so spy.last() always has an element here.
        QCOMPARE(spy.last().first().value<TConsoleText>().Text, shown);
        // One command for the prior capture and one more only if running; a stopped server is
        // refreshed without a capture.
        const int captures = (prior.isEmpty() ? 0 : 1) + (running ? 1 : 0);
        QCOMPARE(rig.runner.commands().size(), captures);
    }

    // A capture that came with the status poll is shown as the console's own would be, with no
    // command of its own.
    void applyCapture_data() { refresh_data(); }

    void applyCapture()
    {
        QFETCH(QString, prior);
        QFETCH(bool, running);
        QFETCH(bool, keepLogs);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        QFETCH(QString, shown);
        QFETCH(QString, last);
        QFETCH(int, replaced);

        Rig rig;
        QSignalSpy spy(&rig.console, &ConsoleController::consoleReplaced);
        if (!prior.isEmpty()) {
            rig.runner.queue(0, prior);
            rig.console.RefreshConsole();
        }
        rig.setRunning(running);
        rig.console.SetKeepLogs(keepLogs);
        TCommandResult capture;
        capture.ExitStatus = exitCode;
        (exitCode == 0 ? capture.StdOut : capture.StdErr) = output.toUtf8();
        rig.console.ApplyCapture(capture);

        QCOMPARE(rig.console.Shown().Text, shown);
        QCOMPARE(rig.console.LastConsoleText(), last);
        QCOMPARE(spy.count(), replaced);
        // ApplyCapture issues no command of its own; only the prior refresh is counted.
        QCOMPARE(rig.runner.commands().size(), prior.isEmpty() ? 0 : 1);
    }

    void resetEmptiesViewAndHistory()
    {
        Rig rig;
        rig.runner.queue(0, "log\n");
        rig.console.RunCommand("list");
        QSignalSpy spy(&rig.console, &ConsoleController::consoleReplaced);
        rig.console.Reset();
        QCOMPARE(spy.count(), 1);
        QVERIFY(rig.console.Shown().Text.isEmpty());
        QVERIFY(rig.console.LastConsoleText().isEmpty());
        // Reset emits one replacement signal and also empties the history down to its single empty
        // line.
        QCOMPARE(rig.console.History().Items(), QStringList{QString()});
    }

    void sendToSessionByIndex()
    {
        Rig rig;
        rig.registry.Sessions.append({"lobby2", QDateTime::currentDateTime()});
        // Index 1 names the appended lobby2 session. Indexes -1 and 7 are out of range, and the
        // check below shows they send nothing.
        rig.console.SendToSession(1, "whitelist add Alex");
        rig.console.SendToSession(-1, "whitelist add Bob");
        rig.console.SendToSession(7, "whitelist add Bob");
        QCOMPARE(rig.runner.commands().first(),
                 QString("tmux send-keys -t '=lobby2:' -l -- 'whitelist add Alex' \\; send-keys -t '=lobby2:' Enter"));
        QCOMPARE(rig.runner.commands().filter("send-keys").size(), 1);
    }

    void onlinePlayers()
    {
        Rig rig;
        const QString p = "[10:00:00] [Server thread/INFO]: ";
        // Two joins and one leave: Steve left, so only Alex remains online.
        rig.runner.queue(0, p + "Steve joined the game\n" + p + "Alex joined the game\n" + p + "Steve left the game\n");
        const TOnlinePlayers online = rig.console.UpdateOnlinePlayers();
        QVERIFY(online.Running);
        QCOMPARE(online.StatusLine(), QString("Status: 2 joins, 1 disconnects"));
        QCOMPARE(online.Players, QStringList{"Alex"});
    }

    void onlinePlayersOfAStoppedServer()
    {
        Rig rig(allActions(), false);
        const TOnlinePlayers online = rig.console.UpdateOnlinePlayers();
        QVERIFY(!online.Running);
        QVERIFY(online.Players.isEmpty());
        // For this Rig, no command is run and the empty, not-running result comes back directly.
        QVERIFY(rig.runner.commands().isEmpty());
    }
};

QTEST_GUILESS_MAIN(ConsoleControllerTest)
#include "ConsoleControllerTest.moc"
