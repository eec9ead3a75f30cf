/*
 * Drives the users manager window and the Users page offscreen against a live test host, whose
 * account files sit under Accounts in Active and Inactive folders beside an online.log. Before
 * each test, init resets the host tree and seeds alice and carol as enabled and bob as disabled,
 * with carol and bob listed as online. The account store reads through a CountingRunner, so a test
 * can check how many remote commands an action costs. Message, input and file boxes run in test
 * mode: answers are queued before an action and their history is read after it. Editors that an
 * action opens are answered by whenShown callbacks registered before the button is pressed.
 */
#include "core/access/AccountStore.h"
#include "core/access/TAccess.h"
#include "core/remotefs/RemoteFiles.h"
#include "CountingRunner.h"
#include "gui/access/AccessRuleEditorWindow.h"
#include "gui/access/UsersController.h"
#include "gui/access/UsersManagerWindow.h"
#include "gui/access/UsersPage.h"
#include "gui/toolkit/FileDialogs.h"
#include "gui/toolkit/InputBox.h"
#include "gui/toolkit/MessageBox.h"
#include "gui/toolkit/Theme.h"
#include "TestSession.h"
#include "UiDriver.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// Folder under the host user's home; putAccount, hostHas and the online.log writes all put "~/" in
// front of it.
const QString Accounts = "Servers/Data/Accounts";

// An enabled access carrying only the given main rights, used for the seeded accounts and for the
// restricted user in refusedWithoutTheRight.
TAccess withPerms(TMainPermsSet perms)
{
    TAccess access;
    access.Enabled = true;
    access.FPerms = perms;
    return access;
}

QString screenshotPath(const QString& name)
{
    // Falls back to the test binary's folder, but every caller saves only when
    // VELMORA_SCREENSHOT_DIR is set.
    return QDir(qEnvironmentVariable("VELMORA_SCREENSHOT_DIR", QCoreApplication::applicationDirPath())).filePath(name);
}

} // namespace

// The users manager window and the Users page against the test host, offscreen: the rows, the
// label click that enables and disables, each button's flow through its boxes and the editor, the
// refusals, and the page's rows and timers around the manager.
class UsersManagerHostTest : public QObject
{
    Q_OBJECT

private:
    // The remote machine the tests act on; m_session holds the open connection to it.
    TestHost m_host;
    TestSession m_session;
    // Wraps the session's runner and is rebuilt in init, so each test counts from a fresh object;
    // m_files and m_store are built on it.
    std::unique_ptr<CountingRunner> m_counter;
    std::unique_ptr<RemoteFiles> m_files;
    std::unique_ptr<AccountStore> m_store;
    // Rights of the user who runs the manager; init resets it to a default TAccess and the refusal
    // test narrows it.
    TAccess m_access;
    // Connection details that the window writes into key files; makeFileAndLoginKey fills them in.
    ConnectionSettings m_settings;
    // Destroyed in cleanup, after any pending drivers are cancelled.
    std::unique_ptr<UsersManagerWindow> m_window;

    // Writes one account file straight onto the host, named after the user, in Active or Inactive
    // according to enabled.
    void putAccount(bool enabled, const QString& name, const QString& password, TMainPermsSet perms = {})
    {
        TAccess access = withPerms(perms);
        access.UserID = name;
        // The account text is handled as Latin-1 bytes, matching the QString::fromLatin1 used when
        // the test reads a file back.
        const QByteArray text = access.ToString(password).toLatin1();
        // Base64 through printf and base64 -d keeps every byte of the serialized account intact
        // across the shell.
        QCOMPARE(m_host.shell(QString("printf %1 | base64 -d > ~/%2/%3/%4")
                                  .arg(QString(text.toBase64()), Accounts, enabled ? "Active" : "Inactive", name)),
                 0);
    }

    // test -e exits 0 only when the path exists; relative is "Active/<name>" or "Inactive/<name>".
    bool hostHas(const QString& relative) { return m_host.shell("test -e ~/" + Accounts + "/" + relative) == 0; }

    void openWindow()
    {
        m_window = std::make_unique<UsersManagerWindow>(*m_store, m_access, m_settings, QVector<TServer>());
        m_window->resize(620, 440);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // The count is reset after the window is exposed and before Open, so count() afterwards
        // covers only what Open asked of the host.
        m_counter->reset();
        m_window->Open();
    }

    QTreeWidget* list() { return m_window->List(); }

