/*
 * Exercises TCommandRunner over a live session opened once in initTestCase. The tests cover how
 * RunCommand turns the exit status and standard error into its bool and text, and that timers keep
 * firing while CommandBusy is set. They also check the commandStarted and commandFinished signals
 * and that stream progress arrives on the calling thread. The last test covers the counting of
 * transport failures: on reaching MaxServerErrors the forced log-off handler runs and ESilentAbort
 * is thrown.
 */
#include "core/platform/SilentAbort.h"
#include "TestSession.h"

#include <QThread>
#include <QTimer>
#include <QtTest>

// The command runner's results, its busy flag and the forced log-off after transport failures.
class CommandRunnerTest : public QObject
{
    Q_OBJECT

private:
    TestHost m_host;
    TestSession m_session;

private slots:
    void initTestCase()
    {
        QString error;
        if (!TestHost::load(m_host, &error) || !m_session.open(m_host, &error))
            QFAIL(qPrintable(error));
    }

    void results_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("errShow");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("data");
        // On success data holds standard output alone. On failure with errShow it is "Error Code",
        // the exit status and standard error, so exit 1 with "bad" gives "Error Code1: bad\n".
        // Without errShow it is empty.
        QTest::newRow("success keeps stdout unchanged") << "printf 'a\\nb\\n'" << true << true << "a\nb\n";
        QTest::newRow("success with stderr gives stdout only") << "echo out; echo noise >&2" << true << true << "out\n";
        QTest::newRow("failure without errShow is empty") << "echo out; echo bad >&2; exit 1" << false << false << "";
        QTest::newRow("failure with errShow") << "echo bad >&2; exit 1" << true << false << "Error Code1: bad\n";
        QTest::newRow("exit code 2") << "ls /no/such/dir" << true << false
                                     << "Error Code2: ls: cannot access '/no/such/dir': No such file or directory\n";
        QTest::newRow("failure with empty stderr") << "false" << true << false << "Error Code1: ";
    }

    void results()
    {
        QFETCH(QString, command);
        QFETCH(bool, errShow);
        QFETCH(bool, ok);
        QFETCH(QString, data);
        // Starting from "stale" shows that RunCommand overwrites the text even when it fails and
        // returns nothing.
        QString got = "stale";
        QCOMPARE(m_session.runner->RunCommand(command, got, errShow, false), ok);
        QCOMPARE(got, data);
        // Non-zero exits on the host are not transport failures, so the server error count stays
        // at zero.
        QCOMPARE(m_session.runner->ServerErrorCount(), 0);
    }

    void eventsFlowWhileBusy()
    {
        // Timers fire during a command and see the busy flag; the caller still gets a plain result.
        TCommandRunner& runner = *m_session.runner;
        int ticks = 0;
        int busyTicks = 0;
        QTimer timer;
        timer.setInterval(50);
        connect(&timer, &QTimer::timeout, [&] {
            ++ticks;
            if (runner.CommandBusy())
                ++busyTicks;
        });
        timer.start();
        QString data;
        QVERIFY(runner.RunCommand("sleep 1; echo done", data, true, true));
        timer.stop();
        QCOMPARE(data, QString("done\n"));
        // A 1 s sleep with a 50 ms timer allows about 20 ticks; at least 10 must land while busy,
        // and ticks equal to busyTicks means no tick fell outside the command.
        QVERIFY(busyTicks >= 10);
        QCOMPARE(ticks, busyTicks);
        QVERIFY(!runner.CommandBusy());
    }

    void startedAndFinishedSignals()
    {
        QSignalSpy started(m_session.runner.get(), &TCommandRunner::commandStarted);
        QSignalSpy finished(m_session.runner.get(), &TCommandRunner::commandFinished);
        QString data;
        m_session.runner->RunCommand("true", data, true, true);
        m_session.runner->RunCommand("false", data, true, false);
        QCOMPARE(started.count(), 2);
        // The first argument of commandStarted follows the fourth RunCommand argument: true for
        // the first call, false for the second.
        QCOMPARE(started.at(0).at(0).toBool(), true);
        QCOMPARE(started.at(1).at(0).toBool(), false);
        QCOMPARE(finished.count(), 2);
    }

    void streamProgressArrivesOnCallerThread()
    {
        TExecIo io;
        QByteArray received;
        io.WriteOutput = [&](const char* data, qint64 size) {
            received.append(data, int(size));
            return true;
        };
        QList<qint64> seen;
        QThread* callerThread = QThread::currentThread();
        bool wrongThread = false;
        // Only the second count is recorded; its last value must equal the 3000000 bytes the
        // command printed.
        io.Progress = [&](qint64, qint64 in) {
            wrongThread |= QThread::currentThread() != callerThread;
            seen.append(in);
        };
        QString data;
        QVERIFY(m_session.runner->RunStreamCommand("head -c 3000000 /dev/zero; sleep 0.5", io, data));
        QVERIFY(!wrongThread);
        QVERIFY(!seen.isEmpty());
        QCOMPARE(seen.last(), qint64(3000000));
        QCOMPARE(received.size(), 3000000);
    }

    void fifthTransportFailureLogsOff()
    {
        TestSession broken;
        QString error;
        QVERIFY(broken.open(m_host, &error));
        // With the connection closed, every command fails in the transport with status -1 and the
        // message checked below.
        broken.session->CloseConnection();
        int logOffs = 0;
        broken.runner->SetForcedLogOffHandler([&] { ++logOffs; });
        QString data;
        // Failures 1 to MaxServerErrors - 1 only raise the count, one per call, and must not call
        // the log-off handler.
        for (int i = 1; i < TCommandRunner::MaxServerErrors; ++i) {
            QVERIFY(!broken.runner->RunCommand("true", data, true, false));
            QCOMPARE(data, QString("Error Code-1: LibSsh2 session is not connected and authorised"));
            QCOMPARE(broken.runner->ServerErrorCount(), i);
        }
        QCOMPARE(logOffs, 0);
        // The MaxServerErrors-th failure calls the handler once and throws ESilentAbort even with
        // errShow false; the busy flag must be cleared after the throw.
        QVERIFY_THROWS_EXCEPTION(ESilentAbort, broken.runner->RunCommand("true", data, false, false));
        QCOMPARE(logOffs, 1);
        QVERIFY(!broken.runner->CommandBusy());

        // Host-side failures do not count.
        QVERIFY(!m_session.runner->RunCommand("exit 3", data, true, false));
        QCOMPARE(m_session.runner->ServerErrorCount(), 0);
    }
};

QTEST_GUILESS_MAIN(CommandRunnerTest)
#include "CommandRunnerTest.moc"
