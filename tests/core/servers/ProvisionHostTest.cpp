/*
 * Runs provisioning actions against a real test host and checks, file by file, what they leave
 * there. Each test gets a fresh server tree and a new ProvisionRig whose runner is a
 * CountingRunner around the session's runner, so a test can assert how many commands an action
 * sent. A snapshot of ~/Servers taken before an action is compared with one taken after, to prove
 * that a refused or failed action changed nothing and that a delete took only its own entries. The
 * order matters: initTestCase opens the session once, init resets the tree and builds the counter
 * before the rig, and cleanup destroys them in reverse.
 */
#include "core/servers/ServiceScript.h"
#include "CountingRunner.h"
#include "ProvisionFixture.h"
#include "TestSession.h"

#include <QtTest>

#include <memory>

using namespace provision_fixture;

namespace {

// The registry's first line; it is kept through every change and is all that stays once every
// server is deleted.
const QString Comment = "# Velmora server registry: Name,ID,Folder,Software\n";
// What info.conf reads after each reset of the tree; every refused or failed action must leave it
// exactly like this.
const QString Pristine = Comment + "Lobby,lobby,lobby,paper_1.20.4.jar\n"
                                   "Survival World,survival,survival-world,paper_1.20.4.jar\n"
                                   "Creative,creative,creative,forge_1.20.1\n";

} // namespace

// Creating, cloning and deleting servers on the test host: what a new server holds, that a refused or
// failed create leaves nothing behind, that a delete removes exactly one server, and that no folder
// value of any kind makes it remove more.
class ProvisionHostTest : public QObject
{
    Q_OBJECT

private:
    TestHost m_host;
    TestSession m_session;
    // Wraps the session's runner; the rig holds a reference to it, so it must outlive the rig.
    std::unique_ptr<CountingRunner> m_counter;
    std::unique_ptr<ProvisionRig> m_rig;

    ServerRegistry& registry() { return m_rig->registry; }
    QString infoConf() { return QString::fromUtf8(hostFile(m_host, "Servers/Data/info.conf")); }
    // cmp -s exits with 0 only when both files can be read and hold the same bytes, so a missing
    // file also counts as different.
    bool same(const QString& a, const QString& b) { return m_host.shell("cmp -s ~/" + a + " ~/" + b) == 0; }

    // Rereads info.conf with the rig's access, then zeroes the counter so the next count() covers
    // only the action under test.
    void load()
    {
        registry().ReloadServers(m_rig->access);
        m_counter->reset();
    }

    // Nothing of a create is left: no folder, no service script, no registry line.
    void verifyNothingOf(const QString& id, const QString& folder, const QStringList& before)
    {
        QCOMPARE(snapshot(m_host), before);
        QVERIFY(!hostExists(m_host, "Servers/" + folder));
        QVERIFY(!hostExists(m_host, "Servers/Services/" + id + ".sh"));
        // The ID sits between the Name and Folder columns, so ",id," matches only a registry line
        // with that ID.
        QVERIFY(!infoConf().contains("," + id + ","));
    }

private slots:
    void initTestCase()
    {
        QString error;
        // Any failure here stops the whole run and shows why.
        if (!TestHost::load(m_host, &error) || !m_session.open(m_host, &error))
            QFAIL(qPrintable(error));
    }

    void init()
    {
        // Each test starts from the tree that gives Pristine, whatever the previous test did to
        // it.
        QVERIFY(m_host.resetTree());
        m_counter = std::make_unique<CountingRunner>(*m_session.runner);
        // The rig takes the counter, not the session runner, so every command it sends is counted.
        m_rig = std::make_unique<ProvisionRig>(*m_counter);
        load();
    }

    void cleanup()
    {
        // The rig goes first because its members refer to the counter.
        m_rig.reset();
        m_counter.reset();
    }

    void cleanupTestCase()
    {
        m_session.close();
        // Leaves the host as the tests found it.
        m_host.resetTree();
    }