    // One "tooltip name state" string per row, joined by " | ", for example "Online carol"
    // followed by its state text; the state text is trimmed so padding does not matter.
    QString rows()
    {
        QStringList out;
        for (int i = 0; i < list()->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = list()->topLevelItem(i);
            out << item->toolTip(UsersManagerWindow::OnlineColumn) + " " + item->text(UsersManagerWindow::NameColumn) +
                       " " + item->text(UsersManagerWindow::StateColumn).trimmed();
        }
        return out.join(" | ");
    }

    void clickCell(int row, int column)
    {
        // Clicks the centre of the cell on the viewport, so the view's own mouse handling runs as
        // for a real user; the label-click tests rely on this.
        const QRect rect = list()->visualRect(list()->model()->index(row, column));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    }

    void press(const char* name)
    {
        // Any button type is found by object name; the test fails if it is missing or disabled.
        // click() runs the handler at once, so every box answer it needs must already be queued.
        auto* button = m_window->findChild<QAbstractButton*>(QString::fromLatin1(name));
        QVERIFY(button);
        QVERIFY(button->isEnabled());
        button->click();
    }

    // The editor that the next action opens: ticks the named boxes and presses "Done!".
    void editWith(const QStringList& boxes)
    {
        whenShown("AccessRuleEditorWindow", [boxes](QWidget* editor) {
            for (const QString& name : boxes) {
                // Names with no matching box are skipped without failing.
                if (auto* check = editor->findChild<QCheckBox*>(name))
                    check->click();
            }
            clickLater(editor, "DoneButton");
        });
    }

    QStringList messageTitles()
    {
        QStringList titles;
        // Titles come out in the order the boxes were shown.
        for (const MessageBox::Shown& shown : MessageBox::history())
            titles << shown.title;
        return titles;
    }

private slots:
    void initTestCase()
    {
        QString error;
        // Without a reachable host and an open session no test can run, so the whole case fails
        // here.
        if (!TestHost::load(m_host, &error) || !m_session.open(m_host, &error))
            QFAIL(qPrintable(error));
        // In test mode the boxes answer from queued values instead of waiting for a user.
        MessageBox::setTestMode(true);
        InputBox::setTestMode(true);
        FileDialogs::setTestMode(true);
        if (qEnvironmentVariableIsSet("VELMORA_SCREENSHOT_DIR"))
            Theme::Apply(*qApp);
    }

    void init()
    {
        // Every test starts from the same host tree, empty box histories and a new runner, file
        // and store chain.
        QVERIFY(m_host.resetTree());
        MessageBox::clearHistory();
        InputBox::clearHistory();
        FileDialogs::clearHistory();
        m_counter = std::make_unique<CountingRunner>(*m_session.runner);
        m_files = std::make_unique<RemoteFiles>(*m_counter);
        m_store = std::make_unique<AccountStore>(*m_files);
        m_access = TAccess();
        m_settings = ConnectionSettings();
        // alice has GlobalChat, carol has no rights, and bob is disabled with an empty password.
        putAccount(true, "alice", "alice-pw", {TMainPerms::GlobalChat});
        putAccount(true, "carol", "carol-pw");
        putAccount(false, "bob", QString());
        // Entries are comma-terminated with CRLF between them; alice is absent, so she is offline,
        // while bob is online although disabled.
        QCOMPARE(m_host.shell("printf 'carol,\\r\\nbob,' > ~/" + Accounts + "/online.log"), 0);
    }

    void cleanup()
    {
        // Pending whenShown drivers are cancelled first so that none fires on a window left over
        // from this test.
        cancelDrivers();
        m_window.reset();
    }

    void cleanupTestCase()
    {
        m_session.close();
        m_host.resetTree();
    }

    void rowsAndSelection()
    {
        openWindow();
        // Opening the window costs one command.
        QCOMPARE(m_counter->count(), 1);
        QCOMPARE(m_window->windowTitle(), QString("Access Users Manager"));
        // Enabled accounts come first and bob, the disabled one, comes last; alice is Offline
        // because online.log does not name her.
        QCOMPARE(rows(), QString::fromUtf8(
                             "Offline alice \u2611\ufe0f Enabled | Online carol \u2611\ufe0f Enabled | Online bob "
                             "\u274e\ufe0f Disabled"));
        auto* edit = m_window->findChild<QPushButton*>("EditAccessButton");
        auto* remove = m_window->findChild<QPushButton*>("DeleteUserButton");
        // Edit and delete stay disabled until a row is selected.
        QVERIFY(!edit->isEnabled());
        QVERIFY(!remove->isEnabled());
        clickCell(1, UsersManagerWindow::NameColumn);
        QVERIFY(edit->isEnabled());
        QVERIFY(remove->isEnabled());
        QCOMPARE(m_counter->count(), 1); // selecting costs nothing

        // Over the label the pointer is a hand.
        const QRect label = list()->visualRect(list()->model()->index(0, UsersManagerWindow::StateColumn));
        QTest::mouseMove(list()->viewport(), label.center());
        QCOMPARE(list()->viewport()->cursor().shape(), Qt::PointingHandCursor);
        const QRect name = list()->visualRect(list()->model()->index(0, UsersManagerWindow::NameColumn));
        QTest::mouseMove(list()->viewport(), name.center());
        QCOMPARE(list()->viewport()->cursor().shape(), Qt::ArrowCursor);

        if (qEnvironmentVariableIsSet("VELMORA_SCREENSHOT_DIR"))
            QVERIFY(m_window->grab().save(screenshotPath("users-manager.png")));
    }

