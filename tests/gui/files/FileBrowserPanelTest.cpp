/*
 * Exercises the Files tab of ModsPage as a user works it, through FileBrowserPanel and
 * FileBrowserController against the test host with a single registered server in survival-world.
 * Before every test, init resets the host tree, adds an escape symlink from the server folder to
 * ~/outside, then builds the counting runner, remote files, registry, page and controller. It also
 * places the controller's panel in the page's Files tab and connects choosing that tab to
 * OpenFileBrowser. Authentication is a callback that returns m_authentication and counts its
 * calls, so tests choose the outcome. Tests click buttons, press keys, emit double clicks and
 * queue answers for message boxes, input boxes and file dialogs. They then check the histories,
 * list rows, browser path, command count and the host's files.
 */
#include "gui/files/FileBrowserPanel.h"
#include "core/access/TAccess.h"
#include "core/remotefs/RemoteFiles.h"
#include "core/servers/ServerRegistry.h"
#include "CountingRunner.h"
#include "gui/content/ModsPage.h"
#include "gui/files/FileBrowserController.h"
#include "gui/files/TextEditorWindow.h"
#include "gui/toolkit/FileDialogs.h"
#include "gui/toolkit/InputBox.h"
#include "gui/toolkit/MessageBox.h"
#include "gui/toolkit/Theme.h"
#include "HttpResponder.h"
#include "TestSession.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

// The "Files" tab as the user works it against the test host: the authorisation panel, the
// buttons, keys and double clicks, every box and dialog of the actions, the editor windows it
// opens, and Browse confined to an add-on folder.
class FileBrowserPanelTest : public QObject
{
    Q_OBJECT

private:
    TestHost m_host;
    TestSession m_session;
    std::unique_ptr<CountingRunner> m_counter;
    std::unique_ptr<RemoteFiles> m_files;
    std::unique_ptr<ServerRegistry> m_registry;
    std::unique_ptr<ModsPage> m_page;
    std::unique_ptr<FileBrowserController> m_controller;
    // Result the authenticate callback hands back; Done unless authorisationPanel chooses another
    // outcome for its data row.
    Result<> m_authentication = Result<>::Done();
    // Number of times the panel asked for authentication, used to show that browsing an add-on
    // folder needs no login.
    int m_authentications = 0;

    FileBrowserPanel* panel() { return m_controller->Panel(); }
    QListWidget* list() { return panel()->List(); }

    // Linear search by exact item text; -1 means no such row, which tests use to check that an
    // entry is absent.
    int row(const QString& name)
    {
        for (int i = 0; i < list()->count(); ++i) {
            if (list()->item(i)->text() == name)
                return i;
        }
        return -1;
    }

    void select(const QString& name)
    {
        const int index = row(name);
        // QVERIFY2 in a helper marks the test failed but returns only from this helper, so the
        // caller goes on with the current row unchanged.
        QVERIFY2(index >= 0, qPrintable(name));
        list()->setCurrentRow(index);
    }

    void doubleClick(const QString& name)
    {
        const int index = row(name);
        QVERIFY2(index >= 0, qPrintable(name));
        // Emits the list's signal directly instead of simulating a mouse, so no item position is
        // needed.
        emit list()->itemDoubleClicked(list()->item(index));
    }

    QByteArray read(const QString& relative) const
    {
        QByteArray out;
        // The path goes unquoted into cat, so callers escape spaces themselves, as uploadSeveral
        // does.
        m_host.shell("cat " + relative, &out);
        return out;
    }

    // Unlocked and in the survival server's folder.
    void openServerRoot()
    {
        // Showing the tab starts it locked; clicking the authorisation text runs the callback,
        // which returns Done here and unlocks the browser.
        m_page->ShowFilesTab();
        QTest::mouseClick(panel()->findChild<QLabel*>("AuthorisationText"), Qt::LeftButton);
        QVERIFY(panel()->BrowserShown());
        doubleClick("Server Root");
        QCOMPARE(m_controller->Browser().BrowserPath, QString("~/Servers/survival-world/"));
        // Drops the commands spent unlocking and navigating, so each test counts only its own
        // actions.
        m_counter->reset();
    }

    QList<TextEditorWindow*> editors() const { return m_controller->Editors(); }

