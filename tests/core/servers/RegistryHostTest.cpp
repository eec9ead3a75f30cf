/*
 * Checks the server registry against a live test host reached through a TestSession runner, with
 * the host's Servers tree reset before each test. Each test builds a RemoteFiles and a
 * ServerRegistry over a runner and loads the list through an access filter. It then reads or
 * changes info.conf through the registry and compares the file's exact bytes, read back by shell.
 * CountingRunner wraps a runner to count the commands sent, and extra sessions or threads act as
 * other users editing the same file. The reset tree holds a header comment and the Lobby, Survival
 * World and Creative servers, which most expectations rely on.
 */
#include "core/access/TAccess.h"
#include "core/remotefs/RemoteFiles.h"
#include "core/servers/ServerRegistry.h"
#include "CountingRunner.h"
#include "TestSession.h"

#include <QFile>
#include <QThread>
#include <QtTest>

#include <functional>

namespace {

// The path is relative to the home directory, and every shell command below prefixes it with ~/.
const QString InfoConfPath = "Servers/Data/info.conf";

TAccess everything()
{
    return TAccess(); // not Enabled: every server is listed
}

// Sees every server but survival.
TAccess withoutSurvival()
{
    // Viewing is enabled and allowed by default, and one entry for the ID survival turns viewing
    // off for that server alone.
    TAccess access;
    access.Enabled = true;
    access.FDefaultAccess.ViewServer = true;
    TServerAccess hidden;
    hidden.ServerID = "survival";
    hidden.ViewServer = false;
    access.FServers << hidden;
    return access;
}

// Version is left default because info.conf lines carry only these four fields.
TServer entry(const QString& name, const QString& id, const QString& folder, const QString& software)
{
    TServer s;
    s.Name = name;
    s.UXID = id;
    s.Folder = folder;
    s.Software = software;
    return s;
}

// Names come back in list order, which follows the file's line order after filtering.
QStringList names(const ServerRegistry& registry)
{
    QStringList list;
    for (const TServer& s : registry.Servers)
        list << s.Name;
    return list;
}

QByteArray fixture(const QString& name)
{
    // If the file cannot be read, an empty array comes back and the icon comparisons using it
    // fail.
    QFile file(qEnvironmentVariable("VELMORA_SOURCE_DIR") + "/tests/host/fixtures/" + name);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

} // namespace

// The registry against the test host: reading info.conf as the host holds it, the access filter,
// the icons, and writes that keep what other users and hidden servers put into the file.
class RegistryHostTest : public QObject
{
    Q_OBJECT

private:
    // One host and one session serve all tests, and init resets the tree between them.
    TestHost m_host;
    TestSession m_session;

    void writeInfoConf(const QByteArray& bytes)
    {
        // The bytes travel base64-encoded through printf and base64 -d, so commas, quotes and
        // carriage returns reach the file unchanged without shell quoting.
        QCOMPARE(m_host.shell(QString("printf %1 | base64 -d > ~/%2").arg(QString(bytes.toBase64()), InfoConfPath)), 0);
    }

    QByteArray infoConf()
    {
        QByteArray out;
        // The bytes are raw, so carriage returns and the final line feed count in comparisons.
        m_host.shell("cat ~/" + InfoConfPath, &out);
        return out;
    }

private slots:
    void initTestCase()
    {
        QString error;
        // Without a host or a session no test can run, so the whole run fails at once.
        if (!TestHost::load(m_host, &error) || !m_session.open(m_host, &error))
            QFAIL(qPrintable(error));
    }

    // Every test starts from the same fixture tree, so one test's writes never reach the next.
    void init() { QVERIFY(m_host.resetTree()); }

    void cleanupTestCase()
    {
        m_session.close();
        m_host.resetTree();
    }