    void labelClickMovesTheFile()
    {
        openWindow();
        // Selecting alice first shows that the label click acts on the clicked row, which may
        // already be selected.
        clickCell(0, UsersManagerWindow::NameColumn);
        QVERIFY(hostHas("Active/alice"));
        QCOMPARE(m_counter->count(), 1);
        // Clicking alice's state label disables her: one move on the host plus one relisting takes
        // the count from 1 to 3.
        clickCell(0, UsersManagerWindow::StateColumn);
        QCOMPARE(m_counter->count(), 3); // the move, the list
        QVERIFY(!hostHas("Active/alice"));
        QVERIFY(hostHas("Inactive/alice"));
        // Disabled alice moves down into the disabled group, and the selection is gone, so Edit
        // turns off again.
        QCOMPARE(rows(), QString::fromUtf8("Online carol \u2611\ufe0f Enabled | Offline alice \u274e\ufe0f Disabled | "
                                           "Online bob \u274e\ufe0f Disabled"));
        QVERIFY(!m_window->findChild<QPushButton*>("EditAccessButton")->isEnabled());

        // After the reorder bob is row 2; clicking his label moves his file into Active without
        // any message.
        clickCell(2, UsersManagerWindow::StateColumn);
        QVERIFY(hostHas("Active/bob"));
        QVERIFY(MessageBox::history().isEmpty());
    }

    void addEditDeleteThroughTheWindow()
    {
        openWindow();
        // Input answers are consumed in order: the name first, in an unmasked box, then the
        // password, in a masked one.
        InputBox::setNextText("dora");
        InputBox::setNextText("dora-pw");
        editWith({"MainPerm4", "Action0"});
        press("AddUserButton");
        QVERIFY(hostHas("Active/dora"));
        QCOMPARE(InputBox::history().size(), 2);
        QVERIFY(!InputBox::history()[0].options.Masked);
        QVERIFY(InputBox::history()[1].options.Masked);
        QVERIFY(rows().contains("dora"));
        QVERIFY(MessageBox::history().isEmpty());

        // Edit with a wrong password first, then the right one, keeping it.
        const int dora = list()->topLevelItemCount() - 2; // before bob, the disabled one
        QCOMPARE(list()->topLevelItem(dora)->text(UsersManagerWindow::NameColumn), QString("dora"));
        clickCell(dora, UsersManagerWindow::NameColumn);
        InputBox::clearHistory();
        // Answers alternate between password prompts and message boxes: the wrong password meets
        // "Incorrect Password", the right one meets "Password change".
        InputBox::setNextText("nope");
        MessageBox::setNextAnswer(mrNo);
        InputBox::setNextText("dora-pw");
        MessageBox::setNextAnswer(mrYes);
        bool sawRules = false;
        whenShown("AccessRuleEditorWindow", [&sawRules](QWidget* editor) {
            // Both boxes ticked when dora was created must load back ticked, which only happens if
            // the stored rules were read with her password.
            sawRules = editor->findChild<QCheckBox*>("MainPerm4")->isChecked() &&
                       editor->findChild<QCheckBox*>("Action0")->isChecked();
            editor->findChild<QCheckBox*>("MainPerm2")->click();
            clickLater(editor, "DoneButton");
        });
        press("EditAccessButton");
        QVERIFY(sawRules);
        QCOMPARE(messageTitles(), (QStringList{"Incorrect Password", "Password change"}));
        QCOMPARE(MessageBox::history()[0].buttons, TDialogButtons::YesNoCancel);
        QVERIFY(InputBox::history()[0].options.Masked);
        QVERIFY(InputBox::history()[0].options.HideCancel);
        QByteArray file;
        m_host.shell("cat ~/" + Accounts + "/Active/dora", &file);
        TAccess saved;
        // The file still opens with dora-pw, so answering the password-change question kept the
        // old password.
        QVERIFY(saved.FromString(QString::fromLatin1(file), "dora-pw"));
        // MainPerm4 gave GlobalChat at creation and the extra MainPerm2 click added ViewUsers.
        QCOMPARE(saved.FPerms, TMainPermsSet({TMainPerms::ViewUsers, TMainPerms::GlobalChat}));

        // Delete, answered No, then Yes.
        clickCell(dora, UsersManagerWindow::NameColumn);
        MessageBox::clearHistory();
        MessageBox::setNextAnswer(mrNo);
        press("DeleteUserButton");
        // Answering No to the confirmation leaves the file in place.
        QVERIFY(hostHas("Active/dora"));
        clickCell(dora, UsersManagerWindow::NameColumn);
        MessageBox::setNextAnswer(mrYes);
        press("DeleteUserButton");
        QVERIFY(!hostHas("Active/dora"));
        QVERIFY(!rows().contains("dora"));
        QCOMPARE(messageTitles(), (QStringList{"Are you sure?", "Are you sure?"}));
    }