    void createMakesAServerThatStarts_data()
    {
        QTest::addColumn<QString>("software");
        QTest::addColumn<QString>("jar"); // the library file server.jar must equal
        // A jar in the library is copied itself as server.jar.
        QTest::newRow("jar") << "paper_1.20.4.jar"
                             << "Servers/Data/Software/paper_1.20.4.jar";
        // A software folder is copied whole, and its server.jar becomes the server's.
        QTest::newRow("folder") << "forge_1.20.1"
                                << "Servers/Data/Software/forge_1.20.1/server.jar";
    }
    void createMakesAServerThatStarts()
    {
        QFETCH(QString, software);
        QFETCH(QString, jar);
        const Result<> created = m_rig->provisioning.CreateServer("Epic Server", "epic", "Epic-Server", software);
        QVERIFY2(created, qPrintable(created.text()));
        // The template read, everything made in one command, the registry read and written.
        QCOMPARE(m_counter->count(), 4);

        QVERIFY(same("Servers/Epic-Server/eula.txt", "Servers/Data/Templates/eula.txt"));
        QVERIFY(same("Servers/Epic-Server/start.sh", "Servers/Data/Templates/start.sh"));
        QVERIFY(same("Servers/Epic-Server/server.jar", jar));
        if (software.startsWith("forge"))
            QVERIFY(hostExists(m_host, "Servers/Epic-Server/libraries/net/minecraftforge"));
        QByteArray mode;
        // stat -c %a prints the octal mode bits; 755 means the script can be run by anyone and
        // written only by its owner.
        m_host.shell("stat -c %a ~/Servers/Services/epic.sh", &mode);
        QCOMPARE(mode.trimmed(), QByteArray("755"));
        const QByteArray script = hostFile(m_host, "Servers/Services/epic.sh");
        QVERIFY(script.contains("SERVER_ID='epic'"));
        // Both the ID and the folder must appear in the script inside single quotes.
        QVERIFY(script.contains("/Servers/\"'Epic-Server'"));
        QVERIFY(infoConf().endsWith("\nEpic Server,epic,Epic-Server," + software + "\n"));
        // The new line is appended; the lines before it are untouched.
        QVERIFY(infoConf().startsWith(Pristine));
        // No temporary file of ours is left anywhere.
        QByteArray leftovers;
        m_host.shell("find ~/Servers -name '.*velmora-*'", &leftovers);
        QCOMPARE(leftovers, QByteArray());

        // Built on the session runner directly, so starting the server does not go through the
        // counter.
        ServiceScript scripts(*m_session.runner, m_rig->files);
        QVERIFY(scripts.StartServer("epic"));
        QByteArray console;
        // Polls the tmux pane until the server prints "Done (" or 15 seconds pass; the comma runs
        // the capture before each test of the text.
        QTRY_VERIFY_WITH_TIMEOUT((m_host.shell("tmux capture-pane -p -t =epic:", &console), console.contains("Done (")),
                                 15000);
        // The "=" makes tmux match the session name exactly, so only this server is stopped.
        m_host.shell("tmux kill-session -t =epic");
    }

    // Whatever stops a create before it is complete, nothing of it stays on the host.
    void refusedCreateLeavesNothing_data()
    {
        // Must exit with 0; "true" is used where nothing needs preparing.
        QTest::addColumn<QString>("prepare"); // run on the host first
        QTest::addColumn<QString>("software");
        QTest::addColumn<QString>("message");
        QTest::newRow("folder on the host") << "mkdir ~/Servers/Epic-Server && echo mine > ~/Servers/Epic-Server/keep"
                                            << "paper_1.20.4.jar"
                                            << "A folder named \"Epic-Server\" already exists";
        QTest::newRow("script on the host") << "echo orphan > ~/Servers/Services/epic.sh"
                                            << "paper_1.20.4.jar"
                                            << "A service script for the ID \"epic\"";
        QTest::newRow("template missing") << "rm ~/Servers/Data/Templates/start.sh"
                                          << "paper_1.20.4.jar"
                                          << "Templates/start.sh is missing";
        QTest::newRow("software missing") << "true"
                                          << "nope.jar"
                                          << "The server software \"nope.jar\" is not in the library";
        QTest::newRow("software neither") << "echo x > ~/Servers/Data/Software/notes.txt"
                                          << "notes.txt"
                                          << "neither a server jar (.jar) nor a folder";
        // These fail halfway through the one command, which removes what it had made.
        QTest::newRow("jar unreadable") << "chmod 000 ~/Servers/Data/Software/paper_1.20.4.jar"
                                        << "paper_1.20.4.jar"
                                        << "Permission denied";
        // One unreadable file inside the forge folder makes the copy fail partway through.
        QTest::newRow("library folder unreadable") << "chmod 000 ~/Servers/Data/Software/forge_1.20.1/run.sh"
                                                   << "forge_1.20.1"
                                                   << "Permission denied";
        // The folder can be made but the script cannot be written into Services.
        QTest::newRow("services unwritable") << "chmod 555 ~/Servers/Services"
                                             << "paper_1.20.4.jar"
                                             << "Permission denied";
    }
    void refusedCreateLeavesNothing()
    {
        QFETCH(QString, prepare);
        QFETCH(QString, software);
        QFETCH(QString, message);
        QCOMPARE(m_host.shell(prepare), 0);
        // Taken after the preparation, so whatever it made counts as the state to keep.
        const QStringList before = snapshot(m_host);
        const Result<> created = m_rig->provisioning.CreateServer("Epic Server", "epic", "Epic-Server", software);
        const QStringList after = snapshot(m_host);
        // Restored before any check, because a failed QCOMPARE returns at once and would skip it.
        m_host.shell("chmod 755 ~/Servers/Services");
        QCOMPARE(int(created.status()), int(TResultStatus::Failed));
        QCOMPARE(created.title(), QString("Could not create server"));
        QVERIFY2(created.text().contains(message), qPrintable(created.text()));
        QCOMPARE(after, before);
        QCOMPARE(infoConf(), Pristine);
    }

