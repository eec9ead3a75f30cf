/*
 * Drives the rig's server software library against a real test host and checks every outcome
 * through shell commands on the host's files. Each test starts from a reset tree with the lobby
 * server opened. A CountingRunner sits over the session's runner, so a test can assert how many
 * remote commands one operation sent. init zeroes that count after its own setup commands, so only
 * the operation under test is counted. The download tests are answered by a local HttpResponder.
 */
#include "../remotefs/HttpResponder.h"
#include "CountingRunner.h"
#include "ProvisionFixture.h"
#include "TestSession.h"

#include <QtTest>

#include <memory>

using namespace provision_fixture;

// The server software library on the test host: the listing, installing a jar or a folder into a
// server (the old jar kept when the copy fails), and downloading a new jar into the library.
class SoftwareHostTest : public QObject
{
    Q_OBJECT

private:
    TestHost m_host;
    TestSession m_session;
    // Rebuilt in init for every test. The rig is constructed over the counter, so cleanup releases
    // the rig before the counter.
    std::unique_ptr<CountingRunner> m_counter;
    std::unique_ptr<ProvisionRig> m_rig;

    ServerRegistry& registry() { return m_rig->registry; }
    // Read whole before and after an install, so a failed install can be checked byte for byte
    // against the old registry file.
    QString infoConf() { return QString::fromUtf8(hostFile(m_host, "Servers/Data/info.conf")); }
    // cmp -s exits 0 only when both files are identical. The paths are joined unquoted, so they
    // must not contain spaces.
    bool same(const QString& a, const QString& b) { return m_host.shell("cmp -s ~/" + a + " ~/" + b) == 0; }
    // A trailing slash marks folders, which tells a folder from a file of the same name. The order
    // is whatever Items returns.
    QStringList listed()
    {
        QStringList names;
        for (const TSoftwareItem& item : m_rig->software.Items())
            names << item.Name + (item.Folder ? "/" : "");
        return names;
    }
    // Our temporary files and folders anywhere in the tree.
    QByteArray leftovers()
    {
        QByteArray out;
        // find prints one path per match, so empty output means no dot-prefixed temporary file or
        // folder is left anywhere under ~/Servers.
        m_host.shell("find ~/Servers -name '.*velmora-*'", &out);
        return out;
    }

private slots:
    void initTestCase()
    {
        QString error;
        // If load fails, open is never tried, and error holds the message of whichever step
        // failed.
        if (!TestHost::load(m_host, &error) || !m_session.open(m_host, &error))
            QFAIL(qPrintable(error));
    }

    void init()
    {
        QVERIFY(m_host.resetTree());
        m_counter = std::make_unique<CountingRunner>(*m_session.runner);
        m_rig = std::make_unique<ProvisionRig>(*m_counter);
        // The servers are loaded before the lobby is opened, because the rig opens the lobby from
        // the registry's list.
        registry().ReloadServers(m_rig->access);
        QVERIFY(m_rig->open("lobby"));
        // Setup commands would otherwise be counted toward the counts each test asserts.
        m_counter->reset();
    }

    void cleanup()
    {
        m_rig.reset();
        m_counter.reset();
    }

    void cleanupTestCase()
    {
        m_session.close();
        // Runs after the session is closed, so the next test case finds the host tree in its
        // original state.
        m_host.resetTree();
    }

    void listing_data()
    {
        // A shell command run before the test; "true" leaves the fixture library unchanged.
        QTest::addColumn<QString>("prepare");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<bool>("ok");
        QTest::newRow("library") << "true" << QStringList{"forge_1.20.1/", "paper_1.20.4.jar", "vanilla_1.20.1.jar"}
                                 << true;
        // The hidden .partial file is not listed, and a symlink to a folder counts as a folder.
        // The expected order sorts names without regard to case, with folders and files mixed:
        // link/ comes between forge_1.20.1/ and Paper.JAR.
        QTest::newRow("hidden and odd names")
            << "cd ~/Servers/Data/Software && touch .partial 'Paper.JAR' 'with space.jar' && ln -s forge_1.20.1 link"
            << QStringList{"forge_1.20.1/",      "link/",         "Paper.JAR", "paper_1.20.4.jar",
                           "vanilla_1.20.1.jar", "with space.jar"}
            << true;
        // An empty library still loads successfully. Only a missing folder makes the load fail,
        // with LoadError set.
        QTest::newRow("empty library") << "rm -r ~/Servers/Data/Software/*" << QStringList() << true;
        QTest::newRow("no library") << "rm -r ~/Servers/Data/Software" << QStringList() << false;
    }
    void listing()
    {
        QFETCH(QString, prepare);
        QFETCH(QStringList, items);
        QFETCH(bool, ok);
        QCOMPARE(m_host.shell(prepare), 0);
        const Result<> loaded = m_rig->software.LoadSoftwareList();
        // A load is exactly one remote command, whether it succeeds or fails.
        QCOMPARE(m_counter->count(), 1);
        QCOMPARE(bool(loaded), ok);
        QCOMPARE(listed(), items);
        QCOMPARE(m_rig->software.LoadError().isEmpty(), ok);
        if (!ok)
            QVERIFY2(loaded.text().startsWith("The server software library ~/Servers/Data/Software could not be read"),
                     qPrintable(loaded.text()));
    }