    void failureIsShown()
    {
        openWindow();
        // bob's file is removed behind the window's back, so enabling him must fail on the host.
        QCOMPARE(m_host.shell("rm ~/" + Accounts + "/Inactive/bob"), 0);
        clickCell(2, UsersManagerWindow::StateColumn);
        QCOMPARE(messageTitles(), QStringList{"Could not enable account"});
        QVERIFY(!rows().contains("bob")); // the list shows what the host holds now
    }

    void makeFileAndLoginKey()
    {
        QTemporaryDir dir;
        // The connection details are filled in because they are stored in the key file and
        // compared after it is read back.
        m_settings.Host = m_host.host;
        m_settings.Port = m_host.port;
        m_settings.Username = m_host.user;
        m_settings.Password = m_host.password;
        openWindow();
        editWith({"MainPerm4"});
        // The chosen name has no extension; the saved file gains ".access".
        FileDialogs::setNextFileName(dir.filePath("for-erin"));
        InputBox::setNextText("erin-pw");
        press("MakeFileButton");
        QCOMPARE(FileDialogs::history(), QStringList{"Save Access Key"});
        QCOMPARE(InputBox::history()[0].title, QString("Create a password"));
        QVERIFY(InputBox::history()[0].options.Masked);
        TAccess read;
        ConnectionSettings host;
        // Reads the key with the password typed into the box, and recovers the connection settings
        // along with the rights.
        QVERIFY(read.LoadFromFile(dir.filePath("for-erin.access"), "erin-pw", host));
        QCOMPARE(host, m_settings);
        QCOMPARE(read.FPerms, TMainPermsSet({TMainPerms::GlobalChat}));

        InputBox::clearHistory();
        // The login key is shown as the value of one input box rather than written to a file.
        press("LoginKeyButton");
        QCOMPARE(InputBox::history().size(), 1);
        QCOMPARE(InputBox::history()[0].title, QString("Access Key"));
        QCOMPARE(InputBox::history()[0].prompt, QString("Here is the login access key:"));
        QVERIFY(!InputBox::history()[0].value.isEmpty());
    }

