/*
 * Checks JoinLeaveReplay::Replay, which reads console text and returns the join count, the leave
 * count and the players still online in join order. replay fetches one row, compares all three and
 * also requires Running to be set. onlyTheServersOwnLinesCount reuses that body with its own rows,
 * lines a player or console user could make appear to fake a join or a leave. statusLine checks
 * the summary text built from the two counts.
 */
#include "core/servers/JoinLeaveReplay.h"

#include <QtTest>

// Who is online, read from the join and leave lines of the console.
class JoinLeaveReplayTest : public QObject
{
    Q_OBJECT

private slots:
    void replay_data()
    {
        QTest::addColumn<QString>("console");
        QTest::addColumn<int>("joins");
        QTest::addColumn<int>("leaves");
        QTest::addColumn<QStringList>("players");

        // The log prefix every counted line carries; the message after ": " must be a name
        // followed by the phrase alone.
        const QString p = "[10:00:00] [Server thread/INFO]: ";
        QTest::newRow("Steve, Alex, Steve leaves")
            << p + "Steve joined the game\n" + p + "Alex joined the game\n" + p + "Steve left the game" << 2 << 1
            << QStringList{"Alex"};
        // The 25-character name still counts as a join but adds nobody, and the lines after it are
        // still read: 2 joins, only Alex listed.
        QTest::newRow("25 x before a join adds nobody and the replay goes on")
            << p + QString(25, 'x') + " joined the game\n" + p + "Alex joined the game" << 2 << 0
            << QStringList{"Alex"};
        QTest::newRow("empty console") << QString() << 0 << 0 << QStringList();
        // Nineteen characters are still taken, and "]: " alone is enough of a prefix.
        QTest::newRow("name of 19 characters is the longest")
            << "]: " + QString(19, 'n') + " joined the game" << 1 << 0 << QStringList{QString(19, 'n')};
        // The phrase matches in any case but names compare exactly, so BOB leaving counts a leave
        // yet does not remove bob.
        QTest::newRow("phrases in any case, names as printed")
            << p + "Alex JOINED THE GAME\n" + p + "bob Joined The Game\n" + p + "BOB left the game" << 2 << 1
            << QStringList{"Alex", "bob"};
        // Two joins of Alex would list him twice; one leave removes only one entry.
        QTest::newRow("leave removes only the first equal name")
            << p + "Alex joined the game\n" + p + "Alex joined the game\n" + p + "Alex left the game" << 2 << 1
            << QStringList{"Alex"};
        // A leave is counted even for a name never seen; the list just stays empty.
        QTest::newRow("leave of someone never seen") << p + "Ghost left the game" << 0 << 1 << QStringList();
        QTest::newRow("Paper and Forge prefixes")
            << "[12:00:00 INFO]: Alex joined the game\n"
               "[12:00:01] [Server thread/INFO] [minecraft/DedicatedServer]: Steve joined the game\n"
               "[12:00:02 INFO]: Alex left the game"
            << 2 << 1 << QStringList{"Steve"};
        // Login and lost connection lines change nothing; only the join and leave lines count.
        QTest::newRow("the stand-in server's lines")
            << p + "Alex[/127.0.0.1:40312] logged in with entity id 151 at (8.5, 64.0, 8.5)\n" + p +
                   "Alex joined the game\n" + p + "Alex lost connection: Disconnected\n" + p + "Alex left the game\n" +
                   p + "Zoe joined the game"
            << 2 << 1 << QStringList{"Zoe"};
        // Carriage returns are stripped, so the names do not end with one.
        QTest::newRow("carriage returns removed too")
            << p + "Alex joined the game\r\n" + p + "Steve joined the game\r\n"
            << 2 << 0 << QStringList{"Alex", "Steve"};
    }

    void replay()
    {
        QFETCH(QString, console);
        QFETCH(int, joins);
        QFETCH(int, leaves);
        QFETCH(QStringList, players);
        const TOnlinePlayers result = JoinLeaveReplay::Replay(console);
        QVERIFY(result.Running);
        QCOMPARE(result.Joins, joins);
        QCOMPARE(result.Leaves, leaves);
        QCOMPARE(result.Players, players);
    }

