/*
 * Drives the About page's update check against a separate process serving HTTPS under a
 * certificate authority made once in initTestCase, and against a closed port or a socket that
 * never answers. Message boxes and URL opening run in test mode, so answers are queued beforehand
 * and shown titles and opened links are read back from their histories; the installer launcher is
 * replaced by a counter. A check is followed through the page's Checking state, its server label
 * reading "checking..." until the button is enabled again, and the endProgramRequested signal. The
 * app data folder is a temporary directory whose config.ini is removed before each test.
 */
#include "gui/update/AboutPage.h"
#include "BuildConfig.h"
#include "core/platform/AppDataFolder.h"
#include "core/platform/LocalWait.h"
#include "gui/app/AppShell.h"
#include "gui/app/AppTimers.h"
#include "gui/app/MainWindow.h"
#include "gui/toolkit/MessageBox.h"
#include "gui/toolkit/UrlOpener.h"
#include "gui/update/UpdateUi.h"
#include "UpdateServiceProcess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Titles in the order the boxes were shown, for comparing with a row's expected list.
QStringList shownTitles()
{
    QStringList titles;
    for (const MessageBox::Shown& box : MessageBox::history())
        titles << box.title;
    return titles;
}

TAppVersion version(const QString& text)
{
    TAppVersion parsed;
    parsed.ParseVersion(text);
    return parsed;
}

QPushButton* checkButton(QWidget* page)
{
    return page->findChild<QPushButton*>(QStringLiteral("CheckUpdatesButton"));
}

QLabel* serverLabel(QWidget* page)
{
    return page->findChild<QLabel*>(QStringLiteral("ServerVersion"));
}

} // namespace

// The About page: its version labels, "Check for updates" against the real update service, the
// page or the whole window going away while the service is asked, and the four links.
class AboutPageTest : public QObject
{
    Q_OBJECT

private:
    // m_caDir holds the ca.pem that options() hands to the client as caFile; m_work is both the
    // app data folder and the download target.
    QTemporaryDir m_caDir;
    QTemporaryDir m_work;
    // Counts calls to the launcher installed in initTestCase; reset in init.
    int m_launches = 0;

    // timeoutMs defaults to the client's own; the stalled-service tests pass 60000 so that only
    // going away can end the query early.
    UpdateCheckOptions options(const QUrl& serviceUrl, int timeoutMs = UpdateClient::DefaultTimeoutMs) const
    {
        UpdateCheckOptions settings;
        settings.serviceUrl = serviceUrl;
        settings.caFile = m_caDir.filePath(QStringLiteral("ca.pem"));
        settings.installerPath = m_work.filePath(QStringLiteral("velmora-download.run"));
        settings.timeoutMs = timeoutMs;
        return settings;
    }

    static QUrl closedUrl()
    {
        // Used where no service is started; the check against it is expected to end as the
        // service-down row does, with a server error.
        return QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(UpdateServiceProcess::closedPort()));
    }