    void readsTheHostTree()
    {
        RemoteFiles files(*m_session.runner);
        ServerRegistry registry(*m_session.runner, files);
        QList<QPair<int, int>> progress;
        // The callback records each index and count pair to check how often it is called and with
        // what numbers.
        registry.LoadServers(everything(), [&](int i, int n) { progress << qMakePair(i, n); });

        QCOMPARE(names(registry), (QStringList{"Lobby", "Survival World", "Creative"}));
        const TServer& survival = registry.Servers[1];
        QCOMPARE(survival.UXID, QString("survival"));
        QCOMPARE(survival.Folder, QString("survival-world"));
        QCOMPARE(survival.Software, QString("paper_1.20.4.jar"));
        QCOMPARE(survival.Version, QString("Paper 1.20.4"));
        // GetPath puts the folder under ~/Servers/.
        QCOMPARE(survival.GetPath(), QString("~/Servers/survival-world"));
        QCOMPARE(registry.Servers[2].Version, QString("Forge 1.20.1"));
        for (const TServer& s : registry.Servers) {
            // No tmux session is running yet, so every SessionIndex is -1.
            QVERIFY(s.Avalabile);
            QCOMPARE(s.SessionIndex, -1);
        }
        // "Loading Server i/n" for each of the five lines (the last one is empty).
        QCOMPARE(progress.size(), 5);
        // The index runs from 0 to 4 while the count stays 4 across the five calls.
        QCOMPARE(progress.first(), qMakePair(0, 4));
        QCOMPARE(progress.last(), qMakePair(4, 4));
        QCOMPARE(registry.SearchServerID("creative"), 2);
        // Searches match exactly and by one field only: survival is an ID, not a folder, and Lobby
        // is a name, not an ID, so both give -1.
        QCOMPARE(registry.SearchServerFolder("survival-world"), 1);
        QCOMPARE(registry.SearchServerFolder("survival"), -1);
        QCOMPARE(registry.SearchServerID("Lobby"), -1);
    }

    void iconsInOneCommand()
    {
        // lobby and survival-world hold the fixture icons, creative none; a folder whose name looks
        // like shell code is only a name.
        QCOMPARE(m_host.shell(
                     "mkdir -p ~/Servers/\"we'ird \\$(touch PWNED) dir\" && cp ~/Servers/lobby/server-icon.png "
                     "~/Servers/\"we'ird \\$(touch PWNED) dir\"/ && printf 'x' > ~/Servers/creative/server-icon.png "
                     "&& printf 'Weird,weird,%s,v\\n' \"we'ird \\$(touch PWNED) dir\" >> ~/" +
                     InfoConfPath),
                 0);
        // CountingRunner passes commands on to the session runner and counts them, so the counts
        // below measure round trips.
        CountingRunner counter(*m_session.runner);
        RemoteFiles files(counter);
        ServerRegistry registry(counter, files);
        registry.LoadServers(everything());

        QCOMPARE(registry.Servers.size(), 4);
        // The $ was escaped in the setup, so the folder carries its literal name. creative was
        // given a one-byte file that is not a PNG, and the Weird line was appended to info.conf.
        QCOMPARE(registry.Servers[3].Folder, QString("we'ird $(touch PWNED) dir"));
        QCOMPARE(registry.Servers[0].Image, fixture("icon-lobby.png"));
        QCOMPARE(registry.Servers[1].Image, fixture("icon-survival.png"));
        QVERIFY(registry.Servers[2].Image.isEmpty()); // not a PNG: the default picture
        QCOMPARE(registry.Servers[3].Image, fixture("icon-lobby.png"));
        QCOMPARE(counter.count(), 2); // info.conf, then every icon
        // ls exits with 2 when it cannot access its operands, so 2 means neither PWNED file
        // exists.
        QCOMPARE(m_host.shell("ls ~/PWNED ~/Servers/PWNED 2>/dev/null"), 2);

        counter.reset();
        // Each LoadServerIcon call is one command of its own, two here, and a folder that does not
        // exist gives an empty array.
        QCOMPARE(registry.LoadServerIcon("survival-world"), fixture("icon-survival.png"));
        QVERIFY(registry.LoadServerIcon("no-such-folder").isEmpty());
        QCOMPARE(counter.count(), 2);

        // The first list after a login: sessions, info.conf and every icon in one command, the same
        // servers and icons as above.
        QCOMPARE(m_host.shell("tmux new-session -d -s lobby sleep 600"), 0);
        counter.reset();
        registry.ReloadServers(everything());
        // After the tmux session was started, one round trip brings sessions, file and icons
        // together.
        QCOMPARE(counter.count(), 1);
        QCOMPARE(registry.Servers.size(), 4);
        QCOMPARE(registry.Servers[0].Image, fixture("icon-lobby.png"));
        QCOMPARE(registry.Servers[1].Image, fixture("icon-survival.png"));
        QVERIFY(registry.Servers[2].Image.isEmpty());
        QCOMPARE(registry.Servers[3].Image, fixture("icon-lobby.png"));
        // The tmux session named lobby makes the first server Started, while survival has none and
        // is Stopped.
        QCOMPARE(registry.GetState(0), TServState::Started);
        QCOMPARE(registry.GetState(1), TServState::Stopped);
        // The first field of LastListing is the session name.
        QCOMPARE(registry.LastListing().section(',', 0, 0), QString("lobby"));

        // A server folder deeper down is not in that answer: its icon costs one command more.
        QCOMPARE(m_host.shell("mkdir -p ~/Servers/group/inner && cp ~/Servers/survival-world/server-icon.png "
                              "~/Servers/group/inner/ && printf 'Inner,inner,group/inner,v\\n' >> ~/" +
                              InfoConfPath),
                 0);
        counter.reset();
        registry.ReloadServers(everything());
        // The nested folder group/inner costs the one extra command, while the direct folders keep
        // their icons.
        QCOMPARE(counter.count(), 2);
        QCOMPARE(registry.Servers.size(), 5);
        QCOMPARE(registry.Servers[4].Image, fixture("icon-survival.png"));
        QCOMPARE(registry.Servers[3].Image, fixture("icon-lobby.png"));
        // Killing the tmux server leaves no session for later tests.
        m_host.shell("tmux kill-server");
    }