    void refusedWithoutTheRight_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("add") << "AddUserButton"
                             << "You are not allowed to create users.";
        QTest::newRow("edit") << "EditAccessButton"
                              << "You are not allowed to manage users.";
        QTest::newRow("delete") << "DeleteUserButton"
                                << "You are not allowed to manage users.";
        // "<label>" is not a button name; the test clicks alice's state cell instead.
        QTest::newRow("label") << "<label>"
                               << "You are not allowed to manage users.";
        QTest::newRow("make file") << "MakeFileButton"
                                   << "You are not allowed to manage users.";
        QTest::newRow("login key") << "LoginKeyButton"
                                   << "You are not allowed to view this.";
    }

    void refusedWithoutTheRight()
    {
        QFETCH(QString, button);
        QFETCH(QString, refusal);
        // ViewUsers alone lets the user open the manager and list accounts, but none of the
        // actions below.
        m_access = withPerms({TMainPerms::ViewUsers});
        openWindow();
        clickCell(0, UsersManagerWindow::NameColumn);
        // Reset after selecting, so a count of 0 shows that a refused action sends nothing to the
        // host.
        m_counter->reset();
        if (button == "<label>")
            clickCell(0, UsersManagerWindow::StateColumn);
        else
            press(qPrintable(button));
        QCOMPARE(messageTitles(), QStringList{"Access error"});
        QCOMPARE(MessageBox::history()[0].text, refusal);
        QCOMPARE(MessageBox::history()[0].kind, TDialogKind::Error);
        QVERIFY(InputBox::history().isEmpty());
        QCOMPARE(m_counter->count(), 0);
        // Nothing changed on the host: alice is still enabled.
        QVERIFY(hostHas("Active/alice"));
    }

    void usersPage()
    {
        UsersPage page;
        page.resize(760, 480);
        int stops = 0, resumes = 0;
        // The server list callback returns an empty list.
        UsersController controller(&page, *m_store, m_access, m_settings, [] { return QVector<TServer>(); });
        // Counts how often the controller stops and resumes the app's timers around the manager.
        controller.SetTimerHooks([&] { ++stops; }, [&] { ++resumes; });
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));

        // Before the manager was opened the page has no accounts to show.
        m_counter->reset();
        // Before the manager has loaded accounts, showing the page reads only the online list.
        page.PageShown();
        QCOMPARE(m_counter->count(), 1); // the online list
        QCOMPARE(page.List()->count(), 0);
        QVERIFY(page.findChild<QLabel*>("NoAccountsLabel")->isVisible());

        int shownRows = -1;
        // While the manager is open the timers have been stopped once and not yet resumed; its
        // list already holds the three seeded accounts.
        connect(&controller, &UsersController::managerOpened, this, [&](QWidget* window) {
            QCOMPARE(stops, 1);
            QCOMPARE(resumes, 0);
            shownRows = window->findChild<QTreeWidget*>("AccountList")->topLevelItemCount();
            // The reject is queued so that it runs inside the manager's own event loop rather than
            // before that loop starts.
            QTimer::singleShot(0, window, [window] { static_cast<QDialog*>(window)->reject(); });
        });
        QTest::mouseClick(page.OpenManagerButton(), Qt::LeftButton);
        // After the manager closes the timers resume once and the page lists all three accounts.
        QCOMPARE(shownRows, 3);
        QCOMPARE(resumes, 1);
        QCOMPARE(page.List()->count(), 3);
        QStringList marks;
        for (int i = 0; i < page.List()->count(); ++i)
            marks << page.List()->item(i)->text() + ":" + page.List()->item(i)->data(Qt::UserRole).toString();
        // carol is online; bob is in the online list too, but disabled.
        QCOMPARE(marks, (QStringList{"alice:", "carol:online", "bob:disabled"}));

        // Showing the page again reads who is online now, and only that.
        QCOMPARE(m_host.shell("printf 'alice,' > ~/" + Accounts + "/online.log"), 0);
        m_counter->reset();
        page.PageShown();
        // A second show re-reads only the online list, one command, and moves the online mark from
        // carol to alice.
        QCOMPARE(m_counter->count(), 1);
        QCOMPARE(page.List()->item(0)->data(Qt::UserRole).toString(), QString("online"));
        QCOMPARE(page.List()->item(1)->data(Qt::UserRole).toString(), QString());

        if (qEnvironmentVariableIsSet("VELMORA_SCREENSHOT_DIR"))
            QVERIFY(page.grab().save(screenshotPath("users-page.png")));
    }

    void editorScreenshot()
    {
        if (!qEnvironmentVariableIsSet("VELMORA_SCREENSHOT_DIR"))
            QSKIP("only when VELMORA_SCREENSHOT_DIR names a folder for the picture");
        TServer lobby;
        lobby.UXID = "lobby";
        // The icon is read from the source tree named by VELMORA_SOURCE_DIR.
        QFile icon(qEnvironmentVariable("VELMORA_SOURCE_DIR") + "/tests/host/fixtures/icon-lobby.png");
        QVERIFY(icon.open(QIODevice::ReadOnly));
        lobby.Image = icon.readAll();
        AccessRuleEditorWindow editor({lobby});
        TAccess& access = editor.AccessItem();
        access.FPerms = {TMainPerms::ViewUsers, TMainPerms::GlobalChat};
        TServerAccess rule;
        rule.ServerID = "lobby";
        rule.ViewServer = true;
        rule.PagesAccess = {TServPageAccess::Information, TServPageAccess::Console};
        rule.SettingsAccess = {TServAccess::Start, TServAccess::Stop, TServAccess::ConsoleWrite};
        access.FServers << rule;
        // The same rule is added again for "nether", a server that is not in the editor's list,
        // and row 1 selects that copy for the picture.
        rule.ServerID = "nether";
        access.FServers << rule;
        editor.LoadFromAccess();
        editor.RuleList()->setCurrentRow(1);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QVERIFY(editor.grab().save(screenshotPath("access-rule-editor.png")));
    }
};

QTEST_MAIN(UsersManagerHostTest)
#include "UsersManagerHostTest.moc"
