/*
 * Drives the server software tab, the server management tab and the create-server dialog,
 * offscreen against the test host. They sit in a window that holds the server list panel beside
 * the server view. init builds a counting runner, remote files and an Authenticator whose
 * security-login check returns m_securityLogin. Then come the server, software and management
 * controllers; init reloads both lists and resets the counter, so each test counts only its own
 * commands. Tests act through buttons, list clicks and the whenShown, clickLater, setField and
 * cancelDrivers helpers. They check labels, info.conf read over the shell, the registry, message
 * histories and command counts; prompts and file dialogs answer from queued values in test mode.
 */
#include "core/access/Authenticator.h"
#include "core/access/LoginState.h"
#include "core/remotefs/RemoteFiles.h"
#include "core/servers/SoftwareLibrary.h"
#include "CountingRunner.h"
#include "gui/servers/CreateServerDialog.h"
#include "gui/servers/ManagementController.h"
#include "gui/servers/ManagementPage.h"
#include "gui/servers/ServerController.h"
#include "gui/servers/ServerHeader.h"
#include "gui/servers/ServerListPanel.h"
#include "gui/servers/ServerView.h"
#include "gui/servers/SoftwareController.h"
#include "gui/servers/SoftwareListDelegate.h"
#include "gui/servers/SoftwarePage.h"
#include "gui/toolkit/FileDialogs.h"
#include "gui/toolkit/InputBox.h"
#include "gui/toolkit/MessageBox.h"
#include "gui/toolkit/Theme.h"
#include "TestSession.h"
#include "UiDriver.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

// The "Server Software" and "Server Management" tabs and the create dialog, wired as the main
// window wires them, offscreen against the test host.
class ProvisioningTabsTest : public QObject
{
    Q_OBJECT

private:
    TestHost m_host;
    TestSession m_session;
    QTemporaryDir m_local;
    std::unique_ptr<CountingRunner> m_counter;
    std::unique_ptr<RemoteFiles> m_files;
    // The login check reads m_securityLogin each time it is asked, so a test can make the security
    // login fail by setting the flag before acting.
    std::unique_ptr<Authenticator> m_admin;
    std::unique_ptr<ServerController> m_servers;
    std::unique_ptr<SoftwareController> m_software;
    std::unique_ptr<ManagementController> m_management;
    // Holds the list panel and the view side by side and is the parent of the management dialogs.
    std::unique_ptr<QWidget> m_window;
    bool m_securityLogin = true;

    ServerRegistry& registry() { return m_servers->Registry(); }
    ServerView* view() { return m_servers->View(); }
    SoftwarePage* softwarePage() { return m_software->Page(); }
    ManagementPage* managementPage() { return m_management->Page(); }
    QString label(QWidget* root, const QString& name) { return root->findChild<QLabel*>(name)->text(); }
    // info.conf holds one line per server: name, ID, folder and software file, separated by
    // commas.
    QString infoConf()
    {
        QByteArray out;
        m_host.shell("cat ~/Servers/Data/info.conf", &out);
        return QString::fromUtf8(out);
    }
    // Names in registry order, which is the order the list panel shows.
    QStringList listedNames()
    {
        QStringList names;
        for (const TServer& server : registry().Servers)
            names << server.Name;
        return names;
    }

    void open(const QString& id, TServPageAccess tab)
    {
        m_servers->SelectServer(registry().SearchServerID(id));
        view()->Tabs()->setCurrentWidget(view()->Page(tab));
    }

    // Matches the item's name role, the software file name, not the displayed text; "Forge 1.20.1"
    // is shown for forge_1.20.1.
    void clickItem(const QString& name)
    {
        QListWidget* list = softwarePage()->List();
        for (int row = 0; row < list->count(); ++row) {
            if (list->item(row)->data(SoftwareListDelegate::NameRole).toString() == name) {
                const QRect rect = list->visualItemRect(list->item(row));
                QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
                return;
            }
        }
        QFAIL(qPrintable("no item " + name));
    }