    void install_data()
    {
        QTest::addColumn<QString>("prepare");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("jar"); // what server.jar must equal afterwards; empty: gone
        QTest::newRow("jar") << "true"
                             << "vanilla_1.20.1.jar"
                             << "Servers/Data/Software/vanilla_1.20.1.jar";
        // An upper-case extension is a jar too.
        QTest::newRow("upper-case jar")
            << "cp ~/Servers/Data/Software/vanilla_1.20.1.jar ~/Servers/Data/Software/Paper.JAR"
            << "Paper.JAR"
            << "Servers/Data/Software/Paper.JAR";
        // For a folder item, server.jar is the folder's own server.jar.
        QTest::newRow("folder with its jar") << "true"
                                             << "forge_1.20.1"
                                             << "Servers/Data/Software/forge_1.20.1/server.jar";
        // The folder is copied, but the old server.jar must not survive, because the folder brings
        // no jar of its own.
        QTest::newRow("folder without a jar")
            << "mkdir ~/Servers/Data/Software/configs && echo a=1 > ~/Servers/Data/Software/configs/extra.cfg"
            << "configs"
            << "";
    }
    void install()
    {
        QFETCH(QString, prepare);
        QFETCH(QString, item);
        QFETCH(QString, jar);
        QCOMPARE(m_host.shell(prepare), 0);
        const Result<> installed = m_rig->software.InstallSoftware(item);
        QVERIFY2(installed, qPrintable(installed.text()));
        // The copy, then the registry read and written.
        QCOMPARE(m_counter->count(), 3);
        if (jar.isEmpty())
            QVERIFY(!hostExists(m_host, "Servers/lobby/server.jar"));
        else
            QVERIFY(same("Servers/lobby/server.jar", jar));
        // The folder's contents land at the root of the server folder, nested library folders
        // included.
        if (item == "forge_1.20.1") {
            QVERIFY(same("Servers/lobby/run.sh", "Servers/Data/Software/forge_1.20.1/run.sh"));
            QVERIFY(hostExists(m_host, "Servers/lobby/libraries/net/minecraftforge/forge/1.20.1-47.2.0"));
        }
        if (item == "configs")
            QVERIFY(hostExists(m_host, "Servers/lobby/extra.cfg"));
        QCOMPARE(leftovers(), QByteArray());
        // The newlines on both sides make the check match a whole line in info.conf, not a prefix
        // of a longer line.
        QVERIFY(infoConf().contains("\nLobby,lobby,lobby," + item + "\n"));
        QCOMPARE(registry().Servers[0].Software, item);
        QCOMPARE(registry().Servers[0].Version, ServerRegistry::SoftwareDisplayName(item));
    }

