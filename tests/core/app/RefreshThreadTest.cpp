/*
 * Exercises RefreshThread, which on each interval hands a step to the owner's thread while the
 * gate returns true, and can be paused, resumed, stopped and awaited with WaitDone. The tests use
 * short intervals and QTRY/qWait, which process events so that queued steps actually run on this
 * thread. One test blocks without processing events to show that a stop does not wait for a step
 * still in the queue. A thrown exception pauses the thread and emits stepFailed with its text;
 * ESilentAbort does neither.
 */
#include "core/app/RefreshThread.h"
#include "core/platform/SilentAbort.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

#include <stdexcept>

// The refresh thread: steps on the owner's thread, the gate, pausing between steps, the end.
class RefreshThreadTest : public QObject
{
    Q_OBJECT

private slots:
    void stepsRunOnTheOwnersThreadWhileTheGateIsOpen()
    {
        RefreshThread thread;
        thread.SetInterval(50);
        int steps = 0;
        bool onOwner = true;
        bool open = true;
        thread.SetStep([&] {
            ++steps;
            // &= keeps false once any step runs off the test object's thread.
            onOwner &= QThread::currentThread() == this->thread();
        });
        thread.SetGate([&] { return open; });
        thread.Start();
        QTRY_VERIFY_WITH_TIMEOUT(steps >= 3, 5000);
        QVERIFY(onOwner);

        // The 100 ms grace lets a step already handed over finish. The following 400 ms, eight 50
        // ms intervals, must then pass without a single step.
        open = false;
        QTest::qWait(100);
        const int closedAt = steps;
        QTest::qWait(400);
        QCOMPARE(steps, closedAt);
        thread.Stop();
        QVERIFY(thread.WaitDone(1000));
    }

    void pauseWaitsForARunningStepAndHoldsFurtherOnes()
    {
        RefreshThread thread;
        thread.SetInterval(20);
        int steps = 0;
        bool finishedWhilePaused = false;
        thread.SetStep([&] {
            ++steps;
            if (steps == 1) {
                // Paused in the middle of a step: the step still runs to its end.
                thread.Pause();
                QTest::qWait(200);
                finishedWhilePaused = thread.IsPaused();
            }
        });
        thread.Start();
        QTRY_COMPARE_WITH_TIMEOUT(steps, 1, 5000);
        // 400 ms is twenty 20 ms intervals, and the step count must stay at 1 throughout.
        QTest::qWait(400);
        QCOMPARE(steps, 1);
        QVERIFY(finishedWhilePaused);

        thread.Resume();
        QTRY_VERIFY_WITH_TIMEOUT(steps >= 2, 5000);
        thread.Stop();
        QVERIFY(thread.WaitDone(1000));
    }

    void stopEndsAPausedThreadWithinTheWait()
    {
        // Stop followed by Resume must end the thread well under one second, so stopping does not
        // wait out the 3-second interval.
        RefreshThread thread; // the real 3-second interval
        thread.SetStep([] {});
        thread.Start();
        thread.Pause();
        QTest::qWait(50);
        QElapsedTimer clock;
        clock.start();
        thread.Stop();
        thread.Resume();
        QVERIFY(thread.WaitDone(6000));
        QVERIFY(clock.elapsed() < 1000);
        QVERIFY(thread.IsFinished());
    }

    void stopWhileAStepIsQueuedDoesNotWaitForIt()
    {
        // The owner is busy elsewhere (here: blocked in WaitDone) when the step is handed over:
        // the end must not wait for a step that cannot run.
        RefreshThread thread;
        thread.SetInterval(10);
        int steps = 0;
        thread.SetStep([&] { ++steps; });
        thread.Start();
        // msleep blocks the event loop, so handed-over steps stay queued.
        QThread::msleep(100); // no events processed: a step is waiting in the queue
        thread.Stop();
        QVERIFY(thread.WaitDone(1000));
        // Any queued step that was still deliverable would run here; a count of 0 shows the stop
        // dropped it.
        QCoreApplication::processEvents();
        QCOMPARE(steps, 0);
    }

    void failingStepPausesAndTellsWhy()
    {
        RefreshThread thread;
        thread.SetInterval(20);
        int steps = 0;
        thread.SetStep([&] {
            ++steps;
            throw std::runtime_error("tmux: lost server");
        });
        QSignalSpy failed(&thread, &RefreshThread::stepFailed);
        thread.Start();
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 5000);
        // The signal carries the exception's what() text.
        QCOMPARE(failed.at(0).at(0).toString(), QString("tmux: lost server"));
        // After one failure the thread stays paused: across 200 ms, ten intervals, the step is not
        // retried.
        QVERIFY(thread.IsPaused());
        QTest::qWait(200);
        QCOMPARE(steps, 1);
        thread.Stop();
        QVERIFY(thread.WaitDone(1000));
    }

    void silentAbortIsNoFailure()
    {
        RefreshThread thread;
        thread.SetInterval(20);
        int steps = 0;
        thread.SetStep([&] {
            ++steps;
            throw ESilentAbort();
        });
        QSignalSpy failed(&thread, &RefreshThread::stepFailed);
        thread.Start();
        // At least two steps prove ESilentAbort did not pause the thread.
        QTRY_VERIFY_WITH_TIMEOUT(steps >= 2, 5000);
        QCOMPARE(failed.count(), 0);
        thread.Stop();
        QVERIFY(thread.WaitDone(1000));
    }
};

QTEST_GUILESS_MAIN(RefreshThreadTest)
#include "RefreshThreadTest.moc"
