/*
 * Drives the World tab of the server view against the test host, checking its fields, the
 * part-deletion box and the world download and upload buttons with the transfer window. Before
 * every test, init rebuilds the counting runner, transfer window, remote files, server controller
 * and world controller, each built on the ones before it, then selects the lobby server and opens
 * the World tab, recording how many commands that opening cost. Message boxes and file dialogs run
 * in test mode: answers and file names are queued before a click and their shown history is read
 * back afterwards. The host's shell inspects or changes the server tree directly, outside the code
 * under test.
 */
#include "core/access/Authenticator.h"
#include "core/access/LoginState.h"
#include "core/content/WorldManager.h"
#include "core/remotefs/RemoteFiles.h"
#include "CountingRunner.h"
#include "gui/content/WorldController.h"
#include "gui/content/WorldPage.h"
#include "gui/files/TransferWindow.h"
#include "gui/servers/ServerController.h"
#include "gui/servers/ServerView.h"
#include "gui/toolkit/FileDialogs.h"
#include "gui/toolkit/MessageBox.h"
#include "gui/toolkit/Theme.h"
#include "TestSession.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Event filter that adds one to the caller's integer for each Show event of the object it watches;
// returning false lets every event carry on to that object unchanged.
class ShowCounter : public QObject
{
public:
    explicit ShowCounter(int& count) : m_count(count) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            ++m_count;
        return false;
    }

private:
    // Refers to the caller's counter, so the filter must be removed or destroyed before that
    // integer goes out of scope.
    int& m_count;
};

} // namespace

// The "World" tab in the server view against the test host, as the main window wires it: lobby
// open (vanilla layout), the transfer window following large transfers.
class WorldTabTest : public QObject
{
    Q_OBJECT

private:
    TestHost m_host;
    TestSession m_session;
    // Rebuilt in init around the session's runner, so each test counts only the remote commands it
    // causes itself.
    std::unique_ptr<CountingRunner> m_runner;
    std::unique_ptr<TransferWindow> m_transfer;
    std::unique_ptr<RemoteFiles> m_files;
    std::unique_ptr<ServerController> m_servers;
    int m_prompts = 0;
    // The prompt callback counts each security login in m_prompts and approves it every time, so
    // deletePart can check that exactly one prompt happened.
    Authenticator m_admin{[this] { return ++m_prompts, true; }};
    std::unique_ptr<WorldController> m_controller;
    // Commands issued by opening the World tab in init, measured between two counter resets and
    // checked by opening().
    int m_openingCommands = 0;
    // Local folder that receives downloaded archives and the junk upload file.
    QTemporaryDir m_local;

    ServerView* view() { return m_servers->View(); }
    WorldPage* page() { return m_controller->Page(); }
    QString field(const QString& name) { return page()->Field(name)->text(); }

    void openTab(TServPageAccess tab) { view()->Tabs()->setCurrentWidget(view()->Page(tab)); }
    // Switching away and back makes the World page load again; setting the current widget to the
    // tab already shown would not count as a change.
    void reopenWorldTab()
    {
        openTab(TServPageAccess::Information);
        openTab(TServPageAccess::World);
    }

    // Relies on the exit status of test -e on the host, where 0 means the path exists; the
    // relative path goes into the command unquoted, so it must not contain spaces.
    bool exists(const QString& relative) { return m_host.shell("[ -e ~/Servers/" + relative + " ]") == 0; }

    // Builds a fingerprint of a folder: each entry's relative path, type and size, then an md5 for
    // each file, both byte-sorted under LC_ALL=C. Two fingerprints are equal only when names,
    // kinds, sizes and contents all match; hidden files are included.
    QByteArray tree(const QString& relative)
    {
        QByteArray out;
        m_host.shell("cd ~/Servers/" + relative +
                         " && find . -mindepth 1 -printf '%P %y %s\\n' | LC_ALL=C sort && find . -type f -exec md5sum "
                         "{} + | LC_ALL=C sort",
                     &out);
        return out;
    }

    // Callers must make sure at least one box was shown in this test, because last() on an empty
    // history is not allowed.
    const MessageBox::Shown& lastBox() { return MessageBox::history().last(); }

private slots:
    void initTestCase()
    {
        QString error;
        // Connects once for the whole run; if either step fails, the run stops with the host's
        // error text.
        if (!TestHost::load(m_host, &error) || !m_session.open(m_host, &error))
            QFAIL(qPrintable(error));
        MessageBox::setTestMode(true);
        FileDialogs::setTestMode(true);
        Theme::Apply(*qApp);
    }