    void exampleFileAndRewrite()
    {
        // This is the same text as the parse test, so loading from the host must agree with
        // InfoConf's reading.
        writeInfoConf("# list\n\nA,a,a,x_1.jar\nB,b\nC,c,c,y.JAR,extra\n");
        RemoteFiles files(*m_session.runner);
        ServerRegistry registry(*m_session.runner, files);
        registry.LoadServers(everything());
        QCOMPARE(names(registry), (QStringList{"A", "C"}));
        QCOMPARE(registry.Servers[0].Version, QString("X 1"));
        QCOMPARE(registry.Servers[1].Version, QString("Y"));
        QCOMPARE(registry.Servers[1].Software, QString("y.JAR"));

        // Any write rewrites the file by the rules: comments first, four fields, nothing else.
        QVERIFY(registry.UpdateServer(0, registry.Servers[0]));
        // The update passed the entry unchanged, yet the blank line and the extra field are gone
        // from the file.
        QCOMPARE(infoConf(), QByteArray("# list\nA,a,a,x_1.jar\nC,c,c,y.JAR\n"));
    }

    void carriageReturnKept()
    {
        writeInfoConf("A,a,a,x.jar\r\nB,b,b,y.jar\n");
        RemoteFiles files(*m_session.runner);
        ServerRegistry registry(*m_session.runner, files);
        registry.LoadServers(everything());
        QCOMPARE(registry.Servers[0].Software, QString("x.jar\r"));
        QCOMPARE(registry.Servers[0].Version, QString("X\r"));
        TServer renamed = registry.Servers[1];
        renamed.Name = "Bee";
        // UpdateServer's result is true on success. Only Bee's line changes, and A's line keeps
        // its carriage return byte for byte.
        QVERIFY(registry.UpdateServer(1, renamed));
        QCOMPARE(infoConf(), QByteArray("A,a,a,x.jar\r\nBee,b,b,y.jar\n"));
    }

