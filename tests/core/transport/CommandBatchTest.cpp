#include "core/transport/CommandBatch.h"
#include "TestSession.h"

#include <QtTest>

// Several commands answered by one: each section must come back exactly as if it had run alone,
// whatever it prints, and a section that did not run must never read as one that did.
class CommandBatchTest : public QObject
{
    Q_OBJECT

private:
    TestHost m_host;
    TestSession m_session;

    TCommandResult alone(const QString& command) { return m_session.runner->Run(command, true); }

private slots:
    void initTestCase()
    {
        QString error;
        if (!TestHost::load(m_host, &error) || !m_session.open(m_host, &error))
            QFAIL(qPrintable(error));
    }

    // Every row runs alone and inside a batch between two other sections; the three answers of the
    // batch must be those of the commands alone.
    void sectionsAsAlone_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("plain output") << "echo one; echo two";
        QTest::newRow("no line end") << "printf 'no end'";
        QTest::newRow("trailing empty lines") << "printf 'a\\n\\n\\n'";
        QTest::newRow("nothing at all") << "true";
        QTest::newRow("both streams, failed") << "echo out; echo err >&2; printf 'err2\\n\\n' >&2; exit 3";
        QTest::newRow("exit ends only its section") << "echo before; exit 7; echo after";
        QTest::newRow("reads input: sees its end") << "cat; echo done";
        QTest::newRow("marker-like output") << "printf '\\n@@batch-00 0 0\\n\\n@@batch-00.\\n'";
        QTest::newRow("big output") << "head -c 3000000 /dev/zero | tr '\\0' 'y'";
        QTest::newRow("binary") << "printf '\\001\\002\\377\\376\\r\\n'";
        QTest::newRow("killed by a signal") << "sh -c 'kill -9 $$'";
        QTest::newRow("percent and quotes") << "printf '%s\\n' \"%d %s '\\\"\"";
    }

    void sectionsAsAlone()
    {
        QFETCH(QString, command);
        const TCommandResult single = alone(command);

        CommandBatch batch;
        const int before = batch.Add("echo first");
        const int section = batch.Add(command);
        const int after = batch.Add("echo last >&2; exit 2");
        batch.Parse(alone(batch.Command()));
        QVERIFY(batch.Ran(before) && batch.Ran(section) && batch.Ran(after));
        QCOMPARE(batch.Result(before).StdOut, QByteArray("first\n"));
        QCOMPARE(batch.Result(before).ExitStatus, 0);
        const TCommandResult got = batch.Result(section);
        QCOMPARE(got.StdOut, single.StdOut);
        QCOMPARE(got.StdErr, single.StdErr);
        if (command.contains("kill -9"))
            QCOMPARE(got.ExitStatus, 128 + 9); // a section's shell reports a signal as 128 + its number
        else
            QCOMPARE(got.ExitStatus, single.ExitStatus);
        QCOMPARE(batch.Result(after).StdErr, QByteArray("last\n"));
        QCOMPARE(batch.Result(after).ExitStatus, 2);
    }

    // Shell text between sections: variables for later sections, and sections run only when needed.
    void conditionalSections()
    {
        CommandBatch batch;
        batch.AddShell("v=$(echo 42)");
        const int shown = batch.Add("echo \"$v\"");
        batch.AddShell("if [ \"$v\" = 41 ]; then");
        const int skipped = batch.Add("echo never");
        batch.AddShell("fi");
        const int last = batch.Add("echo last");
        batch.Parse(alone(batch.Command()));
        QCOMPARE(batch.Result(shown).StdOut, QByteArray("42\n"));
        QVERIFY(!batch.Ran(skipped));
        QCOMPARE(batch.Result(skipped).ExitStatus, -1);
        QVERIFY(!batch.Result(skipped).ok());
        QVERIFY(batch.Result(skipped).StdOut.isEmpty());
        QCOMPARE(batch.Result(last).StdOut, QByteArray("last\n"));
    }

    // An answer cut short (a dropped connection) leaves the sections after the cut without answer,
    // with the failure of the whole.
    void cutAnswer()
    {
        CommandBatch batch;
        const int first = batch.Add("echo first");
        const int second = batch.Add("echo second");
        TCommandResult whole = alone(batch.Command());
        whole.StdOut.chop(3);
        whole.ExitStatus = -1;
        whole.TransportFailure = true;
        whole.Failure = "Connection lost";
        batch.Parse(whole);
        QVERIFY(batch.Ran(first));
        QCOMPARE(batch.Result(first).StdOut, QByteArray("first\n"));
        QVERIFY(!batch.Ran(second));
        QCOMPARE(batch.Result(second).Failure, QString("Connection lost"));
        QVERIFY(batch.Result(second).TransportFailure);
    }

    // Two batches never share a marker.
    void markersDiffer()
    {
        CommandBatch a;
        CommandBatch b;
        a.Add("true");
        b.Add("true");
        QVERIFY(a.Command() != b.Command());
    }

    void cleanupTestCase() { m_session.close(); }
};

QTEST_GUILESS_MAIN(CommandBatchTest)
#include "CommandBatchTest.moc"
