#include "core/transport/CommandRunner.h"
#include "core/transport/RemoteWorkGate.h"
#include "TestSession.h"

#include <QApplication>
#include <QLineEdit>
#include <qpa/qwindowsysteminterface.h>
#include <QTimer>
#include <QtTest>

// The user's keyboard and mouse while the runner works: a command the user waits for holds them
// back until it is done; a background command leaves them alone.
class RunnerInputTest : public QObject
{
    Q_OBJECT

private:
    TestHost m_host;
    TestSession m_session;
    QLineEdit* m_edit = nullptr;

    // A key typed as the window system hands it over: queued, and handled by whichever event loop
    // runs next, unless that loop holds user input back.
    void typeKey()
    {
        QWindow* window = m_edit->window()->windowHandle();
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
            window, QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
            window, QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    }

private slots:
    void initTestCase()
    {
        QString error;
        if (!TestHost::load(m_host, &error) || !m_session.open(m_host, &error))
            QFAIL(qPrintable(error));
        m_edit = new QLineEdit;
        m_edit->show();
        m_edit->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_edit));
        m_edit->setFocus();
    }

    void init() { m_edit->clear(); }

    void cleanupTestCase()
    {
        delete m_edit;
        m_session.close();
    }

    void backgroundCommandLeavesInputAlone()
    {
        bool done = false;
        QString output;
        m_session.runner->Submit(QStringLiteral("sleep 1; echo slept"), [&](const TCommandResult& result) {
            done = true;
            output = result.Output();
        });
        QVERIFY(m_session.runner->CommandBusy());
        typeKey();
        QTRY_COMPARE_WITH_TIMEOUT(m_edit->text(), QStringLiteral("a"), 700);
        QVERIFY(!done);
        QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
        QCOMPARE(output, QStringLiteral("slept\n"));
        QVERIFY(!m_session.runner->CommandBusy());
    }

    void commandTheUserWaitsForHoldsInput()
    {
        QString duringRun = QStringLiteral("<not seen>");
        bool timerWorkRan = false;
        // Timers still run inside the wait; the key typed there waits for the command.
        QTimer::singleShot(200, this, [&] { typeKey(); });
        QTimer::singleShot(600, this, [&] {
            duringRun = m_edit->text();
            timerWorkRan = m_session.runner->Gate().MayRun();
        });
        const TCommandResult result = m_session.runner->Run(QStringLiteral("sleep 1; echo slept"), true);
        QCOMPARE(result.Output(), QStringLiteral("slept\n"));
        QCOMPARE(duringRun, QString());
        QVERIFY(!timerWorkRan);
        QTRY_COMPARE(m_edit->text(), QStringLiteral("a"));
    }
};

QTEST_MAIN(RunnerInputTest)
#include "RunnerInputTest.moc"
