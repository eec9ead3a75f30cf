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

        const QString p = "[10:00:00] [Server thread/INFO]: ";
        QTest::newRow("Steve, Alex, Steve leaves")
            << p + "Steve joined the game\n" + p + "Alex joined the game\n" + p + "Steve left the game" << 2 << 1
            << QStringList{"Alex"};
        QTest::newRow("25 x before a join adds nobody and the replay goes on")
            << p + QString(25, 'x') + " joined the game\n" + p + "Alex joined the game" << 2 << 0
            << QStringList{"Alex"};
        QTest::newRow("empty console") << QString() << 0 << 0 << QStringList();
        QTest::newRow("name of 19 characters is the longest")
            << "]: " + QString(19, 'n') + " joined the game" << 1 << 0 << QStringList{QString(19, 'n')};
        QTest::newRow("phrases in any case, names as printed")
            << p + "Alex JOINED THE GAME\n" + p + "bob Joined The Game\n" + p + "BOB left the game" << 2 << 1
            << QStringList{"Alex", "bob"};
        QTest::newRow("leave removes only the first equal name")
            << p + "Alex joined the game\n" + p + "Alex joined the game\n" + p + "Alex left the game" << 2 << 1
            << QStringList{"Alex"};
        QTest::newRow("leave of someone never seen") << p + "Ghost left the game" << 0 << 1 << QStringList();
        QTest::newRow("name at the very start has no space") << "Alex joined the game" << 1 << 0 << QStringList();
        QTest::newRow("double space names nobody") << "]:  joined the game" << 1 << 0 << QStringList();
        QTest::newRow("carriage returns removed too")
            << p + "Alex joined the game\r\n" + p + "Steve joined the game\r\n"
            << 2 << 0 << QStringList{"Alex", "Steve"};
        // With the lines run together the name is still found after the last space.
        QTest::newRow("lines run together")
            << "Done\nAlex joined the game\nSteve joined the game" << 2 << 0 << QStringList{"gameSteve"};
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

    void statusLine()
    {
        TOnlinePlayers players;
        players.Joins = 2;
        players.Leaves = 1;
        QCOMPARE(players.StatusLine(), QString("Status: 2 joins, 1 disconnects"));
    }
};

QTEST_GUILESS_MAIN(JoinLeaveReplayTest)
#include "JoinLeaveReplayTest.moc"