private slots:
    void initTestCase()
    {
        // Every service URL here is https, so the check cannot run without a TLS backend.
        QVERIFY2(QSslSocket::supportsSsl(), "Qt has no TLS backend");
        QVERIFY(m_caDir.isValid());
        QVERIFY(m_work.isValid());
        QString error;
        QVERIFY2(UpdateServiceProcess::makeTestCa(m_caDir.path(), &error), qPrintable(error));
        AppData::SetAppDataFolder(m_work.path());
        // This file is what the service process is told to serve through --installer.
        QFile served(m_work.filePath(QStringLiteral("served-installer")));
        QVERIFY(served.open(QIODevice::WriteOnly));
        served.write("#!/bin/sh\necho stand-in installer\n");
        // The launcher reports success without running anything, so a started installer only shows
        // up in m_launches.
        UpdateUi::setLauncher([this](const QString&, const QStringList&) {
            ++m_launches;
            return true;
        });
        MessageBox::setTestMode(true);
        UrlOpener::setTestMode(true);
    }

    void cleanupTestCase() { UpdateUi::setLauncher({}); }

    void init()
    {
        MessageBox::clearHistory();
        UrlOpener::clearOpened();
        m_launches = 0;
        // Removing config.ini lets failedCheckClosesTheMainWindow see it written again by the
        // shutdown.
        QFile::remove(m_work.filePath(QStringLiteral("config.ini")));
    }

    void versionLabels()
    {
        AboutPage page;
        page.SetCheckOptions(options(closedUrl()));
        page.PageShown();
        QCOMPARE(page.findChild<QLabel*>("AboutVersion")->text(), QStringLiteral("Version 1.11.4"));
        QCOMPARE(page.findChild<QLabel*>("ThisVersion")->text(), QStringLiteral("1.11.4"));
        QCOMPARE(serverLabel(&page)->text(), QStringLiteral("0.0.0"));
        page.SetServerVersion(version("1.12.3.7"));
        QCOMPARE(serverLabel(&page)->text(), QStringLiteral("1.12.3"));
        QVERIFY(checkButton(&page)->isEnabled());
        QCOMPARE(checkButton(&page)->text(), QStringLiteral("Check for updates"));
    }

    // A build without an update service: the page says so and offers no check.
    void updateChecksNotSetUp()
    {
        AboutPage page;
        page.SetCheckOptions(options(closedUrl()));
        QVERIFY(page.findChild<QLabel*>("UpdatesNotSetUp")->isHidden());

        UpdateCheckOptions none = options(QUrl());
        // An empty service URL switches an existing page into the not-set-up state: note visible,
        // label "-", button disabled.
        page.SetCheckOptions(none);
        page.PageShown();
        QLabel* note = page.findChild<QLabel*>("UpdatesNotSetUp");
        QVERIFY(!note->isHidden());
        QCOMPARE(note->text(), QStringLiteral("Update checks are not set up for this build."));
        QCOMPARE(page.findChild<QLabel*>("ThisVersion")->text(), QStringLiteral("1.11.4"));
        QCOMPARE(serverLabel(&page)->text(), QStringLiteral("-"));
        QVERIFY(!checkButton(&page)->isEnabled());
        // Even called directly, the check starts nothing and raises no box.
        page.CheckForUpdates();
        QVERIFY(!page.Checking());
        QCOMPARE(serverLabel(&page)->text(), QStringLiteral("-"));
        QVERIFY(MessageBox::history().isEmpty());
    }

    void checkForUpdates_data()
    {
        // service holds arguments for the service process, empty to check against closedUrl;
        // answers are queued in order for the boxes listed in boxes.
        QTest::addColumn<QStringList>("service"); // empty: no service
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("installerStarted");
        QTest::addColumn<bool>("endProgram");

        const QStringList withInstaller{"--updateurl", "https://127.0.0.1:{port}/installer"};
        const QStringList serverError{"Server error"};
        QTest::newRow("current version") << QStringList{"--version", "1.11.4"} + withInstaller << QList<int>{}
                                         << QStringList{} << "1.11.4" << false << false;
        QTest::newRow("newer without updateurl: silent") << QStringList{"--version", "2", "--omitUpdateurl"}
                                                         << QList<int>{} << QStringList{} << "2.0.0" << false << false;
        QTest::newRow("newer: installer started, the program ends")
            << QStringList{"--version", "1.12"} + withInstaller << QList<int>{mrOk} << QStringList{"New version found"}
            << "1.12.0" << true << true;
        // mrNone refuses the first box, and mrOk then answers the following "Canceled" box.
        QTest::newRow("newer refused: the program ends")
            << QStringList{"--version", "1.12"} + withInstaller << QList<int>{mrNone, mrOk}
            << QStringList{"New version found", "Canceled"} << "1.12.0" << false << true;
        QTest::newRow("newer, download fails: silent")
            << QStringList{"--version", "1.12", "--updateurl", "https://127.0.0.1:{port}/missing"} << QList<int>{mrOk}
            << QStringList{"New version found"} << "1.12.0" << false << false;
        // A failed check keeps the version reported before.
        QTest::newRow("service down: server error, the program ends")
            << QStringList{} << QList<int>{mrOk} << serverError << "1.11.4" << false << true;
        QTest::newRow("HTTP 500: server error, the program ends")
            << QStringList{"--answer500"} << QList<int>{mrOk} << serverError << "1.11.4" << false << true;
    }

    void checkForUpdates()
    {
        QFETCH(QStringList, service);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, boxes);
        QFETCH(QString, shown);
        QFETCH(bool, installerStarted);
        QFETCH(bool, endProgram);

        UpdateServiceProcess process;
        QUrl url = closedUrl();
        if (!service.isEmpty()) {
            QString error;
            QVERIFY2(process.start(m_caDir.path(),
                                   service + QStringList{"--installer", m_work.filePath("served-installer")}, &error),
                     qPrintable(error));
            url = process.url();
        }
        // All answers are queued before the click; pendingAnswers being 0 afterwards shows every
        // one was used.
        for (int answer : answers)
            MessageBox::setNextAnswer(TModalResult(answer));

        AboutPage page;
        page.SetCheckOptions(options(url));
        page.SetServerVersion(version("1.11.4"));
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QSignalSpy ends(&page, &AboutPage::endProgramRequested);
        // The download is waited for as every other work is: user input and timer-driven remote
        // work wait too.
        int deepestWait = 0;
        int ticksWhileAsking = 0;
        QTimer waits;
        waits.setInterval(1);
        connect(&waits, &QTimer::timeout, this, [&] {
            // deepestWait is the deepest LocalWait nesting seen; a tick counts toward
            // ticksWhileAsking only while a check runs outside any local wait.
            deepestWait = qMax(deepestWait, LocalWait::UiDepth());
            if (page.Checking() && LocalWait::UiDepth() == 0)
                ++ticksWhileAsking;
        });
        waits.start();

        QTest::mouseClick(checkButton(&page), Qt::LeftButton);
        // Right after the click the label and button change before any answer arrives.
        QCOMPARE(serverLabel(&page)->text(), QStringLiteral("checking..."));
        QVERIFY(!checkButton(&page)->isEnabled());
        QVERIFY(page.Checking());
        // The button coming back marks the end of the check, whatever its outcome.
        QTRY_VERIFY_WITH_TIMEOUT(checkButton(&page)->isEnabled(), 20000);

        QCOMPARE(serverLabel(&page)->text(), shown);
        QCOMPARE(page.findChild<QLabel*>("ThisVersion")->text(), QStringLiteral("1.11.4"));
        QCOMPARE(shownTitles(), boxes);
        QCOMPARE(MessageBox::pendingAnswers(), 0);
        QCOMPARE(m_launches, installerStarted ? 1 : 0);
        QCOMPARE(ends.count(), endProgram ? 1 : 0);
        // Only the two rows whose sole box is "New version found" download, so only they reach
        // wait depth 1; the refused row has two boxes and expects 0.
        const bool downloaded = boxes == QStringList{"New version found"};
        QCOMPARE(deepestWait, downloaded ? 1 : 0);
        // The service was asked off the user-interface thread: its events kept being handled meanwhile.
        QVERIFY(ticksWhileAsking > 0);
    }

    // Leaving the page and coming back while the service is asked keeps "checking..." until the answer.
    void pageLeftDuringTheCheck()
    {
        UpdateServiceProcess process;
        QString error;
        QVERIFY2(process.start(m_caDir.path(), {"--version", "1.11.4"}, &error), qPrintable(error));
        MainWindow window;
        window.About()->SetCheckOptions(options(process.url()));
        window.ShowPage(MainWindow::PageAbout);
        QWidget* page = window.About();
        // Switching pages away and back must not reset the label or re-enable the button while the
        // check runs.
        QTest::mouseClick(checkButton(page), Qt::LeftButton);
        window.ShowPage(MainWindow::PageServers);
        window.ShowPage(MainWindow::PageAbout);
        QCOMPARE(serverLabel(page)->text(), QStringLiteral("checking..."));
        QVERIFY(!checkButton(page)->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(checkButton(page)->isEnabled(), 20000);
        QCOMPARE(serverLabel(page)->text(), QStringLiteral("1.11.4"));
    }

    // The page, or the whole window, goes while the service holds the connection without answering:
    // the query is cut short at once and nothing is shown afterwards.
    void goingAwayDuringTheCheck_data()
    {
        // after is the delay before going away: 100 ms falls inside the page's CheckDelayMs pause,
        // and CheckDelayMs + 600 falls after the query has started.
        QTest::addColumn<int>("after");
        QTest::addColumn<bool>("wholeWindow");
        QTest::newRow("page gone during the pause") << 100 << false;
        QTest::newRow("page gone while asking") << AboutPage::CheckDelayMs + 600 << false;
        QTest::newRow("window closed while asking") << AboutPage::CheckDelayMs + 600 << true;
    }

    void goingAwayDuringTheCheck()
    {
        QFETCH(int, after);
        QFETCH(bool, wholeWindow);
        QTcpServer stalled;
        // The server listens but never replies, so a query to it would only end at the 60 s
        // timeout.
        QVERIFY(stalled.listen(QHostAddress::LocalHost));
        const QUrl url(QStringLiteral("https://127.0.0.1:%1/").arg(stalled.serverPort()));

        auto shell = std::make_unique<AppShell>();
        std::unique_ptr<AboutPage> page;
        AboutPage* checking = nullptr;
        if (wholeWindow) {
            shell->SetUpdateOptions(options(url, 60000));
            // The shell's threads are built and its timers stopped, so the check comes only from
            // the click.
            shell->Timers()->BuildThreads();
            shell->Timers()->StopTimers();
            shell->Main()->show();
            shell->Main()->ShowPage(MainWindow::PageAbout);
            checking = shell->Main()->About();
        } else {
            page = std::make_unique<AboutPage>();
            page->SetCheckOptions(options(url, 60000));
            page->show();
            checking = page.get();
        }
        QTest::mouseClick(checkButton(checking), Qt::LeftButton);
        QTest::qWait(after);
        QVERIFY(checking->Checking());

        // Going away must not wait for the stalled service (it would answer only after a minute).
        QElapsedTimer clock;
        clock.start();
        if (wholeWindow) {
            // close() must accept before the shell is destroyed with the query still outstanding.
            QVERIFY(shell->Main()->close());
            shell.reset();
        } else {
            page.reset();
        }
        // 10 s is far below the 60 s query timeout, so passing shows the query was cut short.
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        // Waiting afterwards gives a late result time to raise a box, which must not happen.
        QTest::qWait(300);
        QVERIFY(MessageBox::history().isEmpty());
    }

    // Signed in, a check that ends the program closes the main window: the usual shutdown runs.
    void failedCheckClosesTheMainWindow()
    {
        // The queued OK answers the server error box raised by the check against the closed port.
        MessageBox::setNextAnswer(mrOk);
        AppShell shell;
        shell.SetUpdateOptions(options(closedUrl()));
        shell.Timers()->BuildThreads();
        shell.Timers()->StopTimers();
        shell.Main()->show();
        QVERIFY(QTest::qWaitForWindowExposed(shell.Main()));
        shell.Main()->ShowPage(MainWindow::PageAbout);
        QTest::mouseClick(checkButton(shell.Main()->About()), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!shell.Main()->isVisible(), 20000);
        QCOMPARE(shownTitles(), QStringList{"Server error"});
        // A finished refresh thread and a rewritten config.ini show the normal shutdown ran after
        // the window closed.
        QVERIFY(shell.Timers()->Refresh()->IsFinished());
        QVERIFY(QFile::exists(m_work.filePath(QStringLiteral("config.ini"))));
    }

    void links_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("url");
        // Each row names a button by object name, its caption and the BuildConfig URL it must
        // open.
        QTest::newRow("tag 0") << "WebsiteButton"
                               << "Website" << BuildConfig::WebsiteUrl;
        QTest::newRow("tag 1") << "YouTubeButton"
                               << "YouTube" << BuildConfig::VideoUrl;
        QTest::newRow("tag 2") << "TwitterButton"
                               << "Twitter" << BuildConfig::SocialUrl;
        QTest::newRow("tag 3") << "EmailButton"
                               << "Email" << BuildConfig::MailUrl;
    }

    void links()
    {
        QFETCH(QString, button);
        QFETCH(QString, caption);
        QFETCH(QString, url);
        AboutPage page;
        auto* link = page.findChild<QPushButton*>(button);
        QVERIFY(link);
        QCOMPARE(link->text(), caption);
        QTest::mouseClick(link, Qt::LeftButton);
        // UrlOpener's list was cleared in init, so exactly one URL opened per click is expected.
        QCOMPARE(UrlOpener::opened(), QList<QUrl>{QUrl(url)});
    }
};

// QTEST_MAIN supplies main(); the moc include is needed for the Q_OBJECT class in this .cpp.
QTEST_MAIN(AboutPageTest)
#include "AboutPageTest.moc"