    // The registry refuses the new line (a server this user cannot see has the ID): the folder and
    // the script made for it go again.
    void createRefusedByTheRegistryIsUndone()
    {
        // Written straight to the file, so only the registry's own reading of info.conf sees it.
        m_host.shell("echo 'Hidden,epic,hidden,paper_1.20.4.jar' >> ~/Servers/Data/info.conf");
        TServerAccess hidden;
        hidden.ServerID = "epic";
        m_rig->access.Enabled = true;
        // Full rights, except that a server entry for "epic" with default settings replaces the
        // all-access default for that ID, so the reload at 336 hides the Hidden line.
        m_rig->access.FPerms = {TMainPerms::Administrator, TMainPerms::CreateServers};
        m_rig->access.FDefaultAccess = TAccess::AllAccess();
        m_rig->access.FServers = {hidden};
        load();
        const QStringList before = snapshot(m_host);
        // The expected file holds the Hidden line, so it is compared with this instead of
        // Pristine.
        const QString conf = infoConf();

        const Result<> created = m_rig->provisioning.CreateServer("Epic", "epic", "Epic-Server", "paper_1.20.4.jar");
        QCOMPARE(int(created.status()), int(TResultStatus::Failed));
        QVERIFY2(created.text().contains("The ID \"epic\" is already used by another server."),
                 qPrintable(created.text()));
        QCOMPARE(snapshot(m_host), before);
        QCOMPARE(infoConf(), conf);
    }

    void cloneCopiesTheServer_data()
    {
        QTest::addColumn<bool>("withFiles");
        QTest::newRow("Clone Server") << true;
        QTest::newRow("Clone Server Config") << false;
    }
    void cloneCopiesTheServer()
    {
        QFETCH(bool, withFiles);
        // A dot file in the source shows which names the copy skips.
        m_host.shell("echo secret > ~/Servers/lobby/.hidden");
        QVERIFY(m_rig->open("lobby"));
        // Clones the server chosen by open(); withFiles decides whether its world, icon and
        // plugins come along.
        const Result<> cloned = m_rig->provisioning.Clone(withFiles);
        QVERIFY2(cloned, qPrintable(cloned.text()));
        QCOMPARE(m_counter->count(), 4);
        // The copy's name gets " - Clone", and the ID and folder get the first free number:
        // "lobby" gives "lobby1".
        QVERIFY(infoConf().endsWith("\nLobby - Clone,lobby1,lobby1,paper_1.20.4.jar\n"));
        QVERIFY(hostFile(m_host, "Servers/Services/lobby1.sh").contains("SERVER_ID='lobby1'"));
        QVERIFY(same("Servers/lobby1/server.jar", "Servers/lobby/server.jar"));
        QVERIFY(same("Servers/lobby1/start.sh", "Servers/Data/Templates/start.sh"));
        // Names beginning with "." stay behind, as the shell's * leaves them.
        QVERIFY(!hostExists(m_host, "Servers/lobby1/.hidden"));
        QCOMPARE(hostExists(m_host, "Servers/lobby1/world/level.dat"), withFiles);
        QCOMPARE(hostExists(m_host, "Servers/lobby1/server-icon.png"), withFiles);
        QCOMPARE(hostExists(m_host, "Servers/lobby1/plugins/SpawnTools-1.2.jar"), withFiles);
        if (withFiles) {
            QVERIFY(same("Servers/lobby1/server.properties", "Servers/lobby/server.properties"));
            QVERIFY(same("Servers/lobby1/world/region/r.0.0.mca", "Servers/lobby/world/region/r.0.0.mca"));
        }
    }

