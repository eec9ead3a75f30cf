/*
 * Drives the assembled program against a live test host: each test builds an AppShell signed in
 * from a saved credentials login, then checks how the host's online.log changes as LoginDone and
 * LogOff run under different login methods, and how the chat page behaves inside the main window
 * alongside the side bar's new-message marker. Remote files are written through the host's shell
 * and read back through m_host.path as local files. init clears the login state, the message box
 * history, the saved login file and the remote chat files before every test, and cleanup destroys
 * the shell so the next test builds a fresh one.
 */
#include "core/access/LoginState.h"
#include "core/access/SavedLogins.h"
#include "core/app/LoginFlow.h"
#include "core/app/UserSettings.h"
#include "core/chat/UserChat.h"
#include "core/platform/AppDataFolder.h"
#include "core/transport/CommandRunner.h"
#include "gui/app/AppShell.h"
#include "gui/app/AppTimers.h"
#include "gui/app/MainWindow.h"
#include "gui/app/SideBar.h"
#include "gui/chat/ChatController.h"
#include "gui/chat/ChatMessageModel.h"
#include "gui/chat/ChatPage.h"
#include "gui/toolkit/MessageBox.h"
#include "gui/toolkit/Theme.h"
#include "TestHost.h"
#include "UiDriver.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QString Accounts = "Servers/Data/Accounts";

} // namespace

// The program put together: an account login joins the online list and its log-off leaves it, other
// logins leave the file alone; the chat page in the main window with the side bar's indicator.
// With VELMORA_SCREENSHOT_DIR set, the chat page and the indicator are saved as pictures there.
class ChatShellTest : public QObject
{
    Q_OBJECT

private:
    TestHost m_host;
    // Serves as the program's app data folder for the whole run (set in initTestCase);
    // QTemporaryDir removes it when the test object is destroyed.
    QTemporaryDir m_dir;
    // Rebuilt by each loggedIn call and reset in cleanup.
    std::unique_ptr<AppShell> m_shell;