    void init()
    {
        QVERIFY(m_host.resetTree());
        LoginState::Instance().Reset();
        MessageBox::clearHistory();
        FileDialogs::clearHistory();
        m_prompts = 0;
        // Forgets the earlier approval so the next protected action asks again and m_prompts
        // starts from zero.
        m_admin.Forget();
        m_runner = std::make_unique<CountingRunner>(*m_session.runner);
        m_servers.reset();
        m_transfer = std::make_unique<TransferWindow>();
        // Hands the transfer window to the remote files so large transfers can show it;
        // downloadAndUpload watches for that.
        m_files = std::make_unique<RemoteFiles>(*m_runner, m_transfer.get());
        m_servers = std::make_unique<ServerController>(*m_runner, *m_files, LoginState::Instance().Access());
        m_controller = std::make_unique<WorldController>(*m_runner, *m_files, *m_servers,
                                                         LoginState::Instance().Access(), m_admin);
        view()->resize(1000, 640);
        view()->show();
        m_servers->ReloadServers();
        m_servers->SelectServer(m_servers->Registry().SearchServerID("lobby"));
        // Drops the commands spent listing and selecting servers, so the count read at the next
        // step covers only opening the tab.
        m_runner->reset();
        openTab(TServPageAccess::World);
        m_openingCommands = m_runner->count();
        // Each test body then starts from zero commands.
        m_runner->reset();
    }

    void cleanup()
    {
        // Stops any server a test started with the lobby service script, such as running or the
        // screenshot branch of opening.
        m_host.shell("tmux kill-server");
        // Tears down in the reverse order of construction, because each object holds references to
        // the ones built before it.
        m_controller.reset();
        m_servers.reset();
        m_files.reset();
        m_transfer.reset();
        m_runner.reset();
        // Every answer queued with setNextAnswer must have been used by a box; a leftover one
        // means an expected dialog never appeared.
        QCOMPARE(MessageBox::pendingAnswers(), 0);
    }

    void cleanupTestCase()
    {
        QVERIFY(m_host.resetTree());
        m_session.close();
    }

    // Opening the tab: "World File", every field from one command.
    void opening()
    {
        // One command fills every field of the page.
        QCOMPARE(m_openingCommands, 1);
        QCOMPARE(page()->Tabs()->currentIndex(), 0);
        QCOMPARE(page()->Tabs()->tabText(0), QString("World File"));
        QCOMPARE(page()->Tabs()->tabText(1), QString("World Data Packs"));
        const TWorldInfo& info = m_controller->World().Info();
        QCOMPARE(field("WorldName"), QString("world"));
        QCOMPARE(field("WorldPath"), QString("~/Servers/lobby/world/"));
        QCOMPARE(field("WorldSeed"), QString("unknown (change from Config Editor)"));
        QCOMPARE(field("WorldSize"), RemoteFiles::FormatByteSize(info.WorldSize, 2));
        QCOMPARE(field("OverworldSize"), RemoteFiles::FormatByteSize(info.OverworldSize, 2));
        QByteArray nether;
        // The Nether size is measured independently on the host with du -sb and formatted with two
        // decimals, the same way as the page's value.
        m_host.shell("du -sb ~/Servers/lobby/world/DIM-1 | cut -f1", &nether);
        QCOMPARE(field("NetherSize"), RemoteFiles::FormatByteSize(nether.trimmed().toLongLong(), 2));
        QVERIFY(info.WorldSize > 0);
        // The deletion box lists 8 parts and starts on the overworld.
        QCOMPARE(page()->DeletionBox()->count(), 8);
        QCOMPARE(page()->DeletionBox()->currentText(), QString("Overworld"));
        QVERIFY(page()->DeleteButton()->isEnabled());
        QCOMPARE(page()->DataPacks()->count(), 1);
        QCOMPARE(page()->DataPacks()->item(0)->text(), QString("velmora-tools.zip"));

        const QString shots = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
        if (!shots.isEmpty()) {
            QTest::qWait(200);
            view()->grab().save(shots + "/world-file.png");
            page()->Tabs()->setCurrentIndex(1);
            QTest::qWait(200);
            view()->grab().save(shots + "/world-datapacks.png");
            // Starts the lobby and polls its status so the last screenshot shows the page of a
            // running server.
            QCOMPARE(m_host.shell("~/Servers/Services/lobby.sh"), 0);
            m_servers->StatusPoll();
            reopenWorldTab();
            QTest::qWait(200);
            view()->grab().save(shots + "/world-file-running.png");
        }
    }

    // While the server runs only "Delete!" is off.
    void running()
    {
        QCOMPARE(m_host.shell("~/Servers/Services/lobby.sh"), 0);
        // Reopens the tab so the page picks up the running state set by the service script.
        reopenWorldTab();
        QVERIFY(!page()->DeleteButton()->isEnabled());
        QVERIFY(page()->DownloadButton()->isEnabled());
        QVERIFY(page()->UploadButton()->isEnabled());
    }