    void hiddenServer()
    {
        RemoteFiles files(*m_session.runner);
        ServerRegistry registry(*m_session.runner, files);
        registry.LoadServers(withoutSurvival());
        // The filtered list is Lobby and Creative, so index 1 below is Creative, not the second
        // server of the file.
        QCOMPARE(names(registry), (QStringList{"Lobby", "Creative"}));
        QCOMPARE(registry.SearchServerID("survival"), -1);
        QCOMPARE(registry.SearchServerFolder("survival-world"), -1);
        QVERIFY(!registry.ServerIDs().contains("survival"));

        // Writes keep the line this user never saw, in its place.
        QVERIFY(registry.RemoveServer(1));
        TServer renamed = registry.Servers[0];
        renamed.Name = "Lobby Two";
        QVERIFY(registry.UpdateServer(0, renamed));
        QCOMPARE(infoConf(), QByteArray("# Velmora server registry: Name,ID,Folder,Software\n"
                                        "Lobby Two,lobby,lobby,paper_1.20.4.jar\n"
                                        "Survival World,survival,survival-world,paper_1.20.4.jar\n"));
        // Nor may the hidden server's ID or folder be taken over.
        TServer clash = registry.Servers[0];
        clash.UXID = "survival";
        // The ID check covers every line of the file, including those the filter hides.
        QCOMPARE(registry.UpdateServer(0, clash).error(),
                 QString("The ID \"survival\" is already used by another server."));
        QCOMPARE(registry.AddServer(entry("Mine", "mine", "survival-world", "v")).error(),
                 QString("The folder \"survival-world\" is already used by another server."));
        // A refused update leaves the local entry untouched.
        QCOMPARE(registry.Servers[0].UXID, QString("lobby"));
    }

    void twoServersWithOneID()
    {
        // Both lines share the ID dup but differ in folder.
        writeInfoConf("First,dup,one,v\nSecond,dup,two,w\n");
        RemoteFiles files(*m_session.runner);
        ServerRegistry registry(*m_session.runner, files);
        registry.LoadServers(everything());
        // The search returns the first of the two.
        QCOMPARE(registry.SearchServerID("dup"), 0);
        // A change to the second line reaches the second line.
        TServer renamed = registry.Servers[1];
        renamed.Name = "Second Renamed";
        QVERIFY(registry.UpdateServer(1, renamed));
        // The first line is untouched although it has the same ID.
        QCOMPARE(infoConf(), QByteArray("First,dup,one,v\nSecond Renamed,dup,two,w\n"));
        QVERIFY(registry.RemoveServer(1));
        QCOMPARE(infoConf(), QByteArray("First,dup,one,v\n"));
        QCOMPARE(names(registry), QStringList{"First"});
    }

    void twoUsersEditOneFile()
    {
        // Two registries on two sessions act as two users: a sees all three servers, and b sees
        // Lobby and Creative.
        RemoteFiles filesA(*m_session.runner);
        ServerRegistry a(*m_session.runner, filesA);
        TestSession other;
        QVERIFY(other.open(m_host));
        RemoteFiles filesB(*other.runner);
        ServerRegistry b(*other.runner, filesB);
        a.LoadServers(everything());
        b.LoadServers(withoutSurvival());

        // Each works from its own, soon stale, reading; a third party appends by hand meanwhile.
        QVERIFY(a.AddServer(entry("Skyblock", "skyblock", "skyblock", "vanilla_1.20.1.jar")));
        // A line added outside either registry must survive both registries' later writes.
        QCOMPARE(m_host.shell("echo 'Manual,manual,manual,paper_1.20.4.jar' >> ~/" + InfoConfPath), 0);
        TServer lobby = b.Servers[0];
        lobby.Name = "Lobby (B)";
        QVERIFY(b.UpdateServer(0, lobby));
        // Index 1 in b's list is Creative.
        QVERIFY(b.RemoveServer(1)); // creative
        TServer survival = a.Servers[1];
        survival.Software = "vanilla_1.20.1.jar";
        // a's change to survival lands in the current file, which already holds b's rename and
        // Manual.
        QVERIFY(a.UpdateServer(1, survival));
        // a still shows the old name of lobby; its software change must not undo B's rename.
        TServer lobbyA = a.Servers[0];
        lobbyA.Software = "forge_1.20.1";
        // Only the software differs from a's earlier reading, and the file ends with b's name next
        // to a's software. So the changed field is applied to the current line, not the whole
        // stale entry.
        QVERIFY(a.UpdateServer(0, lobbyA));

        // Creative is gone, and Skyblock and Manual are appended in the order they were written.
        QCOMPARE(infoConf(), QByteArray("# Velmora server registry: Name,ID,Folder,Software\n"
                                        "Lobby (B),lobby,lobby,forge_1.20.1\n"
                                        "Survival World,survival,survival-world,vanilla_1.20.1.jar\n"
                                        "Skyblock,skyblock,skyblock,vanilla_1.20.1.jar\n"
                                        "Manual,manual,manual,paper_1.20.4.jar\n"));
        // b never saw skyblock, yet may not take its ID; and a's creative is gone for good.
        TServer taken = b.Servers[0];
        taken.UXID = "skyblock";
        // The ID check reads the current file, so b is refused although skyblock is not in b's
        // list.
        QVERIFY(!b.UpdateServer(0, taken));
        TServer creative = a.Servers[2];
        creative.Name = "Creative 2";
        // Updating a server that was removed elsewhere fails with this message, while removing it
        // again succeeds with nothing to do.
        QCOMPARE(
            a.UpdateServer(2, creative).error(),
            QString("The server \"creative\" is no longer in the server list. Reload the server list and try again."));
        QVERIFY(a.RemoveServer(2)); // already gone: nothing to do
        a.ReloadServers(everything());
        // After the reload, a's list matches the file.
        QCOMPARE(names(a), (QStringList{"Lobby (B)", "Survival World", "Skyblock", "Manual"}));
        other.close();
    }