    // The numbers of a second clone skip what the first one took.
    void cloneTwice()
    {
        QVERIFY(m_rig->open("lobby"));
        QVERIFY(m_rig->provisioning.Clone(false));
        // Rereads the registry so the second clone sees lobby1 as taken, then opens lobby again.
        load();
        QVERIFY(m_rig->open("lobby"));
        QVERIFY(m_rig->provisioning.Clone(false));
        QVERIFY(infoConf().endsWith("\nLobby - Clone,lobby1,lobby1,paper_1.20.4.jar\n"
                                    "Lobby - Clone,lobby2,lobby2,paper_1.20.4.jar\n"));
    }

    void deleteRemovesOneServer()
    {
        const QStringList before = snapshot(m_host);
        QVERIFY(m_rig->open("survival"));
        const Result<> deleted = m_rig->provisioning.Delete();
        QVERIFY2(deleted, qPrintable(deleted.text()));
        // The only box shown is the confirmation, answered Yes because the confirms queue is
        // empty.
        QCOMPARE(m_rig->ui.shown, QStringList{"Are you sure?|Delete the ENTIRE server?"});
        // Aside, the registry read and written, the removal.
        QCOMPARE(m_counter->count(), 4);
        // The entries a delete may change; every other entry of the tree must read the same.
        // info.conf is listed because its size changes.
        const QStringList gone{"./survival-world", "./Services/survival.sh", "./Data/info.conf"};
        QCOMPARE(without(snapshot(m_host), gone), without(before, gone));
        QCOMPARE(infoConf(), Comment + "Lobby,lobby,lobby,paper_1.20.4.jar\nCreative,creative,creative,forge_1.20.1\n");
    }

    void deletingEveryServerLeavesTheTree()
    {
        // The registry is reread after each delete so that the next open() finds its ID in the
        // current list.
        for (const char* id : {"creative", "lobby", "survival"}) {
            QVERIFY(m_rig->open(id));
            QVERIFY(m_rig->provisioning.Delete());
            load();
        }
        QCOMPARE(registry().Servers.size(), 0);
        QCOMPARE(infoConf(), Comment);
        QByteArray left;
        m_host.shell("cd ~/Servers && ls -A . Services", &left);
        // ls -A lists dot names too, so this shows that only Data and an empty Services remain.
        QCOMPARE(QString::fromUtf8(left), QString(".:\nData\nServices\n\nServices:\n"));
    }