    void closeEditors()
    {
        for (TextEditorWindow* editor : m_controller->Editors()) {
            // Clearing the modified flag lets the window close without the unsaved-changes
            // question, which would otherwise need a queued answer.
            editor->TextArea()->document()->setModified(false);
            editor->close();
        }
        // Runs pending deferred deletions now, so the closed editor windows are gone before the
        // controller and page are destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private slots:
    void initTestCase()
    {
        QString error;
        if (!TestHost::load(m_host, &error) || !m_session.open(m_host, &error))
            QFAIL(qPrintable(error));
        MessageBox::setTestMode(true);
        InputBox::setTestMode(true);
        FileDialogs::setTestMode(true);
    }

    void init()
    {
        QVERIFY(m_host.resetTree());
        // Creates a link from the server folder to a directory outside it; -sfn replaces a link
        // left by an earlier test. copyOutIsRefused uses it to leave the confined area.
        QCOMPARE(m_host.shell("mkdir -p ~/outside && ln -sfn ~/outside ~/Servers/survival-world/escape"), 0);
        MessageBox::clearHistory();
        InputBox::clearHistory();
        FileDialogs::clearHistory();
        m_counter = std::make_unique<CountingRunner>(*m_session.runner);
        m_files = std::make_unique<RemoteFiles>(*m_counter);
        m_registry = std::make_unique<ServerRegistry>(*m_counter, *m_files);
        TServer survival;
        survival.Name = "Survival World";
        survival.UXID = "survival";
        survival.Folder = "survival-world";
        // A single server, selected, so Server Root resolves to ~/Servers/survival-world/.
        m_registry->Servers = {survival};
        m_registry->SelectedIndex = 0;
        m_page = std::make_unique<ModsPage>();
        m_controller = std::make_unique<FileBrowserController>(*m_files, *m_registry);
        m_page->SetTabPage(ModsPage::FilesTab, panel());
        // Choosing the Files tab runs OpenFileBrowser; this is how switching back to the tab locks
        // it again.
        connect(m_page.get(), &ModsPage::filesTabChosen, m_controller.get(), &FileBrowserController::OpenFileBrowser);
        m_authentication = Result<>::Done();
        m_authentications = 0;
        m_controller->SetAuthenticate([this] {
            ++m_authentications;
            return m_authentication;
        });
        m_page->resize(900, 620);
        m_page->show();
    }

    void cleanup()
    {
        closeEditors();
        m_controller.reset();
        m_page.reset();
    }

    // Removes the outside target of the escape link, which resetTree does not cover.
    void cleanupTestCase() { m_host.shell("rm -rf ~/outside"); }

    void authorisationPanel_data()
    {
        QTest::addColumn<int>("outcome"); // 0 done, 1 refused, 2 cancelled
        QTest::addColumn<bool>("unlocked");
        QTest::newRow("security login passed") << 0 << true;
        QTest::newRow("no administrator right") << 1 << false;
        QTest::newRow("security login cancelled") << 2 << false;
    }

    void authorisationPanel()
    {
        QFETCH(int, outcome);
        QFETCH(bool, unlocked);
        // Maps each data row to a result: 0 gives Done, 1 a refusal with its reason, 2 a
        // cancellation.
        m_authentication = outcome == 0   ? Result<>::Done()
                           : outcome == 1 ? Result<>::Refused("You are not authorized to access administrator tasks.")
                                          : Result<>::Cancelled();
        m_page->ShowFilesTab();
        // Even locked, the home list is loaded with one command, as the path line with 4 folders
        // shows.
        QCOMPARE(m_counter->count(), 1);
        QVERIFY(!panel()->BrowserShown());
        QCOMPARE(panel()->findChild<QLabel*>("AuthorisationText")->text(),
                 QString("You are not authorised to access the server browser. Click to request administrator "
                         "access."));
        QCOMPARE(panel()->PathLine()->text(), QString("Location: home, 0 Files, 4 Folders"));
        // The icon unlocks just like the text: one authentication per click.
        QTest::mouseClick(panel()->findChild<QLabel*>("AuthorisationIcon"), Qt::LeftButton);
        QCOMPARE(m_authentications, 1);
        QCOMPARE(panel()->BrowserShown(), unlocked);
        // Only a refusal shows an Access error box; a cancelled login closes silently.
        if (outcome == 1) {
            QCOMPARE(MessageBox::history().size(), 1);
            QCOMPARE(MessageBox::history().first().title, QString("Access error"));
        } else {
            QVERIFY(MessageBox::history().isEmpty());
        }
        // Chosen again, the tab is locked again.
        m_page->Tabs()->setCurrentIndex(ModsPage::ModsTab);
        m_page->Tabs()->setCurrentIndex(ModsPage::FilesTab);
        QVERIFY(!panel()->BrowserShown());
    }

    void homeListAndButtons()
    {
        openServerRoot();
        // At the server root, Delete needs a selection and Edit needs a selected file, not a
        // folder.
        QVERIFY(panel()->DownloadFromCloudButton()->isEnabled());
        QVERIFY(!panel()->DeleteItemButton()->isEnabled());
        QVERIFY(panel()->CopyItemButton()->isEnabled());
        select("server.properties");
        QVERIFY(panel()->DeleteItemButton()->isEnabled());
        QVERIFY(panel()->EditItemButton()->isEnabled());
        select("world");
        QVERIFY(!panel()->EditItemButton()->isEnabled());
        QVERIFY(panel()->DownloadButton()->isEnabled());

        panel()->HomeButton()->click();
        // Going home costs one command and lists 4 entries.
        QCOMPARE(m_counter->count(), 1);
        QCOMPARE(list()->count(), 4);
        select("World Files");
        // On the home list every action button stays disabled, even with an entry selected.
        for (QWidget* button : QList<QWidget*>{
                 panel()->DownloadFromCloudButton(), panel()->CreateFolderButton(), panel()->CreateFileButton(),
                 panel()->UploadButton(), panel()->RenameItemButton(), panel()->DeleteItemButton(),
                 panel()->DownloadButton(), panel()->UnzipFileButton(), panel()->EditItemButton()})
            QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));
        // Keys do nothing on the home list.
        QTest::keyClick(list(), Qt::Key_Delete);
        QTest::keyClick(list(), Qt::Key_F2);
        QVERIFY(MessageBox::history().isEmpty());
        QVERIFY(InputBox::history().isEmpty());
    }

    void directoryUpAndPathLine()
    {
        openServerRoot();
        // The server root is the top while there: going up keeps the path and sends no command.
        panel()->DirectoryUpButton()->click();
        QCOMPARE(m_counter->count(), 0);
        QCOMPARE(m_controller->Browser().BrowserPath, QString("~/Servers/survival-world/"));
        doubleClick("world");
        // Clicking the path line copies the current folder, or the word home on the home list.
        QTest::mouseClick(panel()->PathLine(), Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), QString("~/Servers/survival-world/world/"));
        panel()->DirectoryUpButton()->click();
        QCOMPARE(m_controller->Browser().BrowserPath, QString("~/Servers/survival-world/"));
        panel()->HomeButton()->click();
        QTest::mouseClick(panel()->PathLine(), Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), QString("home"));
    }

    void keys()
    {
        openServerRoot();
        // Type-to-select: the next entry whose lower-cased name begins with the character.
        select("world");
        // From world, the next entry beginning with s is server-icon.png, and a second s moves on
        // to server.jar.
        QTest::keyClick(list(), Qt::Key_S);
        QCOMPARE(list()->currentItem()->text(), QString("server-icon.png"));
        QTest::keyClick(list(), Qt::Key_S);
        QCOMPARE(list()->currentItem()->text(), QString("server.jar"));

        select("eula.txt");
        MessageBox::setNextAnswer(mrNo);
        // Delete asks first; No keeps the entry, Yes removes it, and test -e then exits with 1.
        QTest::keyClick(list(), Qt::Key_Delete);
        QCOMPARE(MessageBox::history().last().text, QString("Are you sure you want to delete \"eula.txt\""));
        QVERIFY(row("eula.txt") >= 0);
        MessageBox::setNextAnswer(mrYes);
        QTest::keyClick(list(), Qt::Key_Delete);
        QCOMPARE(row("eula.txt"), -1);
        QCOMPARE(m_host.shell("test -e ~/Servers/survival-world/eula.txt"), 1);

        select("start.sh");
        InputBox::setNextText("run.sh");
        // F2 opens the rename box filled with the current name; the queued text becomes the new
        // name.
        QTest::keyClick(list(), Qt::Key_F2);
        QCOMPARE(InputBox::history().last().title, QString("Rename item"));
        QCOMPARE(InputBox::history().last().prompt, QString("Rename \"start.sh\" to:"));
        QCOMPARE(InputBox::history().last().value, QString("start.sh"));
        QVERIFY(row("run.sh") >= 0);

        select("world");
        // Return opens the selected folder like a double click.
        QTest::keyClick(list(), Qt::Key_Return);
        QCOMPARE(m_controller->Browser().BrowserPath, QString("~/Servers/survival-world/world/"));
    }

    void openingEntries()
    {
        openServerRoot();
        // A jar is neither opened nor downloaded on double click: no command and no editor.
        doubleClick("server.jar");
        QCOMPARE(m_counter->count(), 0);
        QVERIFY(editors().isEmpty());

        doubleClick("server.properties");
        // One command reads server.properties into a non-modal editor window.
        QCOMPARE(m_counter->count(), 1);
        QCOMPARE(editors().size(), 1);
        TextEditorWindow* editor = editors().first();
        QVERIFY(editor->isVisible());
        QVERIFY(!editor->isModal());
        QVERIFY(editor->TextArea()->toPlainText().contains("motd=Survival World"));
        QCOMPARE(editor->findChild<QLabel*>("EditorFileName")->text(), QString("server.properties"));

        // level.dat is not text: offered as a download instead.
        doubleClick("world");
        // Only the level.dat download is counted: after Yes and a file name, the file arrives
        // locally for two commands in all.
        m_counter->reset();
        QTemporaryDir local;
        MessageBox::setNextAnswer(mrYes);
        FileDialogs::setNextFileName(local.filePath("level.dat"));
        doubleClick("level.dat");
        QCOMPARE(editors().size(), 1);
        QCOMPARE(MessageBox::history().last().title, QString("Cannot edit this file"));
        QCOMPARE(MessageBox::history().last().text, QString("\"level.dat\" is not a text file. Download it instead?"));
        QCOMPARE(FileDialogs::history().last(), QString("Download File"));
        QVERIFY(QFile::exists(local.filePath("level.dat")));
        QCOMPARE(m_counter->count(), 2);

        // Edit Item opens any file, and several editors may be open at once.
        select("level.dat_old");
        // No refuses the download offer, so no second editor appears for level.dat_old.
        MessageBox::setNextAnswer(mrNo);
        panel()->EditItemButton()->click();
        QCOMPARE(editors().size(), 1);
        QCOMPARE(m_host.shell("printf 'a=1\\n' > ~/Servers/survival-world/world/notes.ini"), 0);
        panel()->HomeButton()->click();
        // World Files on the home list leads into the world folder, where notes.ini was just
        // written.
        doubleClick("World Files");
        select("notes.ini");
        panel()->EditItemButton()->click();
        QCOMPARE(editors().size(), 2);
        QVERIFY(editors().at(0)->isVisible() && editors().at(1)->isVisible());
    }

    void closingEditorsAsksAboutUnsavedChanges()
    {
        QCOMPARE(m_host.shell("printf 'a=1\\n' > ~/Servers/survival-world/a.ini && "
                              "printf 'b=2\\n' > ~/Servers/survival-world/b.ini"),
                 0);
        openServerRoot();
        for (const char* name : {"a.ini", "b.ini"}) {
            select(name);
            panel()->EditItemButton()->click();
        }
        QCOMPARE(editors().size(), 2);
        editors().last()->TextArea()->appendPlainText("c=3");
        // Cancel at the unsaved-changes question makes CloseEditors return false, and one editor
        // stays open.
        MessageBox::setNextAnswer(mrCancel);
        QVERIFY(!m_controller->CloseEditors());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(editors().size(), 1);
        QCOMPARE(MessageBox::history().last().title, QString("Unsaved changes"));
        MessageBox::setNextAnswer(mrNo);
        // Answering No discards the added line, all editors close and b.ini on the host keeps its
        // old content.
        QVERIFY(m_controller->CloseEditors());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(editors().isEmpty());
        QCOMPARE(read("~/Servers/survival-world/b.ini"), QByteArray("b=2\n"));
    }

    void tooLargeForTheEditor()
    {
        // 6,000,000 bytes of x: 6,000,000 / 1,048,576 ≈ 5.72 MB, over the 4 MB editor limit.
        QCOMPARE(m_host.shell("head -c 6000000 /dev/zero | tr '\\0' x > ~/Servers/survival-world/huge.log"), 0);
        openServerRoot();
        select("huge.log");
        MessageBox::setNextAnswer(mrNo);
        panel()->EditItemButton()->click();
        QVERIFY(editors().isEmpty());
        QCOMPARE(MessageBox::history().last().text,
                 QString("\"huge.log\" is 5.72 MB, too large for the text editor (it opens files up to 4 MB). "
                         "Download it instead?"));
        // With No, the download is not offered as a file dialog.
        QVERIFY(FileDialogs::history().isEmpty());
    }

    void createFileAndFolder()
    {
        openServerRoot();
        InputBox::setNextText("plugins-notes.txt");
        // Yes opens the new, empty file in an editor; creating and opening it costs one command.
        MessageBox::setNextAnswer(mrYes);
        panel()->CreateFileButton()->click();
        QCOMPARE(InputBox::history().last().title, QString("Create File"));
        QCOMPARE(InputBox::history().last().prompt, QString("Type a name for your file"));
        QCOMPARE(MessageBox::history().last().title, QString("Open text editor?"));
        QCOMPARE(MessageBox::history().last().text, QString("Would you like to open the editor and edit this file?"));
        QVERIFY(row("plugins-notes.txt") >= 0);
        QCOMPARE(editors().size(), 1);
        QVERIFY(editors().first()->TextArea()->toPlainText().isEmpty());
        QCOMPARE(m_counter->count(), 1);

        InputBox::setNextText("backups");
        panel()->CreateFolderButton()->click();
        QCOMPARE(InputBox::history().last().prompt, QString("Type a name for your directory"));
        QVERIFY(row("backups") >= 0);
        InputBox::setNextText("backups");
        // Creating the same folder twice fails on the host and shows Directory Error.
        panel()->CreateFolderButton()->click();
        QCOMPARE(MessageBox::history().last().title, QString("Directory Error"));
        QCOMPARE(MessageBox::history().last().text, QString("The folder could not be created."));
        InputBox::setNextText("../up");
        // A name with a path part is refused as invalid.
        panel()->CreateFolderButton()->click();
        QCOMPARE(MessageBox::history().last().title, QString("Invalid name"));
    }

    void uploadSeveral()
    {
        QTemporaryDir local;
        QStringList paths;
        for (const char* name : {"one.txt", "two words.yml"}) {
            QFile file(local.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(name);
            paths << file.fileName();
        }
        openServerRoot();
        // Two paths joined by a newline stand for a multi-file choice in the test dialog.
        FileDialogs::setNextFileName(paths.join('\n'));
        panel()->UploadButton()->click();
        QCOMPARE(FileDialogs::history().last(), QString("Upload file"));
        // Uploading both files, one with a space in its name, takes three commands in all.
        QCOMPARE(m_counter->count(), 3);
        QVERIFY(row("one.txt") >= 0);
        QVERIFY(row("two words.yml") >= 0);
        QCOMPARE(read("~/Servers/survival-world/two\\ words.yml"), QByteArray("two words.yml"));
    }

    void downloads()
    {
        QTemporaryDir local;
        openServerRoot();
        select("world_the_end");
        FileDialogs::setNextFileName(local.filePath("end"));
        panel()->DownloadButton()->click();
        QCOMPARE(FileDialogs::history().last(), QString("Download Folder"));
        // A folder download gets .zip added to the chosen name.
        QVERIFY(QFile::exists(local.filePath("end.zip")));

        HttpResponder web;
        // A local HTTP responder serves the file, so downloading from a URL needs no outside
        // network.
        web.answer("/get/pack.zip", {200, "bytes", {}});
        InputBox::setNextText(web.url("/get/pack.zip"));
        InputBox::setNextText("pack.zip");
        panel()->DownloadFromCloudButton()->click();
        QCOMPARE(InputBox::history().at(0).title, QString("Download from URL"));
        QCOMPARE(InputBox::history().at(0).prompt, QString("Enter the file URL to download."));
        QCOMPARE(InputBox::history().at(1).title, QString("File Name"));
        // The file name box is filled with the last part of the URL.
        QCOMPARE(InputBox::history().at(1).value, QString("pack.zip"));
        QVERIFY(row("pack.zip") >= 0);
    }

    void copyOutIsRefused()
    {
        openServerRoot();
        select("server.properties");
        // The escape link resolves outside the server folder, so the copy is refused.
        InputBox::setNextText("~/Servers/survival-world/escape/");
        panel()->CopyItemButton()->click();
        QCOMPARE(InputBox::history().last().title, QString("Copy Item"));
        QCOMPARE(InputBox::history().last().prompt, QString("Copy \"server.properties\" to the following folder:"));
        QCOMPARE(InputBox::history().last().value, QString("~/Servers/survival-world/"));
        QCOMPARE(MessageBox::history().last().title, QString("Access error"));
        QCOMPARE(MessageBox::history().last().text, QString("That command violates security rules."));
        // grep -q . exits 1 when ls prints nothing, proving ~/outside stayed empty.
        QCOMPARE(m_host.shell("ls -A ~/outside | grep -q ."), 1);

        // The listing came back with the action: nothing is selected any more.
        QCOMPARE(list()->currentRow(), -1);
        select("server.properties");
        InputBox::setNextText("~/Servers/survival-world/nowhere/");
        panel()->MoveItemButton()->click();
        QCOMPARE(MessageBox::history().last().title, QString("Move error"));
        // Moving to a folder that does not exist is reported as a Move error.
        QCOMPARE(MessageBox::history().last().text, QString("The destination folder does not exist!"));
    }

    void browseAddOnFolder()
    {
        m_page->Tabs()->setCurrentIndex(ModsPage::PluginsTab);
        m_counter->reset();
        m_page->ShowFilesTab(false);
        // Opens the browser limited to the plugins folder: one command, the Files tab brought
        // forward, no login and no Home button.
        m_controller->BrowseFolder("~/Servers/survival-world/plugins");
        QCOMPARE(m_counter->count(), 1);
        QCOMPARE(m_page->Tabs()->currentIndex(), int(ModsPage::FilesTab));
        QVERIFY(panel()->BrowserShown());
        QVERIFY(panel()->HomeButton()->isHidden());
        QCOMPARE(m_authentications, 0);
        QCOMPARE(panel()->PathLine()->text(),
                 QString("Location: ~/Servers/survival-world/plugins/, 1 Files, 0 Folders"));
        panel()->DirectoryUpButton()->click();
        // Going up at the top of the add-on folder stays put and sends no further command.
        QCOMPARE(m_counter->count(), 1);
        select("SpawnTools-1.2.jar");
        InputBox::setNextText("~/Servers/survival-world");
        // Moving the jar into the server folder leaves the add-on folder, so it is refused and the
        // jar stays.
        panel()->MoveItemButton()->click();
        QCOMPARE(MessageBox::history().last().text, QString("That command violates security rules."));
        QCOMPARE(m_host.shell("test -f ~/Servers/survival-world/plugins/SpawnTools-1.2.jar"), 0);

        // Another server opened: nothing of this one stays.
        m_controller->Reset();
        QCOMPARE(list()->count(), 0);
        QVERIFY(!panel()->BrowserShown());
        QVERIFY(!panel()->HomeButton()->isHidden());
    }

    void screenshot()
    {
        const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
        // Skipped unless a screenshot folder is given.
        if (folder.isEmpty())
            QSKIP("VELMORA_SCREENSHOT_DIR is not set");
        // Only this test applies the theme, so the screenshots show the styled look.
        Theme::Apply(*qApp);
        QCOMPARE(m_host.shell("cd ~/Servers/survival-world && mkdir -p config && printf 'a: 1\\n' > config/paper.yml"),
                 0);
        openServerRoot();
        select("server.properties");
        QTest::qWait(200);
        QVERIFY(m_page->grab().save(folder + "/file-browser.png"));
        // Leaving and choosing the tab again locks it, giving the second, locked screenshot.
        m_page->Tabs()->setCurrentIndex(ModsPage::ModsTab);
        m_page->Tabs()->setCurrentIndex(ModsPage::FilesTab);
        QTest::qWait(200);
        QVERIFY(m_page->grab().save(folder + "/file-browser-locked.png"));
    }
};

// Creates the application and runs the slots in declaration order, with init and cleanup around
// each test and its data rows.
QTEST_MAIN(FileBrowserPanelTest)
#include "FileBrowserPanelTest.moc"