    // Two copies of the program add, rename and remove servers in the one info.conf at the same time:
    // every change made is in the file, and nothing else went missing.
    void twoCopiesEditingAtOnceLoseNothing()
    {
        constexpr int Rounds = 10;
        // Each copy runs this on its own thread with its own session and registry. failure is
        // written only by that thread and read after both have been joined.
        auto work = [this](const QString& copy, QString* failure) {
            TestSession session;
            if (!session.open(m_host, failure))
                return;
            RemoteFiles files(*session.runner);
            ServerRegistry registry(*session.runner, files);
            registry.LoadServers(everything());
            // A change turned down because the other copy kept writing is made again, as a user would.
            auto retried = [](const std::function<Result<>()>& change) {
                Result<> result = change();
                for (int i = 0; i < 20 && result.conflict(); ++i)
                    result = change();
                return result;
            };
            for (int i = 0; i < Rounds && failure->isEmpty(); ++i) {
                // IDs a-0 to a-9 and b-0 to b-9 never clash between the two copies.
                const QString id = copy + "-" + QString::number(i);
                Result<> result = retried([&] { return registry.AddServer(entry(id, id, id, "v")); });
                if (result) {
                    TServer renamed = registry.Servers[registry.SearchServerID(id)];
                    renamed.Name += " renamed";
                    // The index is searched inside each attempt, so a retry uses the position id
                    // holds in the list at that moment.
                    result = retried([&] { return registry.UpdateServer(registry.SearchServerID(id), renamed); });
                }
                // Odd rounds remove their server, so each copy keeps rounds 0, 2, 4, 6 and 8.
                if (result && i % 2 == 1)
                    result = retried([&] { return registry.RemoveServer(registry.SearchServerID(id)); });
                if (!result)
                    *failure = id + ": " + result.error();
            }
            session.close();
        };
        QString failureA;
        QString failureB;
        // QThread::create passes the copy name and the failure pointer on to work.
        QThread* a = QThread::create(work, QString("a"), &failureA);
        QThread* b = QThread::create(work, QString("b"), &failureB);
        a->start();
        b->start();
        a->wait();
        b->wait();
        delete a;
        delete b;
        QVERIFY2(failureA.isEmpty(), qPrintable(failureA));
        QVERIFY2(failureB.isEmpty(), qPrintable(failureB));

        // The expected file is the reset tree's four lines plus five renamed servers per copy, 14
        // lines in all.
        QStringList expected{"# Velmora server registry: Name,ID,Folder,Software", "Lobby,lobby,lobby,paper_1.20.4.jar",
                             "Survival World,survival,survival-world,paper_1.20.4.jar",
                             "Creative,creative,creative,forge_1.20.1"};
        for (const QString copy : {"a", "b"}) {
            for (int i = 0; i < Rounds; i += 2) {
                const QString id = copy + "-" + QString::number(i);
                expected << id + " renamed," + id + "," + id + ",v";
            }
        }
        // Both lists are sorted because the two copies' lines interleave in no fixed order.
        QStringList lines = QString::fromUtf8(infoConf()).split('\n', Qt::SkipEmptyParts);
        lines.sort();
        expected.sort();
        QCOMPARE(lines, expected);
    }