    void runCreateDialog(const std::function<void(QWidget*)>& fill)
    {
        bool shown = false;
        // The hook goes in before CreateNewServer because the dialog appears inside that call.
        // fill has to close the dialog, usually through clickLater on one of its buttons.
        whenShown("CreateServerDialog", [&](QWidget* dialog) {
            shown = true;
            fill(dialog);
        });
        m_management->CreateNewServer();
        // Drops the hook, so it cannot catch a dialog in a later step.
        cancelDrivers();
        QVERIFY(shown);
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
        // The theme is applied only when screenshots are wanted.
        if (!qEnvironmentVariable("VELMORA_SCREENSHOT_DIR").isEmpty())
            Theme::Apply(*qApp);
    }

    void init()
    {
        QVERIFY(m_host.resetTree());
        LoginState::Instance().Reset();
        MessageBox::clearHistory();
        InputBox::clearHistory();
        FileDialogs::clearHistory();
        m_securityLogin = true;
        m_counter = std::make_unique<CountingRunner>(*m_session.runner);
        m_files = std::make_unique<RemoteFiles>(*m_counter);
        // Captures this, so the authenticator sees later changes to m_securityLogin; it is reset
        // in cleanup before the test object changes.
        m_admin = std::make_unique<Authenticator>([this] { return m_securityLogin; });
        m_servers = std::make_unique<ServerController>(*m_counter, *m_files, LoginState::Instance().Access());
        m_software = std::make_unique<SoftwareController>(*m_counter, *m_files, *m_servers, *m_admin);
        m_management = std::make_unique<ManagementController>(*m_counter, *m_files, *m_servers, *m_software, *m_admin);
        m_window = std::make_unique<QWidget>();
        // Dialogs the management controller opens are parented to the test window.
        m_management->SetDialogParent(m_window.get());
        auto* layout = new QHBoxLayout(m_window.get());
        layout->addWidget(m_servers->ListPanel());
        layout->addWidget(view(), 1);
        m_window->resize(1180, 760);
        m_window->show();
        // Waits until the window is exposed, so list items have real geometry for the clicks in
        // clickItem.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_servers->ReloadServers();
        m_software->ReloadSoftware();
        // The reloads above would otherwise count toward every test's command total.
        m_counter->reset();
    }

    void cleanup()
    {
        // Cancels leftover show hooks first, then destroys the window before the controllers whose
        // widgets it contains, then the rest in reverse order of creation.
        cancelDrivers();
        m_window.reset();
        m_management.reset();
        m_software.reset();
        m_servers.reset();
        m_admin.reset();
        m_files.reset();
        m_counter.reset();
        QCOMPARE(MessageBox::pendingAnswers(), 0);
    }

    void cleanupTestCase()
    {
        m_host.shell("tmux kill-server");
        m_session.close();
        // Leaves the host tree as the tests found it.
        m_host.resetTree();
    }

    void softwareTab()
    {
        open("lobby", TServPageAccess::Software);
        QCOMPARE(label(softwarePage(), "SoftwareServerVersion"), QString("Paper 1.20.4"));
        QCOMPARE(label(softwarePage(), "SoftwareVersion"), QString("paper_1.20.4.jar"));
        QListWidget* list = softwarePage()->List();
        // The software library on the reset tree lists three items, Forge first.
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->item(0)->text(), QString("Forge 1.20.1"));
        QCOMPARE(list->item(0)->data(SoftwareListDelegate::NameRole).toString(), QString("forge_1.20.1"));
        QCOMPARE(softwarePage()->ReloadButton()->toolTip(), QString("Reload software list"));
        QCOMPARE(softwarePage()->DownloadButton()->toolTip(), QString("Manually download sever JAR"));

        // Install stays disabled until a list item is chosen.
        QVERIFY(!softwarePage()->InstallButton()->isEnabled());
        clickItem("vanilla_1.20.1.jar");
        QVERIFY(softwarePage()->InstallButton()->isEnabled());
        // Opening the tab again starts without a chosen item.
        view()->Tabs()->setCurrentWidget(view()->Page(TServPageAccess::Information));
        view()->Tabs()->setCurrentWidget(softwarePage());
        QVERIFY(!softwarePage()->InstallButton()->isEnabled());
        QCOMPARE(softwarePage()->SelectedItem(), QString());