    // A copy that fails leaves the server as it was: the old jar, no half-copied files, the same
    // registry line.
    void failedInstallKeepsTheOldJar_data()
    {
        QTest::addColumn<QString>("prepare");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("message");
        // The first three rows fail during the copy. The last three are rejected before anything
        // is copied.
        QTest::newRow("unreadable jar") << "chmod 000 ~/Servers/Data/Software/vanilla_1.20.1.jar"
                                        << "vanilla_1.20.1.jar"
                                        << "Permission denied";
        QTest::newRow("unreadable folder file") << "chmod 000 ~/Servers/Data/Software/forge_1.20.1/user_jvm_args.txt"
                                                << "forge_1.20.1"
                                                << "Permission denied";
        QTest::newRow("server folder read-only") << "chmod 555 ~/Servers/lobby"
                                                 << "vanilla_1.20.1.jar"
                                                 << "Permission denied";
        QTest::newRow("missing item") << "true"
                                      << "gone.jar"
                                      << "The server software \"gone.jar\" is not in the library";
        QTest::newRow("empty folder item") << "mkdir ~/Servers/Data/Software/empty"
                                           << "empty"
                                           << "The software folder \"empty\" is empty.";
        QTest::newRow("neither jar nor folder") << "echo x > ~/Servers/Data/Software/readme.txt"
                                                << "readme.txt"
                                                << "neither a server jar (.jar) nor a folder";
    }
    void failedInstallKeepsTheOldJar()
    {
        QFETCH(QString, prepare);
        QFETCH(QString, item);
        QFETCH(QString, message);
        QCOMPARE(m_host.shell(prepare), 0);
        // Compares the whole tree afterwards, which catches half-copied files as well as removed
        // ones.
        const QStringList before = snapshot(m_host);
        const QString conf = infoConf();
        const Result<> installed = m_rig->software.InstallSoftware(item);
        const QStringList after = snapshot(m_host);
        // Restores write permission before any check, so a failing comparison can't leave the
        // server folder read-only.
        m_host.shell("chmod 755 ~/Servers/lobby");
        // Both statuses are compared as ints.
        QCOMPARE(int(installed.status()), int(TResultStatus::Failed));
        QCOMPARE(installed.title(), QString("Error"));
        QVERIFY2(installed.text().startsWith("Could not install server software\n\n"), qPrintable(installed.text()));
        QVERIFY2(installed.text().contains(message), qPrintable(installed.text()));
        QCOMPARE(after, before);
        // In the fixture, the lobby's jar is a copy of paper_1.20.4.jar.
        QVERIFY(same("Servers/lobby/server.jar", "Servers/Data/Software/paper_1.20.4.jar"));
        QCOMPARE(infoConf(), conf);
        QCOMPARE(registry().Servers[0].Software, QString("paper_1.20.4.jar"));
    }

    // Started by someone else since the last status poll: the warning, and nothing changes.
    void installIntoAServerRunningOnTheHost()
    {
        // The lobby is started behind the registry's back. Its state is still stopped, because no
        // poll has run since.
        QCOMPARE(m_host.shell("~/Servers/Services/lobby.sh"), 0);
        const Result<> installed = m_rig->software.InstallSoftware("vanilla_1.20.1.jar");
        // Killed before the checks run, so a failure can't leave the session running. The leading
        // = asks tmux for an exact name match.
        m_host.shell("tmux kill-session -t =lobby");
        QCOMPARE(int(installed.status()), int(TResultStatus::Failed));
        QCOMPARE(installed.title(), QString("Change Server Software"));
        QCOMPARE(installed.text(), QString("Can't change server software while  server is running"));
        QVERIFY(same("Servers/lobby/server.jar", "Servers/Data/Software/paper_1.20.4.jar"));
    }

    void manualDownload()
    {
        HttpResponder web;
        // The body is eight bytes, the last one \x01, so the check at the end compares binary
        // content, not just text.
        web.answer("/builds/paper-1.21.jar", {200, QByteArray("NEW JAR\x01", 8), {}});
        // Answers for the two prompts in order: the URL, then the file name to save as.
        m_rig->ui.texts = QStringList{web.url("/builds/paper-1.21.jar"), "paper-1.21.jar"};
        const Result<> downloaded = m_rig->software.ManualDownload();
        QVERIFY2(downloaded, qPrintable(downloaded.text()));
        // The download asks for security confirmation exactly once.
        QCOMPARE(m_rig->securityPrompts, 1);
        // The download, then the list read again.
        QCOMPARE(m_counter->count(), 2);
        QCOMPARE(hostFile(m_host, "Servers/Data/Software/paper-1.21.jar"), QByteArray("NEW JAR\x01", 8));
        QVERIFY(listed().contains("paper-1.21.jar"));
    }

    void failedDownloadLeavesNoFile()
    {
        HttpResponder web;
        // No answer is registered for this path, so the download fails.
        m_rig->ui.texts = QStringList{web.url("/missing.jar"), "missing.jar"};
        const Result<> downloaded = m_rig->software.ManualDownload();
        QCOMPARE(int(downloaded.status()), int(TResultStatus::Failed));
        QCOMPARE(downloaded.title(), QString("Download Failed"));
        QVERIFY2(downloaded.text().startsWith("The file could not be downloaded.\n\n"), qPrintable(downloaded.text()));
        QVERIFY(!hostExists(m_host, "Servers/Data/Software/missing.jar"));
        // The list is read again all the same.
        QCOMPARE(m_counter->count(), 2);
        // The library is listed unchanged, so the failed download added nothing.
        QCOMPARE(listed(), (QStringList{"forge_1.20.1/", "paper_1.20.4.jar", "vanilla_1.20.1.jar"}));
        QCOMPARE(leftovers(), QByteArray());
    }
};

QTEST_GUILESS_MAIN(SoftwareHostTest)
#include "SoftwareHostTest.moc"
