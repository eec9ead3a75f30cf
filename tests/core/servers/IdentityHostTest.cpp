/*
 * Runs the identity changes of the open server against a real test host. Each test fills the rig's
 * scripted UI answers and calls one change on m_rig->identity. It then checks the host files, the
 * registry file info.conf and the in-memory registry, and counts the commands sent through
 * CountingRunner. init resets the host tree, builds a fresh counter and rig around the session's
 * runner, reloads the servers and opens lobby, and only then zeroes the count, so each test counts
 * only its own commands. Refused changes must leave the host snapshot as it was, and failures that
 * come after the host was changed must be put back.
 */
#include "core/servers/ServiceScript.h"
#include "CountingRunner.h"
#include "ProvisionFixture.h"
#include "TestSession.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace provision_fixture;

namespace {

// The registry file's header line; Pristine is the whole file as the reset tree holds it, and it
// is the expected content after any refused or undone change.
const QString Comment = "# Velmora server registry: Name,ID,Folder,Software\n";
const QString Pristine = Comment + "Lobby,lobby,lobby,paper_1.20.4.jar\n"
                                   "Survival World,survival,survival-world,paper_1.20.4.jar\n"
                                   "Creative,creative,creative,forge_1.20.1\n";

} // namespace

// The "Personalise" changes on the test host: the name, the ID (a new service script, the old one
// gone), the folder (moved, its script remade), each undone when the registry cannot be written,
// and the icon upload.
class IdentityHostTest : public QObject
{
    Q_OBJECT

private:
    TestHost m_host;
    TestSession m_session;
    // Wraps the session's runner so each test can assert how many commands a change sent; the rig
    // refers to the counter, so both are rebuilt together in init.
    std::unique_ptr<CountingRunner> m_counter;
    std::unique_ptr<ProvisionRig> m_rig;
    QTemporaryDir m_local;

    ServerRegistry& registry() { return m_rig->registry; }
    // Reads the registry file straight from the host rather than through the rig, so the checks
    // see what was really written.
    QString infoConf() { return QString::fromUtf8(hostFile(m_host, "Servers/Data/info.conf")); }