        clickItem("vanilla_1.20.1.jar");
        m_counter->reset();
        softwarePage()->InstallButton()->click();
        QCOMPARE(MessageBox::history().size(), 0);
        QCOMPARE(label(softwarePage(), "SoftwareServerVersion"), QString("Vanilla 1.20.1"));
        QCOMPARE(label(softwarePage(), "SoftwareVersion"), QString("vanilla_1.20.1.jar"));
        // Installing rewrites the server's software field in info.conf; the surrounding newlines
        // pin it to a whole line.
        QVERIFY(infoConf().contains("\nLobby,lobby,lobby,vanilla_1.20.1.jar\n"));
        QVERIFY(view()->Header()->findChild<QLabel*>("ServerHeaderDetail")->text().contains("Vanilla 1.20.1"));
        // The copy, the registry read and written; the information page's properties are read
        // again only when it holds none of this server yet (an install changes no property).
        QVERIFY2(m_counter->count() == 3 || m_counter->count() == 4, qPrintable(QString::number(m_counter->count())));
    }

    void installWhileRunningWarns()
    {
        // Starts the lobby through its service script; StatusPoll then marks it running in the
        // registry.
        QCOMPARE(m_host.shell("~/Servers/Services/lobby.sh"), 0);
        m_servers->StatusPoll();
        open("lobby", TServPageAccess::Software);
        clickItem("vanilla_1.20.1.jar");
        m_counter->reset();
        softwarePage()->InstallButton()->click();
        QCOMPARE(MessageBox::history().size(), 1);
        QCOMPARE(MessageBox::history()[0].title, QString("Change Server Software"));
        QCOMPARE(MessageBox::history()[0].text, QString("Can't change server software while  server is running"));
        // The warning comes before any remote command.
        QCOMPARE(m_counter->count(), 0);
        // Stops the session so later tests find the lobby stopped.
        m_host.shell("tmux kill-session -t =lobby");
    }

    void createDialogFieldRules()
    {
        // Built directly from the library items, without the controller, to test only the field
        // rules.
        CreateServerDialog dialog(m_software->Library().Items());
        QCOMPARE(dialog.windowTitle(), QString("Create new software"));
        auto* name = dialog.findChild<QLineEdit*>("ServerNameEdit");
        auto* id = dialog.findChild<QLineEdit*>("ServerIDEdit");
        auto* folder = dialog.findChild<QLineEdit*>("FolderNameEdit");
        auto* software = dialog.findChild<QComboBox*>("ServerSoftwareBox");
        QCOMPARE(name->placeholderText(), QString("Epic Server"));
        QCOMPARE(id->placeholderText(), QString("epic"));
        QCOMPARE(folder->placeholderText(), QString("Epic-Server"));
        QCOMPARE(software->count(), 3);
        // The first software item is chosen from the start.
        QCOMPARE(software->currentIndex(), 0);
        QVERIFY(!dialog.CreateButton()->isEnabled());

        // The ID is lowercased and spaces become hyphens; the folder keeps its case and only has
        // spaces turned into hyphens.
        QTest::keyClicks(id, "My Server");
        QCOMPARE(id->text(), QString("my-server"));
        QTest::keyClicks(folder, "My Server");
        QCOMPARE(folder->text(), QString("My-Server"));
        // The caret stays where the typing is.
        id->setCursorPosition(2);
        QTest::keyClicks(id, "X Y");
        QCOMPARE(id->text(), QString("myx-y-server"));
        QCOMPARE(id->cursorPosition(), 5);
        QVERIFY(!dialog.CreateButton()->isEnabled());
        QTest::keyClicks(name, "My Server");
        // Create turns on only once name, ID and folder are all filled.
        QVERIFY(dialog.CreateButton()->isEnabled());
    }

    void createDialogEnabling_data()
    {
        // reason is the text the dialog must show under the fields; an empty reason means the
        // reason label stays hidden.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("reason");
        QTest::newRow("all set") << "Epic"
                                 << "epic"
                                 << "Epic-Server" << true << "";
        // Empty fields only disable Create; they show no reason.
        QTest::newRow("no name") << ""
                                 << "epic"
                                 << "Epic-Server" << false << "";
        QTest::newRow("no id") << "Epic"
                               << ""
                               << "Epic-Server" << false << "";
        QTest::newRow("no folder") << "Epic"
                                   << "epic"
                                   << "" << false << "";
        QTest::newRow("comma in name") << "Epic, the"
                                       << "epic"
                                       << "Epic-Server" << false
                                       << "A server name cannot contain a comma or a line break.";
        QTest::newRow("comma in folder") << "Epic"
                                         << "epic"
                                         << "Epic,Server" << false
                                         << "A folder name cannot contain a comma or a line break.";
        QTest::newRow("comma in id") << "Epic"
                                     << "ep,ic"
                                     << "Epic" << false << "A server ID cannot contain a comma or a line break.";
        QTest::newRow("line break in name")
            << "Epic\nServer"
            << "epic"
            << "Epic" << false << "A server name cannot contain a comma or a line break.";
        // "Data" is refused as a folder name, though it is a single plain folder name.
        QTest::newRow("folder Data") << "Epic"
                                     << "epic"
                                     << "Data" << false
                                     << "The folder name \"Data\" belongs to the ~/Servers tree itself; choose "
                                        "another one.";
        // ".." is refused because the folder has to sit directly under ~/Servers.
        QTest::newRow("folder up") << "Epic"
                                   << "epic"
                                   << ".." << false
                                   << "A folder name must be a single folder directly under ~/Servers.";
        QTest::newRow("slash in id") << "Epic"
                                     << "a/b"
                                     << "Epic" << false
                                     << "A server ID can hold only letters, digits, \"-\" and \"_\".";
    }
    void createDialogEnabling()
    {
        QFETCH(QString, name);
        QFETCH(QString, id);
        QFETCH(QString, folder);
        QFETCH(bool, enabled);
        QFETCH(QString, reason);
        CreateServerDialog dialog(m_software->Library().Items());
        dialog.show();
        setField(&dialog, "ServerNameEdit", name);
        setField(&dialog, "ServerIDEdit", id);
        setField(&dialog, "FolderNameEdit", folder);
        QCOMPARE(dialog.CreateButton()->isEnabled(), enabled);
        auto* shown = dialog.findChild<QLabel*>("CreateServerReason");
        // A hidden label counts as an empty reason, so rows with "" require the label to be
        // hidden.
        QCOMPARE(shown->isVisible() ? shown->text() : QString(), reason);
    }

    void createNewServer()
    {
        runCreateDialog([](QWidget* dialog) {
            setField(dialog, "ServerNameEdit", "Epic Server");
            // The stored line at the end shows the ID lowercased to "epic" and the folder's space
            // turned into a hyphen.
            setField(dialog, "ServerIDEdit", "Epic");
            setField(dialog, "FolderNameEdit", "Epic Server");
            // Index 2 of the software box is the vanilla 1.20.1 jar, as the check on the stored
            // line confirms.
            dialog->findChild<QComboBox*>("ServerSoftwareBox")->setCurrentIndex(2);
            clickLater(dialog, "CreateButton");
        });
        QCOMPARE(MessageBox::history().size(), 0);
        QCOMPARE(listedNames(), (QStringList{"Lobby", "Survival World", "Creative", "Epic Server"}));
        QVERIFY(infoConf().endsWith("\nEpic Server,epic,Epic-Server,vanilla_1.20.1.jar\n"));
        // Software list, create (template, build, registry read and write), reload (sessions,
        // registry and icons in one command).
        QCOMPARE(m_counter->count(), 6);
    }

    void createClashDoesNothing()
    {
        const QString before = infoConf();
        runCreateDialog([](QWidget* dialog) {
            setField(dialog, "ServerNameEdit", "Another");
            setField(dialog, "ServerIDEdit", "another");
            // This folder name makes the create leave info.conf unchanged and show no box. The
            // check on the active modal widget confirms the dialog is closed as well.
            setField(dialog, "FolderNameEdit", "survival-world");
            clickLater(dialog, "CreateButton");
        });
        QCOMPARE(MessageBox::history().size(), 0);
        QCOMPARE(infoConf(), before);
        QVERIFY(!QApplication::activeModalWidget());
    }

    void createNeedsRightAndSecurityLogin()
    {
        // With the security login failing, the dialog never opens and no command runs.
        m_securityLogin = false;
        bool shown = false;
        whenShown("CreateServerDialog", [&](QWidget* dialog) {
            shown = true;
            clickLater(dialog, "CancelButton");
        });
        m_management->CreateNewServer();
        QTest::qWait(100);
        QVERIFY(!shown);
        QCOMPARE(m_counter->count(), 0);

        // Access checks on with no rights granted: the create is refused with a box before any
        // dialog.
        LoginState::Instance().Access().Enabled = true; // no rights at all
        m_management->CreateNewServer();
        QCOMPARE(MessageBox::history().size(), 1);
        QCOMPARE(MessageBox::history()[0].title, QString("Access error"));
        QCOMPARE(MessageBox::history()[0].text, QString("You are not allowed to create servers."));
        QVERIFY(!shown);
    }

    void managementTab()
    {
        open("lobby", TServPageAccess::Management);
        QCOMPARE(label(managementPage(), "ManagementName"), QString("Lobby"));
        QCOMPARE(label(managementPage(), "ManagementID"), QString("lobby"));
        QCOMPARE(label(managementPage(), "ManagementFolder"), QString("lobby"));
        QVERIFY(managementPage()->ChangeIDButton()->isEnabled());
        QVERIFY(managementPage()->DeleteButton()->isEnabled());

        // The rename updates the page, the list panel and the view's header.
        InputBox::setNextText("Main Lobby");
        managementPage()->ChangeNameButton()->click();
        QCOMPARE(label(managementPage(), "ManagementName"), QString("Main Lobby"));
        QCOMPARE(listedNames().first(), QString("Main Lobby"));
        QCOMPARE(view()->Header()->findChild<QLabel*>("ServerHeaderName")->text(), QString("Main Lobby"));

        InputBox::setNextText("New Lobby");
        // The queued "New Lobby" is normalized as the dialog normalizes it: "new-lobby" for the
        // ID, "New-Lobby" for the folder.
        managementPage()->ChangeIDButton()->click();
        QCOMPARE(label(managementPage(), "ManagementID"), QString("new-lobby"));
        InputBox::setNextText("New Lobby");
        managementPage()->ChangeFolderButton()->click();
        QCOMPARE(label(managementPage(), "ManagementFolder"), QString("New-Lobby"));
        QCOMPARE(MessageBox::history().size(), 0);
        QVERIFY(infoConf().contains("\nMain Lobby,new-lobby,New-Lobby,paper_1.20.4.jar\n"));

        // While it runs, neither the ID, the folder nor the server itself can go.
        QCOMPARE(m_host.shell("~/Servers/Services/new-lobby.sh"), 0);
        m_servers->StatusPoll();
        QVERIFY(!managementPage()->ChangeIDButton()->isEnabled());
        QVERIFY(!managementPage()->ChangeFolderButton()->isEnabled());
        QVERIFY(!managementPage()->DeleteButton()->isEnabled());
        // Only the name stays changeable while the server runs.
        QVERIFY(managementPage()->ChangeNameButton()->isEnabled());
        m_host.shell("tmux kill-session -t =new-lobby");
        m_servers->StatusPoll();
        // Delete comes back once a poll sees the session gone.
        QVERIFY(managementPage()->DeleteButton()->isEnabled());
    }

    void cloneAndDelete()
    {
        open("lobby", TServPageAccess::Management);
        managementPage()->CloneButton()->click();
        // The clone is named after its source with " - Clone", and the list reload leaves no
        // server selected.
        QCOMPARE(listedNames(), (QStringList{"Lobby", "Survival World", "Creative", "Lobby - Clone"}));
        // The reload closed the server.
        QCOMPARE(registry().SelectedIndex, -1);

        // The clone got the ID "lobby1" and its own folder, which the end of the test checks is
        // gone.
        open("lobby1", TServPageAccess::Management);
        // The first confirmation is answered No, so nothing is deleted; the second, Yes, deletes.
        // Both boxes enter the history.
        MessageBox::setNextAnswer(mrNo);
        managementPage()->DeleteButton()->click();
        QCOMPARE(listedNames().size(), 4);
        MessageBox::setNextAnswer(mrYes);
        managementPage()->DeleteButton()->click();
        QCOMPARE(listedNames(), (QStringList{"Lobby", "Survival World", "Creative"}));
        QCOMPARE(MessageBox::history().size(), 2);
        QCOMPARE(MessageBox::history()[1].title, QString("Are you sure?"));
        QCOMPARE(MessageBox::history()[1].text, QString("Delete the ENTIRE server?"));
        QVERIFY(MessageBox::history()[1].kind == TDialogKind::Warning);
        QVERIFY(m_host.shell("test -e ~/Servers/lobby1") != 0);
    }

    void newPicture()
    {
        // A 64x64 PNG is accepted; the registry then holds its bytes, which decode back to the
        // same colour.
        QImage image(64, 64, QImage::Format_ARGB32);
        image.fill(QColor(0x4c, 0xc2, 0xff));
        const QString path = m_local.filePath("blue.png");
        QVERIFY(image.save(path, "PNG"));
        open("creative", TServPageAccess::Management);
        FileDialogs::setNextFileName(path);
        managementPage()->LoadPictureButton()->click();
        QCOMPARE(MessageBox::history().size(), 0);
        const int creative = registry().SearchServerID("creative");
        QImage fetched;
        QVERIFY(fetched.loadFromData(registry().Servers[creative].Image, "PNG"));
        QCOMPARE(fetched.pixelColor(10, 10), QColor(0x4c, 0xc2, 0xff));

        // Same file path, now 128x128: refused with an image error.
        image = QImage(128, 128, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(path, "PNG"));
        open("creative", TServPageAccess::Management);
        FileDialogs::setNextFileName(path);
        managementPage()->LoadPictureButton()->click();
        QCOMPARE(MessageBox::history().size(), 1);
        QCOMPARE(MessageBox::history()[0].title, QString("Image error"));
        QCOMPARE(MessageBox::history()[0].text, QString("The server icon must be a 64x64 png file."));
    }

    // For looking at the tabs and the dialog: VELMORA_SCREENSHOT_DIR=... under a real display.
    void screenshots()
    {
        const QString shots = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
        // Skipped unless the screenshot directory variable is set; the images go into that
        // directory.
        if (shots.isEmpty())
            QSKIP("VELMORA_SCREENSHOT_DIR is not set");
        open("survival", TServPageAccess::Software);
        clickItem("forge_1.20.1");
        QTest::qWait(300);
        QVERIFY(m_window->grab().save(shots + "/software-tab.png"));
        view()->Tabs()->setCurrentWidget(managementPage());
        QTest::qWait(300);
        QVERIFY(m_window->grab().save(shots + "/management-tab.png"));
        CreateServerDialog dialog(m_software->Library().Items(), m_window.get());
        dialog.show();
        setField(&dialog, "ServerNameEdit", "Epic Server");
        QTest::keyClicks(dialog.findChild<QLineEdit*>("ServerIDEdit"), "Epic Server");
        QTest::keyClicks(dialog.findChild<QLineEdit*>("FolderNameEdit"), "Epic Server");
        QTest::qWait(300);
        QVERIFY(dialog.grab().save(shots + "/create-dialog.png"));
        // A comma in the folder name, so the last shot shows the dialog's refusal reason.
        setField(&dialog, "FolderNameEdit", "Epic,Server");
        QTest::qWait(300);
        QVERIFY(dialog.grab().save(shots + "/create-dialog-refused.png"));
    }
};

// Creates the application object and runs the private slots in declaration order, with init and
// cleanup around each test.
QTEST_MAIN(ProvisioningTabsTest)
#include "ProvisioningTabsTest.moc"