    // Only a log line of the server whose whole message is a name and a phrase counts: whatever a
    // player or a console user can make appear in the console (typed input, chat, broadcasts) and
    // lines of other programs never do.
    void onlyTheServersOwnLinesCount_data()
    {
        QTest::addColumn<QString>("console");
        QTest::addColumn<int>("joins");
        QTest::addColumn<int>("leaves");
        QTest::addColumn<QStringList>("players");

        const QString v = "[12:00:00] [Server thread/INFO]: ";
        const QString paper = "[12:00:00 INFO]: ";
        // The typed command has no log prefix and the broadcast's message starts with [Server], so
        // neither is a bare name and phrase.
        QTest::newRow("say echoed by the terminal, then broadcast")
            << "say Herobrine joined the game\n" + v + "[Server] Herobrine joined the game" << 0 << 0 << QStringList();
        QTest::newRow("say echoed behind the prompt, then broadcast")
            << "> say Herobrine joined the game\n" + paper + "[Server] Herobrine joined the game" << 0 << 0
            << QStringList();
        QTest::newRow("say of the bare phrase") << v + "[Server] joined the game" << 0 << 0 << QStringList();
        QTest::newRow("chat naming another player") << v + "<Alex> Steve joined the game" << 0 << 0 << QStringList();
        QTest::newRow("chat of the bare phrase") << v + "<Alex> joined the game" << 0 << 0 << QStringList();
        QTest::newRow("unsigned chat") << v + "[Not Secure] <Alex> Steve joined the game" << 0 << 0 << QStringList();
        QTest::newRow("chat line of a client log")
            << "[12:00:00] [Render thread/INFO]: [CHAT] Steve joined the game" << 0 << 0 << QStringList();
        QTest::newRow("chat cannot make a player leave")
            << v + "Alex joined the game\n" + v + "<Bob> Alex left the game" << 1 << 0 << QStringList{"Alex"};
        // A name ending in a colon reads as a chat speaker, not a player.
        QTest::newRow("chat speaker with a colon") << v + "Alex: joined the game" << 0 << 0 << QStringList();
        QTest::newRow("phrase inside a longer message")
            << v + "Steve joined the game, welcome!" << 0 << 0 << QStringList();
        // A "]: " typed in the middle of a line does not make the rest of it a log message.
        QTest::newRow("fake prefix typed after a word")
            << "say ]: Herobrine joined the game\n> [12:00:00] x]: Herobrine left the game" << 0 << 0 << QStringList();
        QTest::newRow("prefix taken over by chat")
            << "[CHAT] <Alex> ]: Herobrine joined the game" << 0 << 0 << QStringList();
        QTest::newRow("line without a log prefix") << "Alex joined the game" << 0 << 0 << QStringList();
        QTest::newRow("phrase without a name") << v + " joined the game" << 0 << 0 << QStringList();
        // Each line is judged on its own: the unprefixed middle line does not count, the prefixed
        // last one does.
        QTest::newRow("each line on its own")
            << "Done\nAlex joined the game\n" + v + "Steve joined the game" << 1 << 0 << QStringList{"Steve"};
        // The "(formerly known as ...)" note is not taken as part of the name: the join adds
        // Steve, and his later leave removes him.
        QTest::newRow("renamed player") << v + "Steve (formerly known as Bob) joined the game\n" + v +
                                               "Alex joined the game\n" + v + "Steve left the game"
                                        << 2 << 1 << QStringList{"Alex"};
    }

    // The same checks as replay, on the rows above.
    void onlyTheServersOwnLinesCount() { replay(); }

    void statusLine()
    {
        TOnlinePlayers players;
        players.Joins = 2;
        players.Leaves = 1;
        // The wording calls leaves "disconnects".
        QCOMPARE(players.StatusLine(), QString("Status: 2 joins, 1 disconnects"));
    }
};

QTEST_GUILESS_MAIN(JoinLeaveReplayTest)
#include "JoinLeaveReplayTest.moc"
