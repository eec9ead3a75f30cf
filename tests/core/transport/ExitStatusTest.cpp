#include "TestSession.h"

#include <QtTest>

// The exit status of a command arrives after the end of its output streams; it must never be
// missed, or a failed command reads as a success.
class ExitStatusTest : public QObject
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

    void failuresStayFailures_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("data");
        QTest::newRow("status only") << "exit 3"
                                     << "Error Code3: ";
        QTest::newRow("with error output") << "echo bad >&2; exit 2"
                                           << "Error Code2: bad\n";
        QTest::newRow("with output") << "echo out; exit 1"
                                     << "Error Code1: ";
    }

    void failuresStayFailures()
    {
        QFETCH(QString, command);
        QFETCH(QString, data);
        // The race is short: repeat it.
        for (int i = 0; i < 100; ++i) {
            QString got;
            QVERIFY2(!m_session.runner->RunCommand(command, got, true, true), qPrintable(QString("run %1").arg(i)));
            QCOMPARE(got, data);
        }
    }

    // A command ended by a signal has no exit status; libssh2 reports 0 for it.
    void signalIsAFailure_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("signal");
        QTest::newRow("killed") << "kill -KILL $$"
                                << "KILL";
        QTest::newRow("terminated") << "kill -TERM $$"
                                    << "TERM";
        QTest::newRow("after some output") << "echo partial; echo half >&2; kill -KILL $$"
                                           << "KILL";
    }

    void signalIsAFailure()
    {
        QFETCH(QString, command);
        QFETCH(QString, signal);
        const TCommandResult result = m_session.runner->Run(command, true);
        QVERIFY(!result.ok());
        QCOMPARE(result.Signal, signal);
        QCOMPARE(result.ExitStatus, -1);
        QVERIFY(!result.TransportFailure);
        QVERIFY2(result.ErrorText().startsWith("Error Code-1: ended by signal SIG" + signal),
                 qPrintable(result.ErrorText()));
        QString data;
        QVERIFY(!m_session.runner->RunCommand(command, data, true, true));
        QCOMPARE(data, result.ErrorText());
        // The session goes on as before.
        QVERIFY(m_session.runner->RunCommand("echo still", data, true, true));
        QCOMPARE(data, QString("still\n"));
        QCOMPARE(m_session.runner->ServerErrorCount(), 0);
    }

    void cleanupTestCase() { m_session.close(); }
};

QTEST_GUILESS_MAIN(ExitStatusTest)
#include "ExitStatusTest.moc"