    QByteArray online() const
    {
        QFile file(m_host.path(Accounts + "/online.log"));
        // A file that can't be opened reads as "<missing>", so it never compares equal to an
        // expected list, not even an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    void put(const QString& name, const QByteArray& bytes)
    {
        // The bytes travel as base64 and are decoded on the host, so "\r\n", commas and UTF-8
        // survive the shell unchanged; ">" replaces the whole file.
        QCOMPARE(m_host.shell("mkdir -p ~/" + Accounts + " && printf %s " + QString::fromLatin1(bytes.toBase64()) +
                              " | base64 -d > ~/" + Accounts + "/" + name),
                 0);
    }

    // A shell logged in with the host's credentials (a saved login, no window in between).
    AppShell& loggedIn()
    {
        LoginState state;
        state.Settings().Host = m_host.host;
        state.Settings().Port = m_host.port;
        state.Settings().Username = m_host.user;
        state.Settings().Password = m_host.password;
        // This is the same path init deletes before each test, so only the login written here is
        // on disk.
        state.SetCurrentLoginFile(SavedLogins::LoginIniPath());
        SavedLogins::WriteLogin(state);
        m_shell = std::make_unique<AppShell>();
        m_shell->Timers()->BuildThreads();
        // StopTimers runs both before and after BeginLogin; the tests then start chat checks
        // themselves with CheckMessagesUpdate instead of waiting on timers.
        m_shell->Timers()->StopTimers();
        m_shell->Logins()->BeginLogin();
        m_shell->Timers()->StopTimers();
        return *m_shell;
    }

    static void save(QWidget* widget, const QString& name)
    {
        // With the variable unset, save does nothing, so the tests pass without writing any
        // picture.
        const QString dir = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            QVERIFY(widget->grab().save(QDir(dir).filePath(name)));
    }

private slots:
    void initTestCase()
    {
        QString error;
        if (!TestHost::load(m_host, &error))
            QFAIL(qPrintable(error));
        QVERIFY(m_dir.isValid());
        // Set before any shell is built, so saved logins land in the temporary folder.
        AppData::SetAppDataFolder(m_dir.path());
        MessageBox::setTestMode(true);
        // Pictures show the program as it looks.
        if (qEnvironmentVariableIsSet("VELMORA_SCREENSHOT_DIR"))
            Theme::Apply(*qApp);
    }

    void init()
    {
        LoginState::Instance().Reset();
        MessageBox::clearHistory();
        QFile::remove(SavedLogins::LoginIniPath());
        // mkdir -p makes sure the folder exists, so cd succeeds and the command returns 0 even on
        // a fresh host.
        QCOMPARE(m_host.shell("mkdir -p ~/" + Accounts + " && cd ~/" + Accounts +
                              " && rm -f online.log messages.log .online.log.lock .messages.log.lock"),
                 0);
    }

    void cleanup()
    {
        cancelDrivers();
        m_shell.reset();
    }

    void cleanupTestCase()
    {
        m_host.shell("cd ~/" + Accounts + " && rm -f online.log messages.log .online.log.lock .messages.log.lock");
    }

    void accountLoginsJoinTheOnlineList()
    {
        AppShell& app = loggedIn();
        LoginState& state = app.Logins()->State();
        // loggedIn wrote only host credentials, so the shell signs in by the Credentials method.
        QCOMPARE(state.Method(), LoginMethod::Credentials);
        put("online.log", "other,\r\n");

        // A credentials login neither adds nor removes a name.
        app.Logins()->LoginDone();
        // Byte for byte, including the "\r\n", which shows the file was not rewritten at all.
        QCOMPARE(online(), QByteArray("other,\r\n"));

        state.SetMethod(LoginMethod::Account);
        state.SetSignedInName("quinn");
        app.Logins()->LoginDone();
        // Joining rewrites the file: the "\r\n" written at the start is gone and the name follows
        // with a trailing comma.
        QCOMPARE(online(), QByteArray("other,quinn,"));
        app.Logins()->LoginDone(); // the same account on a second machine
        QCOMPARE(online(), QByteArray("other,quinn,"));

        app.Logins()->LogOff();
        // LogOff removes only its own name and keeps the other entry.
        QCOMPARE(online(), QByteArray("other,"));
        QVERIFY(MessageBox::history().isEmpty());
    }

    // The chat page in the main window, and the indicator once a message came while elsewhere.
    void chatPageInTheWindow()
    {
        AppShell& app = loggedIn();
        LoginState& state = app.Logins()->State();
        state.SetSignedInName("quinn");
        // Set before the page opens, so the page shows the user in this colour.
        app.Main()->Preferences().ChatColor = 0x0000FF;
        const QDateTime now = QDateTime::currentDateTime();
        QString file;
        const struct
        {
            const char* user;
            quint32 color;
            const char* text;
        } lines[] = {
            {"alice", 0x00FFBF00, "Morning! Is the survival server up again?"},
            {"bob", 0x0000A5FF, "Yes - restarted it after the backup, took a minute."},
            {"carol", 0x00A040A0,
             "Thanks. I'll add the new plugin this evening; it needs a restart too, so expect a short break."},
            {"quinn", 0x000000FF, "Sounds good \u2014 I'll tell the players."},
        };
        for (const auto& line : lines)
            file += "\n" + UserChat::NewMessage(line.user, line.color, QString::fromUtf8(line.text), now).ToString();
        // Each line starts with "\n", the same form append uses in the host chat test, and put
        // replaces any earlier file.
        put("messages.log", file.toUtf8());

        MainWindow* main = app.Main();
        main->resize(1100, 700);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QSignalSpy checked(app.Chat(), &ChatController::messagesChecked);
        main->ShowPage(MainWindow::PageChat);
        // Showing the chat page starts a check; waiting on messagesChecked ensures the four rows
        // are loaded before they are counted.
        QVERIFY(checked.wait(10000));
        QCOMPARE(main->Chat()->Model()->rowCount(), 4);
        QCOMPARE(main->Chat()->ChattingAsName(), QString("quinn"));
        main->Chat()->MessageBox()->setText("On my way");
        // Gives the window time to repaint the typed text before it is grabbed.
        QTest::qWait(100);
        save(main, "chat-page.png");

        // Elsewhere, a new message lights the indicator; opening the page puts it out.
        main->ShowPage(MainWindow::PageServers);
        // put replaces the file, so the whole text is written again with one more line at its end.
        put("messages.log",
            (file + "\n" + UserChat::NewMessage("bob", 0x0000A5FF, "Done, all back.", now).ToString()).toUtf8());
        checked.clear();
        app.Chat()->CheckMessagesUpdate();
        QVERIFY(checked.wait(10000));
        QLabel* indicator = main->Sidebar()->NewMessageMarker();
        QVERIFY(!indicator->isHidden());
        QTest::qWait(100);
        save(main, "chat-indicator.png");
        main->ShowPage(MainWindow::PageChat);
        QVERIFY(indicator->isHidden());
        // Five rows: the four earlier lines plus the one added while the user was elsewhere.
        QCOMPARE(main->Chat()->Model()->rowCount(), 5);
    }
};

QTEST_MAIN(ChatShellTest)
#include "ChatShellTest.moc"
