/*
 * Checks WorldManager against a live test host: how world sizes are reported for the lobby's
 * layout and for survival's split one, how deletion is guarded, and how whole worlds are
 * downloaded and uploaded, including every way an upload can stop. Each test starts from a reset
 * server tree and a freshly built chain: the session runner feeds a GatedRunner, then a
 * CountingRunner that counts host commands, then RemoteFiles reporting to RecordingProgress, then
 * ServerRegistry and finally WorldManager. FakeContentUi answers dialogs from queued file names
 * and confirmations, and m_prompts counts the Authenticator's prompts. Results are checked on the
 * host with du, find and md5sum, never through the code under test.
 */
#include "core/access/Authenticator.h"
#include "core/access/TAccess.h"
#include "core/content/WorldArchive.h"
#include "core/content/WorldManager.h"
#include "core/remotefs/ITransferProgress.h"
#include "core/remotefs/RemoteFiles.h"
#include "core/servers/ServerRegistry.h"
#include "CountingRunner.h"
#include "FakeContentUi.h"
#include "GatedRunner.h"
#include "TestSession.h"

#include <quazip.h>
#include <quazipfile.h>

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Remembers what the transfer window was asked to show.
class RecordingProgress : public ITransferProgress
{
public:
    // Holds the title of every ShowTransfer call in order, so a test can see how many transfer
    // windows opened and for which transfer.
    QStringList titles;
    // Holds the latest byte counts passed in; downloadAndUpload compares lastDone with the archive
    // size to see that the upload reached its end.
    qint64 lastDone = 0;
    qint64 lastTotal = 0;
    bool visible = false;

    // Appends the title rather than replacing it, so a download followed by an upload leaves both
    // titles; the second argument is ignored.
    void ShowTransfer(const QString& title, const QString&, qint64 totalBytes) override
    {
        titles << title;
        lastTotal = totalBytes;
        visible = true;
    }
    void UpdateTransfer(qint64 doneBytes, qint64 totalBytes) override
    {
        lastDone = doneBytes;
        lastTotal = totalBytes;
    }
    // Only visible is kept in step, so TransferVisible reports whatever the last Show or Hide
    // left.
    void HideTransfer() override { visible = false; }
    bool TransferVisible() const override { return visible; }
};

// Writes a zip at path with one entry per name, in the given order. A name ending in '/' becomes
// an empty folder entry; any other name gets the text "new " plus its name, so level.dat holds
// "new level.dat", which oldWorldNotRemovable reads back. Returns false as soon as the archive or
// an entry cannot be opened; otherwise returns true only when QuaZip reports error 0 after
// closing.
bool makeZip(const QString& path, const QStringList& names)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const QString& name : names) {
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(name)))
            return false;
        if (!name.endsWith('/'))
            file.write("new " + name.toUtf8());
        file.close();
    }
    zip.close();
    return zip.getZipError() == 0;
}

// Builds an enabled access record that may view the server and all its pages, with actions as its
// settings rights; admin adds the Administrator permission. The guard tests use it to drop a
// single right, or the administrator permission, while keeping everything else.
TAccess accessWith(TServAccessSet actions, bool admin = true)
{
    TAccess access;
    access.Enabled = true;
    if (admin)
        access.FPerms.Include(TMainPerms::Administrator);
    access.FDefaultAccess.ViewServer = true;
    access.FDefaultAccess.PagesAccess = TServPageAccessSet::FirstN(TServerAccess::PageCount);
    access.FDefaultAccess.SettingsAccess = actions;
    return access;
}

} // namespace

