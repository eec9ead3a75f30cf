#include "core/servers/ConsoleDelta.h"
#include "core/servers/TmuxCommand.h"
#include "TestSession.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

// The console timer's capture asked for as a change: whatever the pane did, what is rebuilt must be
// exactly the whole capture, and an unchanged pane must cost a few bytes.
class ConsoleDeltaTest : public QObject
{
    Q_OBJECT

private:
    TestHost m_host;
    TestSession m_session;
    int m_wrong = 0; // rebuilt captures that were not the whole one

    TCommandResult whole() { return m_session.runner->Run(TmuxCommand::CapturePane("delta"), true); }

    // Appends lines to the log the pane follows and waits until the pane shows the last one.
    void print(const QString& lines, const QString& last)
    {
        QCOMPARE(m_host.shell("printf '%s\\n' " + lines + " >> ~/delta.log"), 0);
        QElapsedTimer timer;
        timer.start();
        while (!whole().StdOut.contains(last.toUtf8()) && timer.elapsed() < 10000)
            QThread::msleep(50);
        QVERIFY(whole().StdOut.contains(last.toUtf8()));
    }

    // One timer tick against the capture held; the capture it rebuilds must be the whole one.
    ConsoleDelta::Outcome tick(QByteArray& held, qsizetype* answerBytes = nullptr)
    {
        const ConsoleDelta delta(held);
        const TCommandResult answer = m_session.runner->Run(delta.Command("delta"), true);
        if (answerBytes)
            *answerBytes = answer.StdOut.size();
        TCommandResult capture;
        const ConsoleDelta::Outcome outcome = delta.Read(answer, capture);
        if (outcome == ConsoleDelta::Outcome::Rebuilt) {
            const TCommandResult now = whole();
            if (capture.StdOut != now.StdOut)
                ++m_wrong;
            held = now.StdOut;
        }
        return outcome;
    }

private slots:
    void initTestCase()
    {
        QString error;
        if (!TestHost::load(m_host, &error) || !m_session.open(m_host, &error))
            QFAIL(qPrintable(error));
    }

    void init()
    {
        m_host.shell("tmux kill-session -t '=delta' 2>/dev/null; seq -f 'old line %g' 1 400 > ~/delta.log");
        // A short history, so that it fills up: the limit holds for panes made while it is set.
        QCOMPARE(m_host.shell("tmux start-server \\; set-option -g history-limit 150 \\; new-session -d -s delta "
                              "-x 80 -y 24 'tail -n +1 -f ~/delta.log' \\; set-option -g history-limit 2000"),
                 0);
        print("'first ready'", "first ready");
    }

    void cleanup()
    {
        m_host.shell("tmux kill-session -t '=delta' 2>/dev/null");
        QCOMPARE(m_wrong, 0);
    }

    void changes()
    {
        QByteArray held;
        QCOMPARE(tick(held), ConsoleDelta::Outcome::Rebuilt);
        const qsizetype full = held.size();
        QVERIFY(full > 1000);

        // Nothing new: a few bytes, whatever the history.
        qsizetype bytes = 0;
        QCOMPARE(tick(held, &bytes), ConsoleDelta::Outcome::Unchanged);
        QVERIFY(bytes < 8);

        // New lines: about themselves and the screen.
        print("'new a' 'new b' 'new c'", "new c");
        QCOMPARE(tick(held, &bytes), ConsoleDelta::Outcome::Rebuilt);
        QVERIFY2(bytes < full / 2, qPrintable(QString::number(bytes)));

        // The history is full: its top lines leave as new ones come.
        print("$(seq -f 'more-%g' 1 200)", "more-200");
        QCOMPARE(tick(held), ConsoleDelta::Outcome::Rebuilt);
        print("'after the limit'", "after the limit");
        QCOMPARE(tick(held, &bytes), ConsoleDelta::Outcome::Rebuilt);
        QVERIFY2(bytes < full / 2, qPrintable(QString::number(bytes)));

        // Lines equal to the anchor all over: never a wrong capture.
        print("$(yes 'same-line' | head -n 120)", "same-line");
        QVERIFY(tick(held) != ConsoleDelta::Outcome::Failed);
        print("$(yes 'same-line' | head -n 3) 'end of same'", "end of same");
        const ConsoleDelta::Outcome repeated = tick(held);
        QVERIFY(repeated == ConsoleDelta::Outcome::Rebuilt || repeated == ConsoleDelta::Outcome::Mismatch);
        if (repeated == ConsoleDelta::Outcome::Mismatch)
            QCOMPARE(tick(held = QByteArray()), ConsoleDelta::Outcome::Rebuilt);

        // The history cleared: the whole capture again.
        QCOMPARE(m_host.shell("tmux clear-history -t '=delta:'"), 0);
        QCOMPARE(tick(held), ConsoleDelta::Outcome::Rebuilt);
        QCOMPARE(m_wrong, 0);
    }

    void sessionGone()
    {
        QByteArray held;
        QCOMPARE(tick(held), ConsoleDelta::Outcome::Rebuilt);
        QCOMPARE(m_host.shell("tmux kill-session -t '=delta'"), 0);
        const ConsoleDelta delta(held);
        TCommandResult capture;
        QCOMPARE(delta.Read(m_session.runner->Run(delta.Command("delta"), true), capture),
                 ConsoleDelta::Outcome::Failed);
        QCOMPARE(capture.ExitStatus, 1);
    }

    void cleanupTestCase()
    {
        m_host.shell("rm -f ~/delta.log");
        m_session.close();
    }
};

QTEST_GUILESS_MAIN(ConsoleDeltaTest)
#include "ConsoleDeltaTest.moc"