    // Whatever the registry holds as a folder, a delete never removes anything but that one
    // server's own folder: values that are no plain folder or hold shell characters are refused,
    // links are refused, other odd names are names.
    void hostileFoldersRemoveNothing_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("prepare");
        // A failed delete must name this reason; with none, the delete must succeed and still
        // remove nothing.
        QTest::addColumn<QString>("reason"); // empty: a plain name that is not there, so nothing to remove
        const QString unsafe = "cannot be used safely";
        const QString link = "is not a folder of its own directly under ~/Servers";
        QTest::newRow("empty") << ""
                               << "" << unsafe;
        QTest::newRow("dot") << "."
                             << "" << unsafe;
        QTest::newRow("dot dot") << ".."
                                 << "" << unsafe;
        QTest::newRow("slash") << "/"
                               << "" << unsafe;
        QTest::newRow("up") << "lobby/../.."
                            << "" << unsafe;
        QTest::newRow("Data") << "Data"
                              << "" << unsafe;
        QTest::newRow("Services") << "Services"
                                  << "" << unsafe;
        // The folder is made first, so it is refused for its name and not because it is missing.
        QTest::newRow("Temp") << "Temp"
                              << "mkdir ~/Servers/Temp" << unsafe;
        // "~" and "*" are taken as plain names; no such folder exists, so the delete succeeds with
        // nothing to remove.
        QTest::newRow("tilde") << "~"
                               << ""
                               << "";
        QTest::newRow("star") << "*"
                              << ""
                              << "";
        QTest::newRow("home variable") << "$HOME"
                                       << "" << unsafe;
        QTest::newRow("command") << "$(touch pwned)"
                                 << "" << unsafe;
        QTest::newRow("backquote command") << "`touch pwned`"
                                           << "" << unsafe;
        // The links are made inside ~/Servers and point to the tree, to a real server and to home.
        QTest::newRow("link to the tree") << "tree"
                                          << "ln -s ~/Servers ~/Servers/tree" << link;
        QTest::newRow("link to a server") << "other"
                                          << "ln -s lobby ~/Servers/other" << link;
        QTest::newRow("link to home") << "home"
                                      << "ln -s ~ ~/Servers/home" << link;
    }
    void hostileFoldersRemoveNothing()
    {
        QFETCH(QString, folder);
        QFETCH(QString, prepare);
        QFETCH(QString, reason);
        if (!prepare.isEmpty())
            QCOMPARE(m_host.shell(prepare), 0);
        // A file outside ~/Servers, which the snapshot does not cover, shows whether the delete
        // reached beyond the tree.
        m_host.shell("echo mine > ~/keep");
        // The ghost is added only in memory, so info.conf must still read Pristine afterwards.
        registry().Servers.append(server("Ghost", "ghost", folder, "paper_1.20.4.jar"));
        const QStringList before = snapshot(m_host);

        // Deletes by index, without open() and without the confirmation.
        const Result<> deleted = m_rig->provisioning.DeleteServer(registry().Servers.size() - 1);
        if (reason.isEmpty()) {
            QVERIFY2(deleted, qPrintable(deleted.text()));
        } else {
            QCOMPARE(int(deleted.status()), int(TResultStatus::Failed));
            QVERIFY2(deleted.text().contains(reason), qPrintable(deleted.text()));
        }
        QCOMPARE(snapshot(m_host), before);
        QCOMPARE(infoConf(), Pristine);
        QCOMPARE(hostFile(m_host, "keep"), QByteArray("mine\n"));
        // This file would appear in home only if a command hidden in the folder name had run.
        QVERIFY(!hostExists(m_host, "pwned"));
        // ~/keep lies outside the tree, so it is removed here.
        m_host.shell("rm -f ~/keep");
    }

    // A server that someone else started since the last status poll is not deleted.
    void deleteOfAServerRunningOnTheHostIsRefused()
    {
        // Started on the host directly, after the registry was loaded, so its status in the
        // registry still says stopped.
        QCOMPARE(m_host.shell("~/Servers/Services/lobby.sh"), 0);
        const QStringList before = snapshot(m_host);
        QVERIFY(m_rig->open("lobby"));
        QVERIFY(!registry().Servers[registry().SelectedIndex].Running());
        const Result<> deleted = m_rig->provisioning.Delete();
        // Stopped before the checks, so a failing check does not leave the server running.
        m_host.shell("tmux kill-session -t =lobby");
        QCOMPARE(int(deleted.status()), int(TResultStatus::Failed));
        QVERIFY2(deleted.text().startsWith("The server \"Lobby\" is running; stop it first."),
                 qPrintable(deleted.text()));
        // The running server writes its logs, so they are left out of the comparison.
        QCOMPARE(without(snapshot(m_host), {"./lobby/logs"}), without(before, {"./lobby/logs"}));
        QCOMPARE(infoConf(), Pristine);
    }

    // Lines another copy of the program wrote since this one read the registry stay, whatever this
    // one creates, clones or deletes.
    void linesOfOthersAreKept()
    {
        // Appended after the registry was read, so the rig knows nothing of this line.
        m_host.shell("echo 'Other,other,other,vanilla_1.20.1.jar' >> ~/Servers/Data/info.conf");
        QVERIFY(m_rig->provisioning.CreateServer("Epic", "epic", "Epic", "paper_1.20.4.jar"));
        QVERIFY(m_rig->open("lobby"));
        QVERIFY(m_rig->provisioning.Clone(false));
        QVERIFY(m_rig->open("creative"));
        QVERIFY(m_rig->provisioning.Delete());
        // Creative is gone, Other stays in its place, and Epic and the clone follow it.
        QCOMPARE(infoConf(), Comment + "Lobby,lobby,lobby,paper_1.20.4.jar\n"
                                       "Survival World,survival,survival-world,paper_1.20.4.jar\n"
                                       "Other,other,other,vanilla_1.20.1.jar\n"
                                       "Epic,epic,Epic,paper_1.20.4.jar\n"
                                       "Lobby - Clone,lobby1,lobby1,paper_1.20.4.jar\n");
    }

    // The registry cannot be written: the folder and script that went aside come back.
    void deleteRefusedByTheRegistryIsUndone()
    {
        const QStringList before = snapshot(m_host);
        QVERIFY(m_rig->open("lobby"));
        // The server is opened first; only then is the registry made unreadable and unwritable, so
        // the delete fails once it reaches the registry.
        m_host.shell("chmod 000 ~/Servers/Data/info.conf");
        const Result<> deleted = m_rig->provisioning.Delete();
        // Restored before the checks so that infoConf() can read the file again.
        m_host.shell("chmod 644 ~/Servers/Data/info.conf");
        QCOMPARE(int(deleted.status()), int(TResultStatus::Failed));
        QVERIFY2(deleted.text().contains("Nothing was deleted."), qPrintable(deleted.text()));
        QCOMPARE(snapshot(m_host), before);
        QCOMPARE(infoConf(), Pristine);
    }
};

// Builds a main on QCoreApplication that runs every private slot as a test.
QTEST_GUILESS_MAIN(ProvisionHostTest)
#include "ProvisionHostTest.moc"