    // The right, the security login, the question; the sizes shown afterwards come with the deletion.
    void deletePart()
    {
        // Index 2 is the Nether, as the box still shows after the deletion below.
        page()->DeletionBox()->setCurrentIndex(2);
        // The first attempt is refused at the question: the login prompt has already run, no
        // command reaches the host and DIM-1 stays.
        MessageBox::setNextAnswer(mrNo);
        page()->DeleteButton()->click();
        QCOMPARE(m_prompts, 1);
        QCOMPARE(lastBox().title, QString("Are you sure?"));
        QCOMPARE(lastBox().text, QString("Delete the Nether?"));
        QCOMPARE(lastBox().kind, TDialogKind::Warning);
        QCOMPARE(m_runner->count(), 0);
        QVERIFY(exists("lobby/world/DIM-1"));

        MessageBox::setNextAnswer(mrYes);
        page()->DeleteButton()->click();
        // A single command both deletes the folder and brings back the new sizes, so the Nether
        // reads 0 B without another load.
        QCOMPARE(m_runner->count(), 1);
        QVERIFY(!exists("lobby/world/DIM-1"));
        QCOMPARE(field("NetherSize"), QString("0 B"));
        QCOMPARE(page()->DeletionBox()->currentText(), QString("Nether"));
    }

    // Out and back in through the buttons; the transfer window follows both ways.
    void downloadAndUpload()
    {
        // Adds a dotfile and 3,000,000 random bytes, which barely compress, so the archive must be
        // larger than 3,000,000 bytes and the transfer is big enough to bring up the transfer
        // window.
        QCOMPARE(m_host.shell("cd ~/Servers/lobby/world && printf x > .hidden && "
                              "head -c 3000000 /dev/urandom > region/r.2.2.mca"),
                 0);
        const QByteArray before = tree("lobby/world");
        // Transfers on the loopback are quick: the window's own events tell that it came up.
        int shown = 0;
        int progress = 0;
        ShowCounter counter(shown);
        m_transfer->installEventFilter(&counter);
        // Keeps the highest progress value seen, and saves one screenshot once progress reaches 40
        // when a screenshot folder is set.
        connect(m_transfer->findChild<QProgressBar*>("Progress"), &QProgressBar::valueChanged, [&](int value) {
            progress = qMax(progress, value);
            const QString shots = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
            if (!shots.isEmpty() && value >= 40 && !QFile::exists(shots + "/world-transfer.png"))
                m_transfer->grab().save(shots + "/world-transfer.png");
        });
        FileDialogs::setNextFileName(m_local.filePath("lobby-world"));
        page()->DownloadButton()->click();
        QVERIFY(MessageBox::history().isEmpty());
        // The chosen name had no extension; the download adds .zip.
        const QString archive = m_local.filePath("lobby-world.zip");
        QVERIFY(QFileInfo(archive).size() > 3000000);
        QVERIFY(shown > 0);

        // Removes the region folder so the upload has to bring it back for the fingerprints to
        // match.
        QCOMPARE(m_host.shell("rm -r ~/Servers/lobby/world/region"), 0);
        shown = 0;
        progress = 0;
        FileDialogs::setNextFileName(archive);
        // Two answers are used in order: first the validation question, then the question about
        // replacing the current world.
        MessageBox::setNextAnswer(mrYes); // validate
        MessageBox::setNextAnswer(mrYes); // replace the current world
        page()->UploadButton()->click();
        QCOMPARE(FileDialogs::history(), QList<QString>({"Download World", "Upload World"}));
        QCOMPARE(MessageBox::history().size(), 2);
        QVERIFY(shown > 0);
        QVERIFY(progress > 0);
        QVERIFY(!m_transfer->isVisible());
        // The world after the upload is identical to the one before the download, hidden file and
        // random region included.
        QCOMPARE(tree("lobby/world"), before);
        QCOMPARE(field("WorldSize"), RemoteFiles::FormatByteSize(m_controller->World().Info().WorldSize, 2));
        QVERIFY(m_controller->World().Info().WorldSize > 3000000);
    }

    // A failed upload says why; the world is as it was.
    void uploadFailure()
    {
        // The fingerprint taken before the failed upload; it must be the same afterwards.
        const QByteArray before = tree("lobby/world");
        const QString junk = m_local.filePath("junk.zip");
        QFile file(junk);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("no zip");
        file.close();
        FileDialogs::setNextFileName(junk);
        // Skips validation so the junk file really reaches the host, and the third answer
        // acknowledges the error box.
        MessageBox::setNextAnswer(mrNo);  // no validation
        MessageBox::setNextAnswer(mrYes); // replace the current world
        MessageBox::setNextAnswer(mrOk);
        page()->UploadButton()->click();
        QCOMPARE(lastBox().title, QString("World upload failed."));
        QVERIFY2(lastBox().text.startsWith("The world failed to upload, is the zip file valid?\n\n"),
                 qPrintable(lastBox().text));
        QCOMPARE(tree("lobby/world"), before);

        // The reader's check refuses it before anything is sent.
        m_runner->reset();
        FileDialogs::setNextFileName(junk);
        // Yes to validation makes the local zip check reject the file, so no command is counted.
        MessageBox::setNextAnswer(mrYes);
        MessageBox::setNextAnswer(mrOk);
        page()->UploadButton()->click();
        QCOMPARE(lastBox().title, QString("Validation Failed!"));
        QCOMPARE(m_runner->count(), 0);
    }
};

// Creates the application and runs initTestCase, then init, each test and cleanup in turn, then
// cleanupTestCase.
QTEST_MAIN(WorldTabTest)
#include "WorldTabTest.moc"
