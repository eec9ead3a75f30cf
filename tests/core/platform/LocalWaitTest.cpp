#include "core/platform/LocalWait.h"
#include "core/transport/RemoteWorkGate.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

namespace {

// Finishes wait from a thread of its own after ms.
std::thread finishLater(LocalWait& wait, int ms)
{
    return std::thread([&wait, ms] {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        wait.Finish();
    });
}

} // namespace

// The one wait for work on another thread: what runs meanwhile, what stays away, and the wait
// after the application was asked to quit.
class LocalWaitTest : public QObject
{
    Q_OBJECT

private slots:
    void finishedBeforeTheWaitReturnsAtOnce()
    {
        LocalWait wait;
        wait.Finish();
        QVERIFY(wait.Finished());
        int ticks = 0;
        QElapsedTimer clock;
        clock.start();
        wait.Wait([&] { ++ticks; }, 1000);
        QVERIFY(clock.elapsed() < 500);
        QCOMPARE(ticks, 1); // once at the end
    }

    // Timers and queued calls run on the waiting thread; so does the tick, every tickMs and at the end.
    void timersQueuedCallsAndTicksRunMeanwhile()
    {
        LocalWait wait;
        int timerShots = 0;
        QTimer timer;
        timer.setInterval(10);
        connect(&timer, &QTimer::timeout, this, [&] { ++timerShots; });
        timer.start();
        int ticks = 0;
        bool ticksOnThisThread = true;
        bool queuedCallRan = false;
        std::thread worker([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // The work asks the waiting thread something and waits for the answer.
            QMetaObject::invokeMethod(
                this, [&] { queuedCallRan = true; }, Qt::BlockingQueuedConnection);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            wait.Finish();
        });
        wait.Wait(
            [&] {
                ++ticks;
                ticksOnThisThread &= QThread::currentThread() == thread();
            },
            20);
        worker.join();
        QVERIFY(queuedCallRan);
        QVERIFY(timerShots >= 5);
        QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
        QVERIFY(ticksOnThisThread);
    }

    // While the user-interface thread waits, timer-driven remote work stays away, and what was put
    // off until no wait runs comes once the outermost wait has ended.
    void remoteWorkStaysAwayDuringAWait()
    {
        RemoteWorkGate gate;
        QVERIFY(gate.MayRun());
        QCOMPARE(LocalWait::UiDepth(), 0);

        int idleRuns = 0;
        LocalWait::WhenUiIdle([&] { ++idleRuns; });
        QCOMPARE(idleRuns, 1); // no wait: at once

        int depthInside = -1;
        int depthNested = -1;
        bool gateOpenInside = true;
        int idleRunsInside = -1;
        LocalWait outer;
        QTimer::singleShot(30, this, [&] {
            depthInside = LocalWait::UiDepth();
            gateOpenInside = gate.MayRun();
            LocalWait::WhenUiIdle([&] { ++idleRuns; });
            LocalWait inner;
            std::thread finisher = finishLater(inner, 50);
            QTimer::singleShot(10, this, [&] { depthNested = LocalWait::UiDepth(); });
            inner.Wait();
            finisher.join();
            idleRunsInside = idleRuns;
            outer.Finish();
        });
        outer.Wait();
        QCOMPARE(depthInside, 1);
        QCOMPARE(depthNested, 2);
        QVERIFY(!gateOpenInside);
        QCOMPARE(idleRunsInside, 1); // not when the inner wait ended: the outer one still ran
        QCOMPARE(LocalWait::UiDepth(), 0);
        QTRY_COMPARE(idleRuns, 2);
        QTest::qWait(50);
        QCOMPARE(idleRuns, 2);
        QVERIFY(gate.MayRun());
    }

    // A wait of another thread is not a wait of the user-interface thread.
    void waitsOfOtherThreadsDoNotCount()
    {
        std::atomic<bool> waiting{false};
        LocalWait wait;
        QThread* thread = QThread::create([&] {
            waiting = true;
            wait.Wait();
        });
        thread->start();
        QTRY_VERIFY(waiting);
        QTest::qWait(20);
        QCOMPARE(LocalWait::UiDepth(), 0);
        wait.Finish();
        QVERIFY(thread->wait(5000));
        delete thread;
    }

    void runOnThread()
    {
        Qt::HANDLE worker = nullptr;
        LocalWait::RunOnThread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            worker = QThread::currentThreadId();
        });
        QVERIFY(worker != nullptr);
        QVERIFY(worker != QThread::currentThreadId());
    }

    // Last: the application stays asked to quit from here on. No event loop can run any more; the
    // wait still ends with its work, still serves the work's questions, and does not spin meanwhile.
    void waitAfterQuitEndsWithTheWorkWithoutSpinning()
    {
        QCoreApplication::exit(0);
        LocalWait wait;
        int quitHandlerRuns = 0;
        wait.SetQuitHandler([&] { ++quitHandlerRuns; });
        bool answered = false;
        std::thread worker([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            QMetaObject::invokeMethod(
                this, [&] { answered = true; }, Qt::BlockingQueuedConnection);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            wait.Finish();
        });
        QElapsedTimer clock;
        clock.start();
        const std::clock_t cpuBefore = std::clock();
        wait.Wait();
        const double cpuMs = double(std::clock() - cpuBefore) * 1000.0 / CLOCKS_PER_SEC;
        const qint64 wallMs = clock.elapsed();
        worker.join();
        QVERIFY(answered);
        QCOMPARE(quitHandlerRuns, 1);
        QVERIFY(wallMs >= 550);
        // A spinning wait burns one core for the whole time.
        QVERIFY2(cpuMs < wallMs * 0.3, qPrintable(QStringLiteral("%1 ms of CPU in %2 ms").arg(cpuMs).arg(wallMs)));
        QCOMPARE(LocalWait::UiDepth(), 0);
    }
};

QTEST_GUILESS_MAIN(LocalWaitTest)
#include "LocalWaitTest.moc"