    void refusedValuesLeaveTheFile()
    {
        RemoteFiles files(*m_session.runner);
        ServerRegistry registry(*m_session.runner, files);
        registry.LoadServers(everything());
        // The bytes before any refused change are kept for the final comparison.
        const QByteArray before = infoConf();

        QCOMPARE(registry.AddServer(entry("A, B", "ab", "ab", "v")).error(),
                 QString("A server name cannot contain a comma or a line break."));
        QCOMPARE(registry.AddServer(entry("AB", "a\nb", "ab", "v")).error(),
                 QString("A server ID cannot contain a comma or a line break."));
        QCOMPARE(registry.AddServer(entry("AB", "lobby", "ab", "v")).error(),
                 QString("The ID \"lobby\" is already used by another server."));
        TServer changed = registry.Servers[0];
        changed.Folder = "lob,by";
        QCOMPARE(registry.UpdateServer(0, changed).error(),
                 QString("A folder name cannot contain a comma or a line break."));
        changed = registry.Servers[0];
        // A name with CRLF and commas would form a whole extra line if written, and it is refused
        // like the others.
        changed.Name = "Lobby\r\nEvil,evil,evil,x";
        QVERIFY(!registry.UpdateServer(0, changed));
        // Refused values change neither the file nor the local list.
        QCOMPARE(infoConf(), before);
        QCOMPARE(registry.Servers[0].Name, QString("Lobby"));
        QCOMPARE(registry.Servers.size(), 3);
    }

    void unreadableOrMissingFile()
    {
        RemoteFiles files(*m_session.runner);
        ServerRegistry registry(*m_session.runner, files);
        registry.LoadServers(everything());

        // A file that cannot be read is never replaced by what this program happens to hold.
        QCOMPARE(m_host.shell("chmod 000 ~/" + InfoConfPath), 0);
        QCOMPARE(registry.AddServer(entry("New", "new", "new", "v")).error(),
                 QString("The server list could not be read, so it was not changed."));
        QCOMPARE(m_host.shell("chmod 644 ~/" + InfoConfPath), 0);
        // The header plus three servers gives four line feeds, so the file is as it was.
        QCOMPARE(infoConf().count('\n'), 4);

        // A missing one reads as empty and is made by the first write.
        QCOMPARE(m_host.shell("rm ~/" + InfoConfPath), 0);
        // Loading a missing file gives an empty list.
        registry.LoadServers(everything());
        QVERIFY(registry.Servers.isEmpty());
        QVERIFY(registry.AddServer(entry("New", "new", "new", "v")));
        // The new file holds just the added line, with no header comment.
        QCOMPARE(infoConf(), QByteArray("New,new,new,v\n"));
        QCOMPARE(names(registry), QStringList{"New"});
    }

    void serverProperties()
    {
        RemoteFiles files(*m_session.runner);
        ServerRegistry registry(*m_session.runner, files);
        registry.LoadServers(everything());
        // LoadPropertyCache takes a list index and reads that server's server.properties.
        const PropertyCache survival = registry.LoadPropertyCache(1);
        QCOMPARE(survival.GetProperty("server-port"), QString("25566"));
        QCOMPARE(survival.GetProperty("level-seed"), QString("-4172144997902289642"));
        QCOMPARE(survival.GetProperty("difficulty"), QString("hard"));
        // Lobby's level-seed is present but empty.
        QCOMPARE(registry.LoadPropertyCache(0).GetProperty("level-seed"), QString(""));
        QCOMPARE(m_host.shell("rm ~/Servers/creative/server.properties"), 0);
        // With the file removed, every key reads "Not Found", as with empty text in the formats
        // test.
        QCOMPARE(registry.LoadPropertyCache(2).GetProperty("server-port"), QString("Not Found"));
    }
};

QTEST_GUILESS_MAIN(RegistryHostTest)
#include "RegistryHostTest.moc"