    // Shows that a remade script works by starting the server with it, then kills its tmux session
    // so later tests find no server running.
    bool starts(const QString& id)
    {
        ServiceScript scripts(*m_session.runner, m_rig->files);
        const bool started = scripts.StartServer(id);
        m_host.shell("tmux kill-session -t =" + id);
        return started;
    }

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
        m_rig = std::make_unique<ProvisionRig>(*m_counter);
        // The order matters: servers are loaded before lobby is opened, and reset() comes last so
        // the setup's commands are not counted.
        registry().ReloadServers(m_rig->access);
        QVERIFY(m_rig->open("lobby"));
        m_counter->reset();
    }

    void cleanup()
    {
        // The rig goes before the counter it refers to.
        m_rig.reset();
        m_counter.reset();
        // Removes the folder that the "folder is a link" row moves to ~/lobby, which lies outside
        // ~/Servers.
        m_host.shell("rm -rf ~/lobby");
    }

    void cleanupTestCase()
    {
        m_session.close();
        m_host.resetTree();
    }

    void changeName()
    {
        // The first text answers the name prompt and becomes the first field of the lobby row; the
        // change takes two commands, against four for an ID change that also handles scripts.
        m_rig->ui.texts = QStringList{"Main Lobby"};
        const Result<> changed = m_rig->identity.ChangeName();
        QVERIFY2(changed, qPrintable(changed.text()));
        QCOMPARE(m_counter->count(), 2);
        QCOMPARE(infoConf(), QString(Pristine).replace("Lobby,lobby", "Main Lobby,lobby"));
        QCOMPARE(registry().Servers[0].Name, QString("Main Lobby"));
    }

    void changeID()
    {
        const QStringList before = snapshot(m_host);
        // The typed "New Lobby" becomes the ID "new-lobby", lower-cased with the space turned into
        // a hyphen, as the script name and info.conf show.
        m_rig->ui.texts = QStringList{"New Lobby"};
        const Result<> changed = m_rig->identity.ChangeID();
        QVERIFY2(changed, qPrintable(changed.text()));
        // The template and old script read, the new script written and the old removed, the
        // registry read and written.
        QCOMPARE(m_counter->count(), 4);
        QCOMPARE(infoConf(), QString(Pristine).replace("Lobby,lobby,", "Lobby,new-lobby,"));
        QCOMPARE(registry().Servers[0].UXID, QString("new-lobby"));
        QVERIFY(!hostExists(m_host, "Servers/Services/lobby.sh"));
        const QByteArray script = hostFile(m_host, "Servers/Services/new-lobby.sh");
        QVERIFY(script.contains("SERVER_ID='new-lobby'"));
        // The remade script still names the folder 'lobby', quoted in the same way.
        QVERIFY(script.contains("\"'lobby'"));
        // Apart from the two scripts and the registry file, nothing on the host may differ from
        // before.
        const QStringList gone{"./Services/lobby.sh", "./Services/new-lobby.sh", "./Data/info.conf"};
        QCOMPARE(without(snapshot(m_host), gone), without(before, gone));
        QVERIFY(starts("new-lobby"));
    }

    void changeFolder()
    {
        // For a folder the same text gives "New-Lobby": the case is kept and the space becomes a
        // hyphen.
        m_rig->ui.texts = QStringList{"New Lobby"};
        const Result<> changed = m_rig->identity.ChangeFolder();
        QVERIFY2(changed, qPrintable(changed.text()));
        QCOMPARE(m_counter->count(), 4);
        QCOMPARE(infoConf(), QString(Pristine).replace("Lobby,lobby,lobby,", "Lobby,lobby,New-Lobby,"));
        QCOMPARE(registry().Servers[0].Folder, QString("New-Lobby"));
        QVERIFY(!hostExists(m_host, "Servers/lobby"));
        QVERIFY(hostExists(m_host, "Servers/New-Lobby/world/level.dat"));
        // The ID stays, so the script keeps its name but now points at the new folder.
        QVERIFY(hostFile(m_host, "Servers/Services/lobby.sh").contains("\"'New-Lobby'"));
        QVERIFY(starts("lobby"));
    }

    // What the host refuses leaves the folder, the scripts and the registry as they were.
    void refusedChangesLeaveEverything_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("prepare");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("folder target exists")
            << "folder"
            << "mkdir ~/Servers/New-Lobby"
            << "New Lobby"
            << "A folder named \"New-Lobby\" already exists in ~/Servers on the host.";
        // A link in the target's place counts as taken, even though it points to another server's
        // folder.
        QTest::newRow("folder target is a link")
            << "folder"
            << "ln -s survival-world ~/Servers/New-Lobby"
            << "New Lobby"
            << "A folder named \"New-Lobby\" already exists in ~/Servers on the host.";
        QTest::newRow("folder missing") << "folder"
                                        << "rm -r ~/Servers/lobby"
                                        << "New Lobby"
                                        << "The folder ~/Servers/lobby does not exist on the host.";
        QTest::newRow("folder is a link") << "folder"
                                          << "mv ~/Servers/lobby ~/lobby && ln -s ~/lobby ~/Servers/lobby"
                                          << "New Lobby"
                                          << "is not a folder of its own";
        QTest::newRow("id script exists") << "id"
                                          << "echo orphan > ~/Servers/Services/new-lobby.sh"
                                          << "new-lobby"
                                          << "A service script for the ID \"new-lobby\" already exists";
        // Here prepare starts the server itself, and the change must refuse while it runs.
        QTest::newRow("id running on the host") << "id"
                                                << "~/Servers/Services/lobby.sh"
                                                << "new-lobby"
                                                << "The server \"Lobby\" is running; stop it first.";
        QTest::newRow("template missing") << "id"
                                          << "rm ~/Servers/Data/Templates/template.sh"
                                          << "new-lobby"
                                          << "template.sh is missing on the host";
    }
    void refusedChangesLeaveEverything()
    {
        QFETCH(QString, change);
        QFETCH(QString, prepare);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QCOMPARE(m_host.shell(prepare), 0);
        const QStringList before = snapshot(m_host);
        m_rig->ui.texts = QStringList{typed};
        const Result<> changed = change == "id" ? m_rig->identity.ChangeID() : m_rig->identity.ChangeFolder();
        // Kills the server that the "id running" row started, before any failed assertion can end
        // the test.
        m_host.shell("tmux kill-server");
        QCOMPARE(int(changed.status()), int(TResultStatus::Failed));
        QVERIFY2(changed.text().contains(message), qPrintable(changed.text()));
        // The server started in one row writes logs, so ./lobby/logs is left out of the
        // comparison.
        QCOMPARE(without(snapshot(m_host), {"./lobby/logs"}), without(before, {"./lobby/logs"}));
        QCOMPARE(infoConf(), Pristine);
        QCOMPARE(registry().Servers[0].UXID, QString("lobby"));
        QCOMPARE(registry().Servers[0].Folder, QString("lobby"));
    }

    // The registry cannot be written after the host was changed: the host is put back.
    void changesTheRegistryRefusesAreUndone_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("id") << "id";
        QTest::newRow("folder") << "folder";
    }
    void changesTheRegistryRefusesAreUndone()
    {
        QFETCH(QString, change);
        // The script's mode is set before both the snapshot and the byte copy, and after the undo
        // both must match.
        m_host.shell("chmod 750 ~/Servers/Services/lobby.sh");
        const QStringList before = snapshot(m_host);
        const QByteArray script = hostFile(m_host, "Servers/Services/lobby.sh");
        // With the registry file unreadable, the change fails only after the host was changed,
        // which tests the undo; the mode is restored right after the call so the checks can read
        // the file.
        m_host.shell("chmod 000 ~/Servers/Data/info.conf");
        m_rig->ui.texts = QStringList{"New Lobby"};
        const Result<> changed = change == "id" ? m_rig->identity.ChangeID() : m_rig->identity.ChangeFolder();
        m_host.shell("chmod 644 ~/Servers/Data/info.conf");
        QCOMPARE(int(changed.status()), int(TResultStatus::Failed));
        QVERIFY2(changed.text().contains("could not be read"), qPrintable(changed.text()));
        // A failed put-back would add that text, so its absence shows the undo went through.
        QVERIFY2(!changed.text().contains("could not be put back"), qPrintable(changed.text()));
        QCOMPARE(snapshot(m_host), before);
        QCOMPARE(hostFile(m_host, "Servers/Services/lobby.sh"), script);
        QCOMPARE(infoConf(), Pristine);
        QCOMPARE(registry().Servers[0].UXID, QString("lobby"));
        QCOMPARE(registry().Servers[0].Folder, QString("lobby"));
    }

    void newPicture()
    {
        // 64x64 is the size the upload accepts; refusedPictureIsNotSent uses 128x128 to be
        // refused.
        QImage image(64, 64, QImage::Format_ARGB32);
        image.fill(Qt::red);
        const QString path = m_local.filePath("red.png");
        QVERIFY(image.save(path, "PNG"));
        QFile file(path);
        // Opened here to compare its bytes later with the icon the host holds.
        QVERIFY(file.open(QIODevice::ReadOnly));
        m_rig->ui.file = path;
        const Result<> loaded = m_rig->identity.LoadNewPicture();
        QVERIFY2(loaded, qPrintable(loaded.text()));
        // A single command sends the upload, and the confirmation is shown with that title.
        QCOMPARE(m_counter->count(), 1);
        QCOMPARE(hostFile(m_host, "Servers/lobby/server-icon.png"), file.readAll());
        QCOMPARE(m_rig->ui.shown, QStringList{"Load new picture"});
    }

    void refusedPictureIsNotSent()
    {
        QImage image(128, 128, QImage::Format_ARGB32);
        image.fill(Qt::red);
        const QString path = m_local.filePath("big.png");
        QVERIFY(image.save(path, "PNG"));
        const QByteArray icon = hostFile(m_host, "Servers/lobby/server-icon.png");
        m_rig->ui.file = path;
        const Result<> loaded = m_rig->identity.LoadNewPicture();
        // The refusal comes before anything is sent: no commands are counted and the old icon
        // stays.
        QCOMPARE(loaded.title(), QString("Image error"));
        QCOMPARE(loaded.text(), QString("The server icon must be a 64x64 png file."));
        QCOMPARE(m_counter->count(), 0);
        QCOMPARE(hostFile(m_host, "Servers/lobby/server-icon.png"), icon);
    }
};

QTEST_GUILESS_MAIN(IdentityHostTest)
#include "IdentityHostTest.moc"
