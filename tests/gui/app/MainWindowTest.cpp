/*
 * Checks MainWindow and AppTimers offscreen: how FormData reads and writes config.ini in a
 * temporary app-data folder, which page ShowPage lands on for given rights and which chat interval
 * follows, the side bar buttons and width limits, when the refresh thread polls, and how closing
 * behaves. BusyRunner lets a test switch CommandBusy on and off, which makes polling and timer
 * work skip. Before each test config.ini is deleted, the LoginState singleton is reset and the
 * message history is cleared, so no test sees another's settings or boxes.
 */
#include "gui/app/MainWindow.h"
#include "core/access/LoginState.h"
#include "core/platform/AppDataFolder.h"
#include "gui/app/AppShell.h"
#include "gui/app/AppTimers.h"
#include "gui/app/SideBar.h"
#include "gui/app/SideBarButton.h"
#include "gui/toolkit/MessageBox.h"
#include "RecordingRunner.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QScreen>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

namespace {

// A runner whose busy flag the test sets.
class BusyRunner : public RecordingRunner
{
public:
    // Read by CommandBusy; tests flip it between waits.
    bool busy = false;
    bool CommandBusy() const override { return busy; }
};

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    // A missing file yields "<missing>", so a failed comparison shows the cause instead of an
    // empty value.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // True only if the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Counts the polls made within a while.
int pollsDuring(int& polls, int milliseconds)
{
    // polls is raised by a callback; qWait runs the event loop, so the result is how many polls
    // happened during the wait.
    const int before = polls;
    QTest::qWait(milliseconds);
    return polls - before;
}

} // namespace

// The main window: config.ini, pages, side bar, timers and refresh thread, shutdown.
class MainWindowTest : public QObject
{
    Q_OBJECT

private:
    // Set as the app-data folder, so config.ini is written here and removed with the folder.
    QTemporaryDir m_dir;
    QString configPath() const { return m_dir.filePath("config.ini"); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        AppData::SetAppDataFolder(m_dir.path());
        MessageBox::setTestMode(true);
    }

    void init()
    {
        QFile::remove(configPath());
        LoginState::Instance().Reset();
        MessageBox::clearHistory();
    }

    void firstStartIsCentredWithDefaults()
    {
        MainWindow window;
        // With no file, loading gives defaults and centres the window on the primary screen's free
        // area: for a 1920-wide area and an 800-wide window, x is (1920 - 800) / 2 = 560.
        QVERIFY(window.FormData(true));
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(window.geometry().topLeft(), QPoint(area.x() + (area.width() - window.width()) / 2,
                                                     area.y() + (area.height() - window.height()) / 2));
        const UserSettings& settings = window.Preferences();
        QCOMPARE(settings.SidebarWidth, 305);
        QCOMPARE(settings.FriendlyConfig, true);
        QCOMPARE(settings.KeepLogs, false);
        QCOMPARE(settings.ChatColor, 16760576);
        QCOMPARE(settings.AutoUpdateChat, true);
        QCOMPARE(settings.ChatSounds, true);
        QCOMPARE(window.SidebarWidth(), 305);

        // Loading alone creates no file; FormData(false) is what writes it.
        QVERIFY(!QFile::exists(configPath()));
        QVERIFY(window.FormData(false));
        const QRect bounds = window.geometry();
        // The exact text: Positions with State=0 and the window bounds, then Settings keys in this
        // spelling and order, with booleans written as 1 or 0.
        QCOMPARE(readBytes(configPath()),
                 QString("[Positions]\nState=0\nLeft=%1\nTop=%2\nWidth=%3\nHeight=%4\n"
                         "[Settings]\nSidebarWidth=305\nFriendlyConfig=1\nKeepLogs=0\nChat Color=16760576\n"
                         "Auto Update chat=1\nChat sounds=1\n")
                     .arg(bounds.x())
                     .arg(bounds.y())
                     .arg(bounds.width())
                     .arg(bounds.height())
                     .toUtf8());
    }