// The world page's work against the test host: lobby has the vanilla layout, survival (folder
// survival-world) the split one.
class WorldHostTest : public QObject
{
    Q_OBJECT

private:
    TestHost m_host;
    TestSession m_session;
    // Shared with the GatedRunner built in init. killedTransfer sets holdAt, reads held while an
    // upload runs and then sets released.
    GatedRunner::Hold m_gate;
    std::unique_ptr<GatedRunner> m_gated;
    std::unique_ptr<CountingRunner> m_runner;
    RecordingProgress m_progress;
    std::unique_ptr<RemoteFiles> m_files;
    std::unique_ptr<ServerRegistry> m_registry;
    TAccess m_access;
    FakeContentUi m_ui;
    // Counts how many times the Authenticator asked for the security login; m_promptAnswer is the
    // answer it gets back.
    int m_prompts = 0;
    bool m_promptAnswer = true;
    std::unique_ptr<Authenticator> m_admin;
    std::unique_ptr<WorldManager> m_world;
    // Local folder for the zips that the tests make or download.
    QTemporaryDir m_local;

    // Selects a server by ID and loads its world info, then resets the counter so that count()
    // afterwards covers only the commands of the step under test. Fails unless SearchServerID
    // finds the ID.
    void open(const QString& id)
    {
        m_registry->SelectedIndex = m_registry->SearchServerID(id);
        QVERIFY(m_registry->SelectedIndex >= 0);
        QVERIFY(m_world->LoadWorldInfo().ok());
        m_runner->reset();
    }

    // Gives the byte size of a folder under ~/Servers as du -sb reports it, the figure
    // WorldManager's sizes are compared against. A missing folder gives empty output, which is
    // read as 0.
    qint64 du(const QString& relative)
    {
        QByteArray out;
        if (m_host.shell("du -sb ~/Servers/" + relative + " | cut -f1", &out) != 0)
            return 0;
        return out.trimmed().toLongLong();
    }

    bool exists(const QString& relative) { return m_host.shell("[ -e ~/Servers/" + relative + " ]") == 0; }

    // Every entry below the folder with its type, size and content, hidden ones included.
    QByteArray tree(const QString& relative)
    {
        // Sorting under the C locale makes the order byte-wise and stable, so two snapshots
        // compare equal only if names, types, sizes and file checksums all match.
        QByteArray out;
        m_host.shell("cd ~/Servers/" + relative +
                         " && find . -mindepth 1 -printf '%P %y %s\\n' | LC_ALL=C sort && find . -type f -exec md5sum "
                         "{} + | LC_ALL=C sort",
                     &out);
        return out;
    }

    // What an upload leaves beside the world (nothing, once it is over).
    QString leftovers(const QString& folder)
    {
        // grep keeps only entries whose names contain velmora; || true keeps the command from
        // failing when there are none, and an empty string is returned.
        QByteArray out;
        m_host.shell("ls -A ~/Servers/" + folder + " | grep -e velmora || true", &out);
        return QString::fromUtf8(out).trimmed();
    }

    QString localZip(const QString& name, const QStringList& entries)
    {
        // Any zip of the same name left by an earlier row is removed first. An empty path is
        // returned when the archive could not be written.
        const QString path = m_local.filePath(name);
        QFile::remove(path);
        return makeZip(path, entries) ? path : QString();
    }

private slots:
    // Host and session are opened once for the whole class; if either fails, every test fails with
    // the message.
    void initTestCase()
    {
        QString error;
        if (!TestHost::load(m_host, &error) || !m_session.open(m_host, &error))
            QFAIL(qPrintable(error));
    }

    void init()
    {
        // Every test starts from the same server tree.
        QVERIFY(m_host.resetTree());
        // Sets holdAt back to -1 with neither flag set, the state in which every test except
        // killedTransfer runs.
        m_gate.holdAt = -1;
        m_gate.held = false;
        m_gate.released = false;
        // Each object is built over the one before it, so the order matters: session runner, gate,
        // counter, RemoteFiles, registry, then WorldManager.
        m_gated = std::make_unique<GatedRunner>(*m_session.runner, m_gate);
        m_runner = std::make_unique<CountingRunner>(*m_gated);
        // Assigned in place rather than recreated, because RemoteFiles is given its address.
        m_progress = RecordingProgress();
        m_files = std::make_unique<RemoteFiles>(*m_runner, &m_progress);
        m_registry = std::make_unique<ServerRegistry>(*m_runner, *m_files);
        m_access = TAccess();
        m_registry->ReloadServers(m_access);
        m_ui = FakeContentUi();
        m_prompts = 0;
        m_promptAnswer = true;
        // The prompt counts each call and answers with m_promptAnswer; the comma expression
        // returns the answer after counting.
        m_admin = std::make_unique<Authenticator>([this] { return ++m_prompts, m_promptAnswer; });
        m_world = std::make_unique<WorldManager>(*m_runner, *m_files, *m_registry, m_access, *m_admin, m_ui);
        // Every test starts with the lobby selected and its world info loaded.
        open("lobby");
    }

