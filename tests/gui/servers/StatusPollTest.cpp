#include "core/access/LoginState.h"
#include "core/remotefs/RemoteFiles.h"
#include "gui/app/AppTimers.h"
#include "gui/app/MainWindow.h"
#include "gui/servers/ServerController.h"
#include "gui/servers/ServerListPanel.h"
#include "gui/toolkit/MessageBox.h"
#include "RecordingRunner.h"

#include <QListView>
#include <QToolButton>
#include <QtTest>

namespace {

const QString ListCommand = "tmux list-s -F \"#{session_name},#{session_created}\"";

int listings(const RecordingRunner& runner)
{
    return int(runner.commands().count(ListCommand));
}

} // namespace

// The status poll as the background refresh thread runs it: a listing it cannot read pauses the
// thread behind a "Background Error" box; a reload starts it again.
class StatusPollTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { MessageBox::setTestMode(true); }

    void badEpochPausesThePoll()
    {
        LoginState::Instance().Reset();
        MessageBox::clearHistory();
        MainWindow window;
        RecordingRunner runner;
        RemoteFiles files(runner);
        ServerController servers(runner, files, LoginState::Instance().Access());
        AppTimers timers(&window, &runner);
        servers.SetTimerHooks([&] { timers.StopTimers(); }, [&] { timers.ResumeTimers(); });
        timers.SetStatusPoll(
            [&] { servers.SubmitStatusPoll([&](const QString& error) { timers.StatusPollFailed(error); }); });
        timers.Refresh()->SetInterval(40);

        // One server, then a listing whose second line has no number for its creation time.
        runner.queue(0, "lobby,1700000000\n");            // sessions
        runner.queue(0, "Lobby,lobby,lobby,paper.jar\n"); // info.conf
        runner.queue(0, "\n");                            // icons
        servers.ReloadServers();
        QCOMPARE(servers.Registry().GetState(0), TServState::Started);
        runner.queue(0, "lobby,1700000000\nsurvival,soon\n");

        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        MessageBox::setNextAnswer(mrOk);
        timers.BuildThreads();
        QTRY_COMPARE(MessageBox::history().size(), 1);
        const MessageBox::Shown box = MessageBox::history().first();
        QCOMPARE(box.title, QString("Background Error"));
        QCOMPARE(box.text, QString("There was a background updater error. We stopped the service. Error Detailes: "
                                   "'soon' is not a valid integer value"));
        QCOMPARE(box.kind, TDialogKind::Error);
        QVERIFY(timers.Refresh()->IsPaused());
        const int polled = listings(runner);
        QTest::qWait(300);
        QCOMPARE(listings(runner), polled);
        // What was known before stays shown.
        QCOMPARE(servers.Registry().GetState(0), TServState::Started);

        // The reload button resumes the polling.
        QTest::mouseClick(servers.ListPanel()->ReloadButton(), Qt::LeftButton);
        QVERIFY(!timers.Refresh()->IsPaused());
        QTRY_VERIFY(listings(runner) > polled + 2);
        QCOMPARE(MessageBox::history().size(), 1);
        QVERIFY(timers.EndThreads(6000));
    }
};

QTEST_MAIN(StatusPollTest)
#include "StatusPollTest.moc"