    void maximizedWindowKeepsItsNormalBounds()
    {
        const QRect normal(100, 80, 900, 650);
        {
            MainWindow window;
            window.FormData(true);
            // The normal bounds are set before maximizing; they are what must be stored.
            window.setGeometry(normal);
            window.SetSidebarWidth(250);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            window.showMaximized();
            QTRY_VERIFY(window.isMaximized());
            QTRY_VERIFY(window.geometry() != normal);
            // Written while maximized: State=2, but Left, Top, Width and Height are still the
            // normal bounds rather than the maximized geometry.
            QVERIFY(window.FormData(false));
        }
        const QByteArray stored = readBytes(configPath());
        QVERIFY2(stored.startsWith("[Positions]\nState=2\nLeft=100\nTop=80\nWidth=900\nHeight=650\n"
                                   "[Settings]\nSidebarWidth=250\n"),
                 stored.constData());

        MainWindow next;
        QVERIFY(next.FormData(true));
        // The loaded state asks for maximizing before the window is ever shown.
        QVERIFY(next.windowState() & Qt::WindowMaximized);
        next.show();
        QVERIFY(QTest::qWaitForWindowExposed(&next));
        QTRY_VERIFY(next.isMaximized());
        QCOMPARE(next.SidebarWidth(), 250);
        // Restoring the window gives the stored bounds back.
        next.showNormal();
        QTRY_COMPARE(next.geometry(), normal);
    }

