/*
 * Times the command runner's wait window against real commands run through a test session. While
 * RunCommand blocks, a 20 ms sampler keeps firing from event processing and records a Timeline:
 * when the window first showed, when it first hid again, whether the main window stayed enabled,
 * and the counter's last text. The controller links runner, wait window and main window; the tests
 * check its delay before showing, how long it stays after a command, the cases where it never
 * shows, and that commands run back to back share one showing.
 */
#include "gui/toolkit/WaitWindow.h"
#include "gui/toolkit/WaitWindowController.h"
#include "TestSession.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QtTest>

namespace {

// What the wait window and the main window looked like while and after a command ran.
struct Timeline
{
    // -1 marks a moment never reached; the other values are milliseconds since run() started its
    // clock.
    qint64 commandEnd = -1;
    qint64 firstShown = -1;
    qint64 hidden = -1; // first moment it was hidden again after having shown
    bool mainEnabledWhileShown = false;
    bool mainEnabledAtEnd = false;
    QString lastElapsed; // the counter's last text while shown
};

} // namespace

// The wait window of the command runner, timed against real commands on the test host.
class WaitWindowTest : public QObject
{
    Q_OBJECT

private:
    TestHost m_host;
    TestSession m_session;

    Timeline run(QWidget& main, WaitWindow& wait, const QString& command, bool silent, int watchAfterMs)
    {
        Timeline timeline;
        QElapsedTimer clock;
        QTimer sampler;
        sampler.setInterval(20);
        connect(&sampler, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            if (wait.isVisible()) {
                if (timeline.firstShown < 0)
                    timeline.firstShown = now;
                // OR-ing keeps one enabled sample enough to fail the check.
                timeline.mainEnabledWhileShown |= main.isEnabled();
                timeline.lastElapsed = wait.ElapsedText();
            } else if (timeline.firstShown >= 0 && timeline.hidden < 0) {
                timeline.hidden = now;
            }
        });
        clock.start();
        sampler.start();
        QString data;
        m_session.runner->RunCommand(command, data, true, silent);
        timeline.commandEnd = clock.elapsed();
        // Watching after the command lets the delayed hide be sampled; the sampler is stopped
        // before the final enabled state is read.
        QTest::qWait(watchAfterMs);
        sampler.stop();
        timeline.mainEnabledAtEnd = main.isEnabled();
        return timeline;
    }

private slots:
    void initTestCase()
    {
        QString error;
        // Host and session are opened once for every test; either failure aborts with its error
        // text.
        if (!TestHost::load(m_host, &error) || !m_session.open(m_host, &error))
            QFAIL(qPrintable(error));
    }

    void threeSecondCommand()
    {
        QWidget main;
        main.resize(600, 400);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        WaitWindow wait;
        WaitWindowController controller(m_session.runner.get(), &wait, &main);

        // sleep 3 ends near 3000 ms; the window must appear 450 to 1200 ms in and leave 900 to
        // 1800 ms after the end, so 1800 ms of watching covers the hide.
        const Timeline t = run(main, wait, "sleep 3", false, 1800);
        QVERIFY2(t.commandEnd >= 2900, qPrintable(QString::number(t.commandEnd)));
        QVERIFY2(t.firstShown >= 450 && t.firstShown <= 1200, qPrintable(QString::number(t.firstShown)));
        QVERIFY(t.hidden > 0);
        const qint64 afterEnd = t.hidden - t.commandEnd;
        QVERIFY2(afterEnd >= 900 && afterEnd <= 1800, qPrintable(QString::number(afterEnd)));
        QVERIFY(!t.mainEnabledWhileShown);
        QVERIFY(t.mainEnabledAtEnd);
        // The counter ran with the command: about 4 seconds from its start when the window went.
        QVERIFY2(t.lastElapsed == "3s" || t.lastElapsed == "4s", qPrintable(t.lastElapsed));
        QCOMPARE(wait.windowTitle(), QString("Contacting Minecraft Server Host"));
        QCOMPARE(wait.findChild<QLabel*>("Label1")->text(), QString("Sending server request..."));
        QCOMPARE(wait.findChild<QLabel*>("Label2")->text(), QString("Please wait while we contact the server"));
        QCOMPARE(wait.findChild<QLabel*>("Label3")->text(), QString("Time Ellapsed"));
    }

    void neverShown_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<bool>("transferShowing");
        QTest::addColumn<bool>("mainShown");
        // Each row removes one reason to show: 0.2 s ends before the earliest show time, and the
        // others run 1.2 s but are silent, have a transfer window showing, or have the main window
        // hidden.
        QTest::newRow("quick command") << "sleep 0.2" << false << false << true;
        QTest::newRow("silent command") << "sleep 1.2" << true << false << true;
        QTest::newRow("transfer window showing") << "sleep 1.2" << false << true << true;
        QTest::newRow("main window hidden") << "sleep 1.2" << false << false << false;
    }

    void neverShown()
    {
        QFETCH(QString, command);
        QFETCH(bool, silent);
        QFETCH(bool, transferShowing);
        QFETCH(bool, mainShown);
        QWidget main;
        if (mainShown) {
            main.show();
            QVERIFY(QTest::qWaitForWindowExposed(&main));
        }
        WaitWindow wait;
        WaitWindowController controller(m_session.runner.get(), &wait, &main);
        // The controller asks this callback; a true answer here must keep the wait window hidden.
        controller.SetTransferVisible([&] { return transferShowing; });
        const Timeline t = run(main, wait, command, silent, 300);
        QCOMPARE(t.firstShown, qint64(-1));
        QCOMPARE(main.isEnabled(), true);
    }

    void commandsInARowKeepOneWindow()
    {
        QWidget main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        WaitWindow wait;
        WaitWindowController controller(m_session.runner.get(), &wait, &main);
        int hides = 0;
        int shows = 0;
        bool wasVisible = false;
        QTimer sampler;
        sampler.setInterval(10);
        connect(&sampler, &QTimer::timeout, [&] {
            // Only changes of visibility are counted, so a window that stays up across all three
            // commands gives one show and one hide.
            if (wait.isVisible() != wasVisible)
                ++(wait.isVisible() ? shows : hides);
            wasVisible = wait.isVisible();
        });
        sampler.start();
        QString data;
        for (int i = 0; i < 3; ++i)
            m_session.runner->RunCommand("sleep 0.8", data, true, false);
        QTRY_VERIFY_WITH_TIMEOUT(!wait.isVisible(), 3000);
        QTest::qWait(50);
        QCOMPARE(shows, 1);
        QCOMPARE(hides, 1);
        QVERIFY(main.isEnabled());
    }
};

// QTEST_MAIN supplies main(); the moc include is needed for the Q_OBJECT class in this .cpp.
QTEST_MAIN(WaitWindowTest)
#include "WaitWindowTest.moc"
