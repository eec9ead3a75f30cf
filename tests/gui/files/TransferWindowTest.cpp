/*
 * Tests TransferWindow as RemoteFiles::WriteFileStream drives it, using runners that take the
 * place of the link. SteppingRunner reads an upload in 17000-byte chunks and reports progress
 * after each one. Its hooks let a test read the window's labels and bar during the transfer. A
 * single window, parented to a shown 900x600 widget, serves every test. realUpload instead sends
 * 30 MiB to the test host, with GatedRunner holding the upload half-way while a timer reads and
 * grabs the window.
 */
#include "gui/files/TransferWindow.h"
#include "core/remotefs/RemoteFiles.h"
#include "GatedRunner.h"
#include "RecordingRunner.h"
#include "TestSession.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QtTest>

namespace {

// Takes an upload's bytes in steps of 17000 and reports each step, as a slow link would.
class SteppingRunner : public RecordingRunner
{
public:
    // Called once before any byte is read; AfterStep is called after each chunk.
    std::function<void()> BeforeFirstStep;
    std::function<void()> AfterStep;

    TCommandResult RunStream(const QString& command, TExecIo& io, bool silent = false) override
    {
        Q_UNUSED(command);
        Q_UNUSED(silent);
        if (BeforeFirstStep)
            BeforeFirstStep();
        char buffer[17000];
        qint64 sent = 0;
        // Stops when ReadInput returns zero or less. Progress gets the running total and 0 as its
        // second argument, e.g. 17000, 34000, … 100000 for a 100000-byte upload.
        for (qint64 count; (count = io.ReadInput(buffer, sizeof buffer)) > 0;) {
            sent += count;
            if (io.Progress)
                io.Progress(sent, 0);
            if (AfterStep)
                AfterStep();
        }
        // A default-built result, which WriteFileStream takes as success in these tests.
        return TCommandResult();
    }
};

} // namespace

// The transfer window as a RemoteFiles upload drives it.
class TransferWindowTest : public QObject
{
    Q_OBJECT

private:
    QWidget m_main;
    TransferWindow* m_window = nullptr;

    QString text(const char* name) const { return m_window->findChild<QLabel*>(name)->text(); }
    int progress() const { return m_window->findChild<QProgressBar*>("Progress")->value(); }
    QString amounts() const { return "Data transferred: " + text("Transfer_Data") + " / " + text("Transfer_Max"); }

private slots:
    void initTestCase()
    {
        // The C locale fixes the number format of the amounts, e.g. "97.65 KB" with a dot.
        QLocale::setDefault(QLocale::c());
        m_main.setGeometry(200, 150, 900, 600);
        m_main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_main));
        m_window = new TransferWindow(&m_main);
    }

    void windowShape()
    {
        QCOMPARE(m_window->windowTitle(), QString("Working. Please wait"));
        QVERIFY(!(m_window->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(m_window->windowFlags() & Qt::WindowSystemMenuHint));
        QVERIFY(!(m_window->windowFlags() & Qt::WindowMinMaxButtonsHint));
        QVERIFY(!m_window->isModal());
    }

    void stepsOfALargeUpload()
    {
        SteppingRunner runner;
        QStringList seen;
        QList<int> percents;
        bool centred = false;
        runner.BeforeFirstStep = [&] {
            QVERIFY(m_window->TransferVisible());
            seen << text("Title") + " | " + text("Subtitle") + " | " + amounts();
            percents << progress();
            // Centred means within 2 pixels of the main widget's centre, counted as Manhattan
            // length.
            centred = (m_window->frameGeometry().center() - m_main.frameGeometry().center()).manhattanLength() <= 2;
            // Escape does not take the window away in the middle of a transfer.
            QTest::keyClick(m_window, Qt::Key_Escape);
            QVERIFY(m_window->TransferVisible());
        };
        runner.AfterStep = [&] {
            seen << amounts();
            percents << progress();
        };
        RemoteFiles files(runner, m_window);
        QVERIFY(files.WriteFileStream("~/Servers/x/big.bin", QByteArray(100000, 'x')));
        // 100000 bytes make five chunks of 17000 and a last one of 15000. 17000/1024 shows as 16.6
        // KB, 100000/1024 as 97.65 KB, and each step adds 17 percent until 100.
        QCOMPARE(seen, QStringList({"Uploading large file | This may take a while | Data transferred: 0B / 97.65 KB",
                                    "Data transferred: 16.6 KB / 97.65 KB", "Data transferred: 33.2 KB / 97.65 KB",
                                    "Data transferred: 49.8 KB / 97.65 KB", "Data transferred: 66.4 KB / 97.65 KB",
                                    "Data transferred: 83 KB / 97.65 KB", "Data transferred: 97.65 KB / 97.65 KB"}));
        QCOMPARE(percents, QList<int>({0, 17, 34, 51, 68, 85, 100}));
        QVERIFY(centred);
        QVERIFY(!m_window->TransferVisible());
    }

    void smallUploadShowsNothing()
    {
        SteppingRunner runner;
        bool shown = false;
        runner.AfterStep = [&] { shown |= m_window->TransferVisible(); };
        RemoteFiles files(runner, m_window);
        // 16999 bytes fit in one chunk, and the window is never seen during or after it.
        QVERIFY(files.WriteFileStream("~/Servers/x/small.bin", QByteArray(16999, 'x')));
        QVERIFY(!shown);
        QVERIFY(!m_window->TransferVisible());
    }

    // A real upload to the test host, held half-way so that the window can be looked at.
    void realUpload()
    {
        VELMORA_REQUIRE_TEST_HOST(host);
        TestSession session;
        QString error;
        QVERIFY2(session.open(host, &error), qPrintable(error));
        const qint64 size = 30 * 1024 * 1024;
        GatedRunner::Hold gate;
        // Holds the stream at 15 MiB, half of 30 MiB, which the window shows as 15 MB / 30 MB and
        // 50 percent.
        gate.holdAt = size / 2;
        GatedRunner runner(*session.runner, gate);
        RemoteFiles files(runner, m_window);

        QString during;
        int percent = -1;
        QTimer look;
        look.setInterval(20);
        // Every 20 ms the timer checks the gate. Once the stream is held and not yet released, it
        // waits 250 ms for progress to settle, records the amounts and percent, and grabs the
        // window into the screenshot folder or the working directory. It then releases the stream.
        connect(&look, &QTimer::timeout, [&] {
            if (!gate.held || gate.released)
                return;
            QTest::qWait(250); // a few progress ticks
            during = amounts();
            percent = progress();
            const QString shot =
                qEnvironmentVariable("VELMORA_SCREENSHOT_DIR", QDir::currentPath()) + "/transfer-window.png";
            m_window->grab().save(shot);
            gate.released = true;
        });
        look.start();
        QByteArray data(int(size), 'v');
        QVERIFY2(files.WriteFileStream("~/transfer-window.bin", data), qPrintable(files.LastError()));
        QCOMPARE(during, QString("Data transferred: 15 MB / 30 MB"));
        QCOMPARE(percent, 50);
        QVERIFY(!m_window->TransferVisible());
        // The host file's size equals what was sent, so the hold dropped nothing.
        QCOMPARE(QFileInfo(host.path("transfer-window.bin")).size(), size);
        host.shell("rm -f ~/transfer-window.bin");
    }
};

QTEST_MAIN(TransferWindowTest)
#include "TransferWindowTest.moc"