    void cleanup()
    {
        // kill-server ends every tmux session on the host; chmod gives write permission back after
        // oldWorldNotRemovable made a folder read-only.
        m_host.shell("tmux kill-server; chmod -R u+w ~/Servers 2>/dev/null");
        // WorldManager goes before the registry it was built over.
        m_world.reset();
        m_registry.reset();
    }

    // lobby keeps the nether and the end inside world/ as DIM-1 and DIM1; survival, whose folder
    // is survival-world, keeps them in world_nether and world_the_end beside world/.
    void info_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("split");
        QTest::newRow("vanilla") << "lobby"
                                 << "lobby" << false;
        QTest::newRow("split") << "survival"
                               << "survival-world" << true;
    }

    // Every size in one command, as du counts them.
    void info()
    {
        QFETCH(QString, id);
        QFETCH(QString, folder);
        QFETCH(bool, split);
        // open already loaded the info once and reset the counter; the second load, counted alone,
        // must get every size in a single host command.
        open(id);
        QVERIFY(m_world->LoadWorldInfo().ok());
        QCOMPARE(m_runner->count(), 1);
        const TWorldInfo& info = m_world->Info();
        QCOMPARE(info.ServerID, id);
        QCOMPARE(info.Path, "~/Servers/" + folder + "/world/");
        QCOMPARE(info.Split, split);
        QVERIFY(info.WorldExists);
        QVERIFY(!info.Running);
        QCOMPARE(info.DataPacks, QStringList({"velmora-tools.zip"}));
        const qint64 world = du(folder + "/world");
        // Makes sure the fixture world is large enough that the size comparisons are not all
        // between zeros.
        QVERIFY(world > 40000);
        // In the split layout each dimension is its own folder, so each size is that folder's du.
        if (split) {
            QCOMPARE(info.OverworldSize, world);
            QCOMPARE(info.NetherSize, du(folder + "/world_nether"));
            QCOMPARE(info.EndSize, du(folder + "/world_the_end"));
        } else {
            QCOMPARE(info.NetherSize, du(folder + "/world/DIM-1"));
            QCOMPARE(info.EndSize, du(folder + "/world/DIM1"));
            QCOMPARE(info.OverworldSize, world - info.NetherSize - info.EndSize);
        }
        // In both layouts the total is the sum of the three parts.
        QCOMPARE(info.WorldSize, info.OverworldSize + info.NetherSize + info.EndSize);

        // No world: 0 B everywhere, no error.
        QCOMPARE(m_host.shell("rm -r ~/Servers/" + folder + "/world*"), 0);
        // The rm above used world*, which removes world, world_nether and world_the_end in one go.
        QVERIFY(m_world->LoadWorldInfo().ok());
        QVERIFY(!m_world->Info().WorldExists);
        QCOMPARE(m_world->Info().WorldSize, qint64(0));
        QVERIFY(m_world->Info().DataPacks.isEmpty());
    }

    void deleteEverything_data() { info_data(); }

    // "Everything" removes world/, world_nether/ and world_the_end/ of either layout, and nothing else.
    void deleteEverything()
    {
        QFETCH(QString, id);
        QFETCH(QString, folder);
        open(id);
        // One confirmation is queued: the Yes to the delete question.
        m_ui.confirms = {true};
        // Index 0 is the Everything choice named in the question.
        QVERIFY(m_world->DeleteWorld(0).ok());
        // The whole deletion takes one security login, one question and one host command.
        QCOMPARE(m_prompts, 1);
        QCOMPARE(m_ui.asked, QStringList({"Are you sure?|Delete the Everything?|5"}));
        QCOMPARE(m_runner->count(), 1);
        QVERIFY(!exists(folder + "/world"));
        QVERIFY(!exists(folder + "/world_nether"));
        QVERIFY(!exists(folder + "/world_the_end"));
        // The server's own files next to the world are kept.
        QVERIFY(exists(folder + "/server.properties"));
        QCOMPARE(m_world->Info().WorldSize, qint64(0));
        QVERIFY(!m_world->Info().WorldExists);
    }

    // Part 1 removes the overworld's data, entities, poi and region folders but leaves level.dat
    // and the nether under DIM-1; part 2 then removes DIM-1 as a whole.
    void deletePart()
    {
        m_ui.confirms = {true};
        QVERIFY(m_world->DeleteWorld(1).ok());
        for (const char* gone : {"data", "entities", "poi", "region"})
            QVERIFY2(!exists(QString("lobby/world/") + gone), gone);
        QVERIFY(exists("lobby/world/level.dat"));
        QVERIFY(exists("lobby/world/DIM-1/region"));
        // Within the 60 seconds of the last security login no second one is asked.
        m_ui.confirms = {true};
        QVERIFY(m_world->DeleteWorld(2).ok());
        QCOMPARE(m_prompts, 1);
        QVERIFY(!exists("lobby/world/DIM-1"));
    }

    // Each row gives the guard to trip, the expected status, a piece of the result text (an empty
    // piece matches any text) and how many host commands may run.
    void deleteGuards_data()
    {
        QTest::addColumn<QString>("guard");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("commands");
        QTest::newRow("no right") << "right" << int(TResultStatus::Refused)
                                  << "You are not allowed to delete world data." << 0;
        QTest::newRow("no administrator tasks")
            << "admin" << int(TResultStatus::Refused) << "You are not authorized to access administrator tasks." << 0;
        QTest::newRow("security login cancelled") << "login" << int(TResultStatus::Cancelled) << "" << 0;
        QTest::newRow("question answered No") << "question" << int(TResultStatus::Cancelled) << "" << 0;
        // Only a running server costs a command, the one that finds it running; the other guards
        // stop before the host is touched.
        QTest::newRow("server running") << "running" << int(TResultStatus::Failed) << "running" << 1;
    }

    // Every way a deletion stops leaves the world whole.
    void deleteGuards()
    {
        QFETCH(QString, guard);
        QFETCH(int, status);
        QFETCH(QString, text);
        QFETCH(int, commands);
        // The snapshot is taken before anything changes and compared at the end.
        const QByteArray before = tree("lobby/world");
        // The delete question is answered Yes, except in the row that tests a No.
        m_ui.confirms = {guard != "question"};
        // right drops only WorldDelete; admin keeps WorldDelete but removes the Administrator
        // permission; login makes the Authenticator answer No; running starts lobby through its
        // service script before the deletion.
        if (guard == "right") {
            TServAccessSet rights = TServAccessSet::FirstN(TServerAccess::ActionCount);
            rights.Exclude(TServAccess::WorldDelete);
            m_access = accessWith(rights);
        } else if (guard == "admin")
            m_access = accessWith({TServAccess::WorldDelete}, false);
        else if (guard == "login")
            m_promptAnswer = false;
        else if (guard == "running")
            QCOMPARE(m_host.shell("~/Servers/Services/lobby.sh"), 0);
        const Result<> result = m_world->DeleteWorld(0);
        QCOMPARE(int(result.status()), status);
        QVERIFY2(result.text().contains(text), qPrintable(result.text()));
        QCOMPARE(m_runner->count(), commands);
        QCOMPARE(tree("lobby/world"), before);
        // Missing rights are found before the security login is asked for.
        if (guard == "right" || guard == "admin")
            QCOMPARE(m_prompts, 0);
    }

    // Out and back in: the same tree, hidden files included; the transfer window follows both.
    void downloadAndUpload()
    {
        // Adds a hidden file, a folder whose name has spaces and parentheses and which holds only
        // a hidden file, and a 3,000,000-byte random region file that hardly compresses, so the
        // round trip covers awkward names and real data.
        QCOMPARE(m_host.shell("cd ~/Servers/lobby/world && printf hidden > .hidden && mkdir 'my (old) maps' && "
                              "printf x > 'my (old) maps/.keep' && head -c 3000000 /dev/urandom > region/r.1.1.mca"),
                 0);
        const QByteArray before = tree("lobby/world");
        // The save dialog returns a name without an extension; the archive is expected as
        // backup.zip.
        m_ui.fileNames = {m_local.filePath("backup")};
        QVERIFY(m_world->DownloadWorld().ok());
        QCOMPARE(m_ui.asked, QStringList({"save|Download World|Zip Files (*.zip)|world.zip"}));
        const QString archive = m_local.filePath("backup.zip");
        QVERIFY(QFile::exists(archive));
        QVERIFY(WorldArchive::Validate(archive).ok());
        QCOMPARE(m_progress.titles, QStringList({"Downloading large file"}));
        // The whole download takes four host commands.
        QCOMPARE(m_runner->count(), 4);

        // The world is damaged before the upload, so getting the first snapshot back shows that
        // the upload replaced it.
        QCOMPARE(m_host.shell("rm -r ~/Servers/lobby/world/region ~/Servers/lobby/world/.hidden && "
                              "printf changed > ~/Servers/lobby/world/level.dat"),
                 0);
        // Reloaded so that WorldManager knows a world exists and asks to replace it; the counter
        // is then reset to count only the upload.
        QVERIFY(m_world->LoadWorldInfo().ok());
        m_runner->reset();
        m_ui = FakeContentUi();
        m_ui.fileNames = {archive};
        m_ui.confirms = {true, true}; // validate; replace the current world
        const Result<> uploaded = m_world->UploadWorld();
        QVERIFY2(uploaded.ok(), qPrintable(uploaded.text()));
        QCOMPARE(m_ui.asked,
                 QStringList({"open|Upload World|Zip Files (*.zip)|world.zip",
                              "Validate world file?|Would you like to validate the world zipped file?|3",
                              "The current world needs to be deleted|You will need to delete the current world to "
                              "upload a new one. Delete now?|3"}));
        // The upload, replacement included, takes two host commands.
        QCOMPARE(m_runner->count(), 2);
        QCOMPARE(tree("lobby/world"), before);
        QCOMPARE(m_progress.titles, QStringList({"Downloading large file", "Uploading large file"}));
        // The last progress update covers the whole archive.
        QCOMPARE(m_progress.lastDone, QFileInfo(archive).size());
        // No trace of the upload remains beside the world.
        QCOMPARE(leftovers("lobby"), QString());
        // WorldSize matches the new world on the host.
        QCOMPARE(m_world->Info().WorldSize, du("lobby/world"));
    }

    // Each row gives the way the upload stops, the status and a piece of the text; empty text
    // matches any text.
    void uploadFailures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("dialog cancelled") << "cancel" << int(TResultStatus::Cancelled) << "";
        QTest::newRow("nested archive") << "nested" << int(TResultStatus::Failed) << "must be at the root";
        QTest::newRow("empty archive") << "empty" << int(TResultStatus::Failed) << "is empty";
        QTest::newRow("not a zip, checked") << "junk" << int(TResultStatus::Failed) << "could not be read";
        // With validation declined the bad file reaches the host, so this failure comes from
        // there; it is the only row in which commands run.
        QTest::newRow("not a zip, not checked") << "junk-unchecked" << int(TResultStatus::Failed)
                                                << "The world failed to upload, is the zip file valid?\n\n";
        QTest::newRow("replacing declined") << "decline" << int(TResultStatus::Cancelled) << "";
        QTest::newRow("no right to delete the world")
            << "no-delete" << int(TResultStatus::Refused) << "You are not allowed to delete world data.";
        QTest::newRow("no right to upload")
            << "no-upload" << int(TResultStatus::Refused) << "You are not allowed to upload a new world.";
    }

    // However an upload ends early, the old world stays as it was and nothing is left beside it.
    void uploadFailures()
    {
        QFETCH(QString, kind);
        QFETCH(int, status);
        QFETCH(QString, text);
        // before is taken before any archive is made; every row must leave it unchanged.
        const QByteArray before = tree("lobby/world");
        // A world zip with its files at the root.
        const QString good = localZip("good.zip", {"level.dat", "region/r.0.0.mca"});
        const QString junk = m_local.filePath("junk.zip");
        QFile file(junk);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Writes 40000 bytes of 'j', which is not a zip at all.
        file.write(QByteArray(40000, 'j'));
        file.close();
        // Confirmations are used in order: first the validate question, then the replace question.
        if (kind == "cancel") {
            // With no file chosen, the open dialog counts as cancelled.
            m_ui.fileNames = {};
        } else if (kind == "nested") {
            m_ui.fileNames = {localZip("nested.zip", {"world/level.dat", "world/region/r.0.0.mca"})};
            m_ui.confirms = {true};
        } else if (kind == "empty") {
            // Holds only a folder entry and desktop.ini, which validation reports as empty.
            m_ui.fileNames = {localZip("empty.zip", {"world/", "desktop.ini"})};
            m_ui.confirms = {true};
        } else if (kind == "junk") {
            m_ui.fileNames = {junk};
            m_ui.confirms = {true};
        } else if (kind == "junk-unchecked") {
            m_ui.fileNames = {junk};
            // Validation declined, replacement accepted.
            m_ui.confirms = {false, true};
        } else if (kind == "decline") {
            m_ui.fileNames = {good};
            // Validation accepted, replacement declined.
            m_ui.confirms = {true, false};
        } else if (kind == "no-delete") {
            // May upload but not delete, and replacing the current world needs deletion.
            m_access = accessWith({TServAccess::UploadWorld});
            m_ui.fileNames = {good};
            m_ui.confirms = {true, true};
        } else {
            // May delete but not upload.
            m_access = accessWith({TServAccess::WorldDelete});
            m_ui.fileNames = {good};
        }
        const Result<> result = m_world->UploadWorld();
        QCOMPARE(int(result.status()), status);
        QVERIFY2(result.text().contains(text), qPrintable(result.text()));
        // Without the upload right nothing is asked, not even the file dialog.
        if (kind == "no-upload")
            QVERIFY(m_ui.asked.isEmpty());
        // Every row except the unchecked junk stops before the host is touched.
        if (kind != "junk-unchecked")
            QCOMPARE(m_runner->count(), 0);
        QCOMPARE(tree("lobby/world"), before);
        QCOMPARE(leftovers("lobby"), QString());
    }

    // A transfer killed half-way: the receiving process on the host ends, the old world stays.
    void killedTransfer()
    {
        const QByteArray before = tree("lobby/world");
        const QString archive = m_local.filePath("big.zip");
        {
            // One 2 MiB entry from a fixed seed, written with method 0 and level 0, so it is
            // stored uncompressed and the archive is just over 2 MiB on every run.
            QuaZip zip(archive);
            QVERIFY(zip.open(QuaZip::mdCreate));
            QuaZipFile file(&zip);
            QVERIFY(file.open(QIODevice::WriteOnly, QuaZipNewInfo("region/r.0.0.mca"), nullptr, 0, 0, 0));
            QByteArray noise(2 * 1024 * 1024, '\0');
            // fillRange fills whole 32-bit words, hence size / 4.
            QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
            file.write(noise);
            file.close();
            zip.close();
        }
        const qint64 size = QFileInfo(archive).size();
        // The gate stops the upload halfway through the archive.
        m_gate.holdAt = size / 2;
        m_ui.fileNames = {archive};
        // Validation skipped, replacement accepted.
        m_ui.confirms = {false, true};
        // Polls every 10 ms while UploadWorld runs.
        QTimer kill;
        kill.setInterval(10);
        // Stays -1 unless pkill was run; 0 means a process matched.
        int killed = -1;
        QElapsedTimer tried;
        connect(&kill, &QTimer::timeout, [&] {
            // Does nothing until the gate holds, and nothing once the gate has been released.
            if (!m_gate.held || m_gate.released)
                return;
            // The bytes sent so far may still sit in the channel before the host's receiver has
            // started: try until it is there.
            if (!tried.isValid())
                tried.start();
            // Kills the host process whose whole command line is head -c with the archive size,
            // the receiver of the upload; pkill exits 0 only when it matched one.
            killed = m_host.shell(QString("pkill -KILL -u \"$(id -u)\" -f '^head -c %1$'").arg(size));
            // Tries again on the next tick, for up to 20 seconds.
            if (killed != 0 && tried.elapsed() < 20000)
                return;
            // Pauses before releasing the gate, so the kill has taken effect when the remaining
            // bytes are let through.
            QThread::msleep(300);
            m_gate.released = true;
        });
        kill.start();
        const Result<> result = m_world->UploadWorld();
        kill.stop();
        // The receiver was found and killed, so the failure below comes from the broken transfer.
        QCOMPARE(killed, 0);
        QCOMPARE(int(result.status()), int(TResultStatus::Failed));
        QCOMPARE(result.title(), QString("World upload failed."));
        QCOMPARE(tree("lobby/world"), before);
        QCOMPARE(leftovers("lobby"), QString());
    }

    // No world yet: none to replace, no question. A world made meanwhile by someone else is kept.
    void uploadWithoutWorld()
    {
        // The world is removed on the host, and the reload tells WorldManager so.
        QCOMPARE(m_host.shell("rm -r ~/Servers/lobby/world"), 0);
        QVERIFY(m_world->LoadWorldInfo().ok());
        const QString good = localZip("good.zip", {"level.dat", "region/r.0.0.mca"});
        m_ui.fileNames = {good};
        // Only the validate question is answered: with no world there is nothing to replace.
        m_ui.confirms = {true};
        QVERIFY(m_world->UploadWorld().ok());
        // Two entries: the open dialog and the validate question, with no replace question.
        QCOMPARE(m_ui.asked.size(), 2);
        QVERIFY(exists("lobby/world/region/r.0.0.mca"));
        QVERIFY(m_world->Info().WorldExists);

        // WorldManager is told there is no world, then a world appears on the host before the
        // upload.
        QCOMPARE(m_host.shell("rm -r ~/Servers/lobby/world"), 0);
        QVERIFY(m_world->LoadWorldInfo().ok());
        QCOMPARE(m_host.shell("mkdir ~/Servers/lobby/world && printf theirs > ~/Servers/lobby/world/level.dat"), 0);
        m_ui.fileNames = {good};
        // Validation declined, so the upload goes straight to the host.
        m_ui.confirms = {false};
        const Result<> kept = m_world->UploadWorld();
        QVERIFY(!kept.ok());
        QVERIFY2(kept.text().contains("meanwhile"), qPrintable(kept.text()));
        // Two lines: the other world's level.dat in the listing and its checksum, so that world is
        // left as it was.
        QCOMPARE(tree("lobby/world").count('\n'), 2);
        QCOMPARE(leftovers("lobby"), QString());
    }

    // The new world is in place even when the old one cannot be removed completely; the user is told.
    void oldWorldNotRemovable()
    {
        // A read-only region folder keeps its files from being removed.
        QCOMPARE(m_host.shell("chmod a-w ~/Servers/lobby/world/region"), 0);
        m_ui.fileNames = {localZip("good.zip", {"level.dat", "region/r.0.0.mca"})};
        m_ui.confirms = {true, true};
        const Result<> result = m_world->UploadWorld();
        QVERIFY(!result.ok());
        QVERIFY2(result.text().startsWith("The new world is in place, but the old world could not be removed"),
                 qPrintable(result.text()));
        QByteArray level;
        m_host.shell("cat ~/Servers/lobby/world/level.dat", &level);
        // makeZip wrote "new level.dat" into level.dat, so this shows the new world is in place.
        QCOMPARE(level, QByteArray("new level.dat"));
    }
};

QTEST_GUILESS_MAIN(WorldHostTest)
#include "WorldHostTest.moc"