    void chatSwitchesFromFile_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("autoUpdateChat");
        QTest::addColumn<bool>("chatSounds");
        QTest::newRow("sounds off, background updates as stored")
            << QByteArray("[Settings]\nAuto Update chat=1\nChat sounds=0\n") << true << false;
        QTest::newRow("both off") << QByteArray("[Settings]\nAuto Update chat=0\nChat sounds=0\n") << false << false;
        // Keys missing from the file leave both switches at their default of true.
        QTest::newRow("keys missing keep the defaults") << QByteArray("[Settings]\nKeepLogs=1\n") << true << true;
    }

    void chatSwitchesFromFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, autoUpdateChat);
        QFETCH(bool, chatSounds);
        QVERIFY(writeBytes(configPath(), file));
        MainWindow window;
        QSignalSpy loaded(&window, &MainWindow::settingsLoaded);
        QVERIFY(window.FormData(true));
        // settingsLoaded fires once per load.
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(window.Preferences().AutoUpdateChat, autoUpdateChat);
        QCOMPARE(window.Preferences().ChatSounds, chatSounds);
        // The settings page shows them, and a change is stored at once.
        window.ShowPage(MainWindow::PageSettings);
        // CheckBox2 holds background chat updates and CheckBox3 chat sounds.
        auto* background = window.findChild<QCheckBox*>("CheckBox2");
        auto* sounds = window.findChild<QCheckBox*>("CheckBox3");
        QVERIFY(background && sounds);
        QCOMPARE(background->isChecked(), autoUpdateChat);
        QCOMPARE(sounds->isChecked(), chatSounds);
        sounds->click();
        // One click changes the preference at once, without a separate save step.
        QCOMPARE(window.Preferences().ChatSounds, !chatSounds);
    }

    void showPage_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("perms"); // bits of TMainPerms
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("chatInterval");
        // Rights travel as a bit mask with one bit per TMainPerms value, turned back into a set by
        // FromBits.
        const int viewUsers = 1 << int(TMainPerms::ViewUsers);
        const int globalChat = 1 << int(TMainPerms::GlobalChat);
        // A disabled access, the credentials login, is shown every page; with an enabled access,
        // users needs ViewUsers and chat needs GlobalChat, and a refused page lands on index 6.
        QTest::newRow("credentials login sees users") << false << 0 << 3 << 3 << 4000;
        QTest::newRow("credentials login sees chat") << false << 0 << 4 << 4 << 2000;
        QTest::newRow("users without ViewUsers") << true << globalChat << 3 << 6 << 4000;
        QTest::newRow("users with ViewUsers") << true << viewUsers << 3 << 3 << 4000;
        QTest::newRow("chat without GlobalChat") << true << viewUsers << 4 << 6 << 4000;
        QTest::newRow("chat with GlobalChat") << true << globalChat << 4 << 4 << 2000;
        QTest::newRow("settings need nothing") << true << 0 << 2 << 2 << 4000;
        QTest::newRow("about needs nothing") << true << 0 << 5 << 5 << 4000;
        QTest::newRow("servers need nothing") << true << 0 << 0 << 0 << 4000;
    }

    void showPage()
    {
        QFETCH(bool, enabled);
        QFETCH(int, perms);
        QFETCH(int, index);
        QFETCH(int, shown);
        QFETCH(int, chatInterval);
        TAccess access;
        access.Enabled = enabled;
        access.FPerms = TMainPermsSet::FromBits(quint8(perms));

        MainWindow window;
        window.SetAccess(&access);
        BusyRunner runner;
        AppTimers timers(&window, &runner);
        QObject::connect(&window, &MainWindow::pageShown, &timers, &AppTimers::PageChanged);
        // Passing through chat and then servers changes the interval before the page under test is
        // shown, so the final interval is set by that page.
        window.ShowPage(MainWindow::PageChat); // start from another interval
        window.ShowPage(MainWindow::PageServers);
        window.ShowPage(index);
        QCOMPARE(window.CurrentPage(), shown);
        auto* pages = window.findChild<QStackedWidget*>("Pages");
        QCOMPARE(pages->currentIndex(), shown);
        // The chat interval is 2000 only while the chat page is shown, and 4000 otherwise.
        QCOMPARE(timers.MessageUpdater()->interval(), chatInterval);
        // The close button of a side page leads back to the server page.
        auto* close = window.findChild<QWidget*>("PageCloseButton");
        // The close button shows on every page except the server page, index 0.
        QCOMPARE(close->isVisibleTo(&window), shown != 0);
    }

    void sideBarButtons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("hint");
        // Log off and create server only emit signals, so the window stays on page 0.
        QTest::addColumn<int>("page"); // -1: no page change
        QTest::newRow("settings") << "SettingsButton" << 0 << "Open Settings" << 2;
        QTest::newRow("about") << "AboutButton" << 1 << "About Velmora" << 5;
        QTest::newRow("log off") << "LogOffButton" << 2 << "Log off" << -1;
        QTest::newRow("users") << "UsersButton" << 3 << "View all users" << 3;
        QTest::newRow("chat") << "ChatButton" << 4 << "Open chat" << 4;
        QTest::newRow("create server") << "CreateServerButton" << 5 << "Create new server" << -1;
    }

    void sideBarButtons()
    {
        QFETCH(QString, name);
        QFETCH(int, tag);
        QFETCH(QString, hint);
        QFETCH(int, page);
        MainWindow window;
        auto* button = window.findChild<SideBarButton*>(name);
        QVERIFY(button);
        QCOMPARE(button->Tag(), tag);
        QCOMPARE(button->toolTip(), hint);

        // Hovering shows picture tag * 2 + 1, leaving shows tag * 2.
        QCOMPARE(button->PictureNumber(), tag * 2);
        // The enter event carries the same point as local, scene and global position.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(button, &enter);
        // For tag 3 the picture is 6 at rest and 7 under the pointer.
        QCOMPARE(button->PictureNumber(), tag * 2 + 1);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(button, &leave);
        QCOMPARE(button->PictureNumber(), tag * 2);

        QSignalSpy logOff(&window, &MainWindow::logOffRequested);
        QSignalSpy create(&window, &MainWindow::createServerRequested);
        button->click();
        if (page >= 0)
            QCOMPARE(window.CurrentPage(), page);
        else
            QCOMPARE(window.CurrentPage(), 0);
        // Each of these two signals fires once, and only from its own button.
        QCOMPARE(logOff.count(), tag == SideBar::TagLogOff ? 1 : 0);
        QCOMPARE(create.count(), tag == SideBar::TagCreateServer ? 1 : 0);
    }

    void sideBarWidth_data()
    {
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("serverList");
        // Widths are clamped to the range 100 to 600 (40 becomes 100, 900 becomes 600), and the
        // server list panel shows from 176 upward.
        QTest::newRow("below the minimum") << 40 << 100 << false;
        QTest::newRow("just too narrow for the list") << 175 << 175 << false;
        QTest::newRow("wide enough for the list") << 176 << 176 << true;
        QTest::newRow("design width") << 305 << 305 << true;
        QTest::newRow("above the maximum") << 900 << 600 << true;
    }

    void sideBarWidth()
    {
        QFETCH(int, requested);
        QFETCH(int, width);
        QFETCH(bool, serverList);
        MainWindow window;
        window.resize(1200, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.SetSidebarWidth(requested);
        // QTRY is needed because the layout applies the width only after pending events run.
        QTRY_COMPARE(window.Sidebar()->width(), width);
        QCOMPARE(window.SidebarWidth(), width);
        QTRY_COMPARE(window.Sidebar()->ServerListPanel()->isVisible(), serverList);
    }

    void refreshPollsOnlyWhenAllowed()
    {
        MainWindow window;
        BusyRunner runner;
        AppTimers timers(&window, &runner);
        // A 40 ms interval makes polls frequent enough to count within short waits.
        timers.Refresh()->SetInterval(40);
        int polls = 0;
        timers.SetStatusPoll([&] { ++polls; });
        timers.BuildThreads();
        QVERIFY(timers.MessageUpdater()->isActive());

        // The thread is built, but a hidden window gets no polls.
        QCOMPARE(pollsDuring(polls, 300), 0); // hidden
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_VERIFY(polls >= 2);

        // While the runner reports busy, polling is skipped.
        runner.busy = true;
        QCOMPARE(pollsDuring(polls, 300), 0);
        runner.busy = false;
        QTRY_VERIFY(pollsDuring(polls, 200) > 0);

        // A minimized window gets no polls either; restoring and activating it brings them back.
        window.showMinimized();
        QTRY_VERIFY(window.isMinimized());
        QCOMPARE(pollsDuring(polls, 300), 0);
        window.showNormal();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_VERIFY(pollsDuring(polls, 200) > 0);

        // StopTimers pauses the refresh thread until ResumeTimers.
        timers.StopTimers();
        QVERIFY(timers.Refresh()->IsPaused());
        QCOMPARE(pollsDuring(polls, 300), 0);
        timers.ResumeTimers();
        QTRY_VERIFY(pollsDuring(polls, 200) > 0);
        // Ends the threads, allowing up to 6000 ms.
        QVERIFY(timers.EndThreads(6000));
    }

    void failingPollShowsBackgroundError()
    {
        MainWindow window;
        BusyRunner runner;
        AppTimers timers(&window, &runner);
        timers.Refresh()->SetInterval(40);
        int polls = 0;
        timers.SetStatusPoll([&] {
            ++polls;
            // Every poll throws, so the first one already fails.
            throw std::runtime_error("no server running on /tmp/tmux-1000/default");
        });
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        timers.BuildThreads();
        // The failure is reported once, then the refresh pauses, so polls stays at 1 and no
        // further boxes appear.
        QTRY_COMPARE(MessageBox::history().size(), 1);
        const MessageBox::Shown box = MessageBox::history().first();
        QCOMPARE(box.title, QString("Background Error"));
        QCOMPARE(box.text, QString("There was a background updater error. We stopped the service. Error Detailes: "
                                   "no server running on /tmp/tmux-1000/default"));
        QCOMPARE(box.kind, TDialogKind::Error);
        QVERIFY(timers.Refresh()->IsPaused());
        QCOMPARE(pollsDuring(polls, 300), 0);
        QCOMPARE(polls, 1);
        // The next ResumeTimers (a login) starts it again.
        timers.ResumeTimers();
        QTRY_VERIFY(polls >= 2);
        QVERIFY(timers.EndThreads(6000));
    }

    void timersStartDisabled()
    {
        MainWindow window;
        BusyRunner runner;
        AppTimers timers(&window, &runner);
        for (QTimer* timer : {timers.ConsoleUpdate(), timers.OnlineUpdate(), timers.ErrorChecker(),
                              timers.MessageUpdater(), timers.ButtonCooldown()})
            QVERIFY2(!timer->isActive(), qPrintable(timer->objectName()));
        // Every timer starts inactive, with these default intervals.
        QCOMPARE(timers.ConsoleUpdate()->interval(), 1000);
        QCOMPARE(timers.OnlineUpdate()->interval(), 3000);
        QCOMPARE(timers.ErrorChecker()->interval(), 2000);
        QCOMPARE(timers.MessageUpdater()->interval(), 4000);
        QCOMPARE(timers.ButtonCooldown()->interval(), 500);
        timers.ConsoleUpdate()->start();
        timers.OnlineUpdate()->start();
        // StopTimers also stops timers that were started directly.
        timers.StopTimers();
        QVERIFY(!timers.ConsoleUpdate()->isActive());
        QVERIFY(!timers.OnlineUpdate()->isActive());
    }

    void timerWorkSkipsWhileBusyAndStopsOnFailure()
    {
        MainWindow window;
        BusyRunner runner;
        AppTimers timers(&window, &runner);
        QTimer* console = timers.ConsoleUpdate();
        console->setInterval(20);
        int ticks = 0;
        bool fail = false;
        timers.ConnectTimerWork(
            console,
            [&] {
                ++ticks;
                if (fail)
                    throw std::runtime_error("capture-pane failed");
            },
            true);
        runner.busy = true;
        console->start();
        QTest::qWait(150);
        // At a 20 ms interval several ticks would fire within 150 ms, but none of them runs the
        // work while busy.
        QCOMPARE(ticks, 0);
        runner.busy = false;
        QTRY_VERIFY(ticks >= 2);
        fail = true;
        // A throwing tick stops the timer, and unlike the refresh poll it shows no message box.
        QTRY_VERIFY(!console->isActive());
        QVERIFY(MessageBox::history().isEmpty());
    }

    void closeGuardKeepsTheWindowOpen()
    {
        MainWindow window;
        bool allow = false;
        int asked = 0;
        window.SetCloseGuard([&] {
            ++asked;
            return allow;
        });
        window.show();
        // A guard that returns false keeps the window visible and starts no teardown.
        QVERIFY(!window.close());
        QVERIFY(window.isVisible());
        QVERIFY(!window.TearingDown());
        allow = true;
        QVERIFY(window.close());
        // The guard is asked on each close attempt, twice here.
        QCOMPARE(asked, 2);
    }

    void closingEndsAPausedThreadAndWritesSettings()
    {
        AppShell shell;
        AppTimers* timers = shell.Timers();
        // The real 3-second interval is used, then paused, to show that a paused thread does not
        // hold up closing.
        timers->BuildThreads(); // the real 3-second refresh
        timers->StopTimers();
        QVERIFY(timers->Refresh()->IsPaused());
        shell.Main()->show();
        QVERIFY(QTest::qWaitForWindowExposed(shell.Main()));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(shell.Main()->close());
        // Closing has to end the paused thread well within 6 seconds.
        QVERIFY(clock.elapsed() < 6000);
        QVERIFY(timers->Refresh()->IsFinished());
        QVERIFY(!timers->Refresh()->ThreadsRunning());
        QVERIFY(QFile::exists(configPath()));
        // Closing also writes config.ini and clears the login method to None.
        QCOMPARE(LoginState::Instance().Method(), LoginMethod::None);
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
