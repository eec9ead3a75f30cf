/*
 * Drives the whole start-up through AppShell::Run against a real HTTPS update service process,
 * then checks how the update check ended: which message boxes appeared and in what order, whether
 * the downloaded installer reached the launcher, whether the login window was reached, and which
 * server version the About page holds. One test CA, made once, signs every service, and options()
 * points the check at it and at a scratch download path. A recording launcher replaces the real
 * one for the whole run. init empties the box queue, the recorded launches and the download file
 * before each test.
 */
#include "BuildConfig.h"
#include "gui/app/AppShell.h"
#include "gui/app/MainWindow.h"
#include "gui/toolkit/MessageBox.h"
#include "gui/toolkit/SplashWindow.h"
#include "gui/update/AboutPage.h"
#include "gui/update/UpdateUi.h"
#include "InstallerProcess.h"
#include "UiDriver.h"
#include "UpdateServiceProcess.h"

#include <QFile>
#include <QLabel>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Bytes of the served installer, 34 bytes repeated 500 times, so 17,000 in all; startUp compares
// the launched file with them, so equality means the download arrived whole.
const QByteArray Installer = QByteArray("#!/bin/sh\necho stand-in installer\n").repeated(500);

// Turns one recorded box into kind, buttons and title joined by "|", e.g. an error box with OK
// titled Server error becomes "error|ok|Server error", the form the expected lists use.
QString describe(const MessageBox::Shown& box)
{
    // Indexed by the integer value of the box kind, so the names must stay in the order of that
    // enum.
    static const char* kinds[] = {"information", "error", "critical", "question", "success", "warning", "star"};
    // Indexed the same way by the buttons value.
    static const char* buttons[] = {"ok", "yes-no", "yes-no-cancel"};
    return QStringLiteral("%1|%2|%3").arg(kinds[int(box.kind)], buttons[int(box.buttons)], box.title);
}

QStringList shownBoxes()
{
    QStringList boxes;
    // The list keeps the order of history(), so a QCOMPARE against it also checks which box came
    // first.
    for (const MessageBox::Shown& box : MessageBox::history())
        boxes << describe(box);
    return boxes;
}

// Counts paint events of one widget.
class PaintCounter : public QObject
{
public:
    // Grows with every Paint event of the filtered widget; the stall test compares growth, not the
    // total.
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Only counts: the base filter returns false, so the paint still reaches the widget.
        return QObject::eventFilter(watched, event);
    }
};

// What the stand-in launcher was asked to start.
struct TLaunch
{
    // The file the launcher was handed, compared with installerPath().
    QString path;
    QStringList arguments;
    // Read at launch time; empty when the file could not be opened.
    QByteArray content;
};

} // namespace

// The update check of the start-up sequence, run through AppShell::Run against the real update
// service: either the program ends, or start-up goes on to the login window (which the test quits).
class UpdateStartupTest : public QObject
{
    Q_OBJECT

private:
    // Holds the test CA written once by makeTestCa; every service is started with this folder and
    // options() trusts its ca.pem.
    QTemporaryDir m_caDir;
    // Scratch folder for the download target, the served installer, the XDG data home and the
    // scratch installation prefix.
    QTemporaryDir m_work;
    // Filled by the recording launcher and emptied in init, so each test sees only its own
    // launches.
    QList<TLaunch> m_launches;
    // Handed back to UpdateUi as the launch result; init sets it back to true.
    bool m_launcherStarts = true;

    // The download target; init deletes it, so a file left by an earlier test cannot decide the
    // existence checks.
    QString installerPath() const { return m_work.filePath(QStringLiteral("velmora-download.run")); }

    // All tests share these settings; only the service address differs, and an empty QUrl is the
    // no-service case.
    UpdateCheckOptions options(const QUrl& serviceUrl) const
    {
        UpdateCheckOptions settings;
        settings.serviceUrl = serviceUrl;
        settings.caFile = m_caDir.filePath(QStringLiteral("ca.pem"));
        settings.installerPath = installerPath();
        return settings;
    }

    // The stand-in launcher: records what it was asked to start, starts nothing.
    void useStandInLauncher()
    {
        // Installed in initTestCase and again after updateReplacesTheInstalledProgram, which swaps
        // in its own launcher for one run.
        UpdateUi::setLauncher([this](const QString& path, const QStringList& arguments) {
            QFile file(path);
            // The file is read the moment it is launched, and the launch is recorded even when it
            // cannot be opened.
            m_launches.append({path, arguments, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray()});
            return m_launcherStarts;
        });
    }

    // The whole start-up. True when it went on to the login window; the splash status then is kept.
    bool runStartup(AppShell& shell, QString* statusAtLogin = nullptr)
    {
        bool loginShown = false;
        // Registered before Run, so it is already waiting when the login window appears during
        // start-up.
        whenShown(QStringLiteral("LoginWindow"), [&](QWidget* window) {
            loginShown = true;
            if (statusAtLogin)
                *statusAtLogin = shell.Splash()->Status();
            // In the cases that reach the login, pressing Quit there is what ends the run.
            clickLater(window, QStringLiteral("QuitButton"));
        });
        shell.Run();
        // Drops watchers that never fired, such as the login watcher when the program ended at an
        // update box, so they cannot act in the next test.
        cancelDrivers();
        return loginShown;
    }

private slots:
    void initTestCase()
    {
        // The service speaks HTTPS only, so without a TLS backend no case could connect.
        QVERIFY2(QSslSocket::supportsSsl(), "Qt has no TLS backend");
        QVERIFY(m_caDir.isValid());
        QVERIFY(m_work.isValid());
        QString error;
        // Made once for all tests; the service certificates and the ca.pem that options() trusts
        // both come from this folder.
        QVERIFY2(UpdateServiceProcess::makeTestCa(m_caDir.path(), &error), qPrintable(error));
        // The start-up builds its local folder under the data home: keep it in the test's own folder.
        qputenv("XDG_DATA_HOME", m_work.filePath(QStringLiteral("data")).toLocal8Bit());
        // Served at GET /installer by every service that gets this file through --installer;
        // launches are compared with these bytes.
        QFile served(m_work.filePath(QStringLiteral("served-installer")));
        QVERIFY(served.open(QIODevice::WriteOnly));
        served.write(Installer);
        // Stays installed for the whole run and is removed in cleanupTestCase.
        useStandInLauncher();
    }

    // An empty function, so no lambda capturing this test object outlives it.
    void cleanupTestCase() { UpdateUi::setLauncher({}); }

    void init()
    {
        // Boxes are recorded and answered from the setNextAnswer queue; newVersionBoxOverTheSplash
        // turns this off, so it is turned on again before each test.
        MessageBox::setTestMode(true);
        MessageBox::clearHistory();
        m_launches.clear();
        m_launcherStarts = true;
        // Without this, a download left by the previous test would break the check that no file
        // remains.
        QFile::remove(installerPath());
    }

    // Removes any driver still waiting when a test stopped early at a failed check.
    void cleanup() { cancelDrivers(); }

    void startUp_data()
    {
        // serviceUp false leaves the check aimed at a port with no service; service is the
        // service's argument list; answers are queued for the boxes in order; boxes are the
        // expected described boxes; wentOn means the login window was reached; serverVersion is
        // the About value in three parts.
        QTest::addColumn<bool>("serviceUp");
        QTest::addColumn<QStringList>("service");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<bool>("installerStarted");
        QTest::addColumn<bool>("wentOn");
        QTest::addColumn<QString>("serverVersion");

        // The service replaces {port} with its own port, so the download comes from the same
        // process.
        const QStringList withInstaller{"--updateurl", "https://127.0.0.1:{port}/installer"};
        const QString newVersion = "information|ok|New version found";
        const QString canceled = "warning|ok|Canceled";
        const QString serverError = "error|ok|Server error";

        // No box and no download: this answer is not treated as newer, and start-up reaches the
        // login with Logging in....
        QTest::newRow("current version: start-up goes on")
            << true << QStringList{"--version", "1.11.4"} + withInstaller << QList<int>{} << QStringList{} << false
            << true << "1.11.4";
        // 1.9 shows as 1.9.0 because VersionToText(3) fills out three parts.
        QTest::newRow("older version: start-up goes on") << true << QStringList{"--version", "1.9"} + withInstaller
                                                         << QList<int>{} << QStringList{} << false << true << "1.9.0";
        // One OK for the offer; the launcher then gets the downloaded file, and the program ends
        // instead of reaching the login.
        QTest::newRow("newer: offered, downloaded, started, the program ends")
            << true << QStringList{"--version", "1.12"} + withInstaller << QList<int>{mrOk} << QStringList{newVersion}
            << true << false << "1.12.0";
        // mrNone answers the offer as closed without a button, which brings the Canceled warning
        // that the queued mrOk confirms.
        QTest::newRow("newer, box closed: canceled, the program ends")
            << true << QStringList{"--version", "1.11.5"} + withInstaller << QList<int>{mrNone, mrOk}
            << QStringList{newVersion, canceled} << false << false << "1.11.5";
        // The reply carries only a version, so even a newer one brings no box and start-up goes
        // on.
        QTest::newRow("newer without updateurl: silent")
            << true << QStringList{"--version", "2", "--omitUpdateurl"} + withInstaller << QList<int>{} << QStringList{}
            << false << true << "2.0.0";
        // No route serves /missing, so the offer is accepted but the download fails; nothing is
        // launched, no file is left, and start-up still goes on.
        QTest::newRow("newer, download fails: silent")
            << true << QStringList{"--version", "1.12", "--updateurl", "https://127.0.0.1:{port}/missing"}
            << QList<int>{mrOk} << QStringList{newVersion} << false << true << "1.12.0";
        // Nothing answers, so About keeps 0.0.0 and the only box is the server error.
        QTest::newRow("service down: server error, the program ends")
            << false << QStringList{} << QList<int>{mrOk} << QStringList{serverError} << false << false << "0.0.0";
        QTest::newRow("HTTP 500: server error, the program ends")
            << true << QStringList{"--answer500"} << QList<int>{mrOk} << QStringList{serverError} << false << false
            << "0.0.0";
    }

    void startUp()
    {
        QFETCH(bool, serviceUp);
        QFETCH(QStringList, service);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, boxes);
        QFETCH(bool, installerStarted);
        QFETCH(bool, wentOn);
        QFETCH(QString, serverVersion);

        UpdateServiceProcess process;
        // Only the rows with serviceUp replace this address with the running service's own.
        QUrl url(QStringLiteral("https://127.0.0.1:%1/").arg(UpdateServiceProcess::closedPort()));
        if (serviceUp) {
            QString error;
            QVERIFY2(process.start(m_caDir.path(),
                                   service + QStringList{"--installer", m_work.filePath("served-installer")}, &error),
                     qPrintable(error));
            url = process.url();
        }
        // Queued before the run, one per expected box in order; a box that never appeared leaves
        // its answer queued, which pendingAnswers() below catches.
        for (int answer : answers)
            MessageBox::setNextAnswer(TModalResult(answer));

        AppShell shell;
        shell.SetUpdateOptions(options(url));
        QString statusAtLogin;
        QCOMPARE(runStartup(shell, &statusAtLogin), wentOn);

        QCOMPARE(shownBoxes(), boxes);
        QCOMPARE(MessageBox::pendingAnswers(), 0);
        // In every row the main window stays hidden, whether start-up ended or reached the login.
        QVERIFY(!shell.Main()->isVisible());
        if (wentOn)
            QCOMPARE(statusAtLogin, QStringLiteral("Logging in..."));
        // Rows where no version arrived show 0.0.0.
        QCOMPARE(shell.Main()->About()->ServerVersion().VersionToText(3), serverVersion);
        // The version query was the last request, unless an installer was fetched after it.
        if (serviceUp && !boxes.contains(QStringLiteral("information|ok|New version found")))
            QCOMPARE(process.lastRequest().value("bodyBase64").toString(),
                     QString::fromLatin1(QByteArray(R"({"mode":"getversion","app":"velmora-console"})").toBase64()));

        if (installerStarted) {
            // Exactly one launch, of the download path, with -ad, and with the served bytes, so
            // the download was complete.
            QCOMPARE(m_launches.size(), 1);
            QCOMPARE(m_launches.first().path, installerPath());
            QCOMPARE(m_launches.first().arguments, QStringList{"-ad"});
            QCOMPARE(m_launches.first().content, Installer);
        } else {
            // After a refusal, a failed download or no offer at all, nothing was launched and no
            // file was left at the download path.
            QVERIFY(m_launches.isEmpty());
            QVERIFY(!QFile::exists(installerPath()));
        }
    }

    // A build without an update service address goes straight on to the login: nothing is asked,
    // nothing is shown, and the About page says that update checks are not set up.
    void noServiceAddressStraightToTheLogin()
    {
        AppShell shell;
        // An empty service address is the case under test.
        shell.SetUpdateOptions(options(QUrl()));
        QString statusAtLogin;
        QVERIFY(runStartup(shell, &statusAtLogin));

        QCOMPARE(shownBoxes(), QStringList());
        QCOMPARE(statusAtLogin, QStringLiteral("Logging in..."));
        QVERIFY(m_launches.isEmpty());
        QVERIFY(!QFile::exists(installerPath()));
        AboutPage* about = shell.Main()->About();
        QCOMPARE(about->ServerVersion().VersionToText(3), QStringLiteral("0.0.0"));
        // isHidden, not isVisible: the main window is never shown, so isVisible would be false for
        // every label on it.
        QVERIFY(!about->findChild<QLabel*>("UpdatesNotSetUp")->isHidden());
    }

    // The whole update with a real installer: the service offers this build stamped with the next
    // version, the check downloads it and starts it with "-ad", and it replaces the program installed
    // in a scratch prefix (the running installation) and starts the new one, which says its version.
    void updateReplacesTheInstalledProgram()
    {
        const QString prefix = m_work.filePath(QStringLiteral("installed"));
        // The build under test is installed into the scratch prefix first, so there is an
        // installation for the update to replace.
        const InstallerProcess::TRun installed =
            InstallerProcess::Run(InstallerProcess::Installer(), {QStringLiteral("--prefix"), prefix});
        QVERIFY2(installed.Finished && installed.ExitCode == 0, installed.Err.constData());
        const QString own = QStringLiteral("Velmora ") + TAppVersion::ProgramVersion().VersionToText(3);
        // The prefix holds this build before the update, so the final check shows that the
        // installer replaced it.
        QCOMPARE(InstallerProcess::InstalledVersion(prefix), own);

        TAppVersion next;
        QVERIFY(next.ParseVersion(InstallerProcess::NextVersion()));
        // The served version must compare newer, as in the startUp rows, or the check would not
        // offer it.
        QVERIFY(next.IsNewerThan(TAppVersion::ProgramVersion()));
        const QString served = m_work.filePath(QStringLiteral("next-installer.run"));
        QString error;
        // Writes this build, stamped with NextVersion(), as an installer file at served.
        QVERIFY2(InstallerProcess::MakeNextInstaller(served, &error), qPrintable(error));
        UpdateServiceProcess process;
        QVERIFY2(process.start(m_caDir.path(),
                               {"--version", next.VersionToText(3), "--updateurl", "https://127.0.0.1:{port}/installer",
                                "--installer", served},
                               &error),
                 qPrintable(error));

        // Started as the check starts it, with the prefix the running installation hands over; the
        // new program is asked for its version only, so that it ends by itself.
        QStringList arguments;
        // Filled by the launcher below and checked after the run.
        InstallerProcess::TRun started;
        // Captures locals by reference, so it must not stay installed once this function returns.
        UpdateUi::setLauncher([&](const QString& path, const QStringList& given) {
            arguments = given;
            // Made executable as UpdateClient::StartInstaller does.
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            QProcessEnvironment environment = InstallerProcess::Headless();
            environment.insert(QStringLiteral("VELMORA_INSTALL_PREFIX"), prefix);
            // Everything after -- goes to the new program, which only prints its version and ends,
            // so this call returns.
            started = InstallerProcess::Run(path, given + QStringList{"--", "--version"}, environment);
            // Handed back to UpdateUi as whether the installer started.
            return started.Finished && started.ExitCode == 0;
        });
        MessageBox::setNextAnswer(mrOk);
        AppShell shell;
        shell.SetUpdateOptions(options(process.url()));
        const bool wentOn = runStartup(shell);
        // Placed before the checks: a failing QCOMPARE returns from this function and would
        // otherwise leave the capturing launcher installed.
        useStandInLauncher();

        QCOMPARE(shownBoxes(), QStringList{"information|ok|New version found"});
        QCOMPARE(arguments, QStringList{"-ad"});
        QVERIFY2(started.Finished && started.ExitCode == 0, started.Err.constData());
        QVERIFY(!wentOn);
        const QString nextLine = QStringLiteral("Velmora ") + next.VersionToText(3);
        // The new program's last output line names the next version, with the version in three
        // parts.
        QCOMPARE(started.LastLine(), nextLine);
        // The prefix now reports the next version, so the installer replaced the installation.
        QCOMPARE(InstallerProcess::InstalledVersion(prefix), nextLine);
    }

    // The real box over the splash: its text breaks before the product page, and closing it with
    // Escape refuses the update.
    void newVersionBoxOverTheSplash()
    {
        UpdateServiceProcess process;
        QString error;
        QVERIFY2(process.start(m_caDir.path(),
                               {"--version", "1.12", "--updateurl", "https://127.0.0.1:{port}/installer", "--installer",
                                m_work.filePath("served-installer")},
                               &error),
                 qPrintable(error));
        // Real dialogs this time, answered by answerNext; init turns test mode back on for the
        // next test.
        MessageBox::setTestMode(false);

        AppShell shell;
        shell.SetUpdateOptions(options(process.url()));
        QString text;
        QString splashStatus;
        bool splashVisible = false;
        bool urlFits = false;
        QStringList titles;
        // Each box in turn: the first is read and closed with Escape, the "Canceled" one is confirmed.
        std::function<void()> answerNext = [&] {
            whenTrue(
                [&] {
                    auto* dialog = qobject_cast<QWidget*>(QApplication::activeModalWidget());
                    // The title check keeps the watch from firing again on a box already handled
                    // while that box is still active.
                    return dialog && dialog->objectName() == "MessageDialog" && !titles.contains(dialog->windowTitle());
                },
                [&] {
                    QWidget* dialog = QApplication::activeModalWidget();
                    titles << dialog->windowTitle();
                    if (titles.size() == 1) {
                        auto* label = dialog->findChild<QLabel*>("MessageText");
                        text = label->text();
                        // The address has a line of its own, not broken inside.
                        urlFits = label->contentsRect().width() >= label->fontMetrics().horizontalAdvance(
                                                                       QString::fromUtf8(BuildConfig::ProductPageUrl));
                        splashVisible = shell.Splash()->isVisible();
                        splashStatus = shell.Splash()->Status();
                        // Escape closes the box without a button, which the check takes as
                        // refusing, as the Canceled title shows.
                        QTest::keyClick(dialog, Qt::Key_Escape);
                        // Armed again for the Canceled box.
                        answerNext();
                    } else {
                        clickLater(dialog, "OkButton");
                    }
                });
        };
        // Armed before the run, because the box appears during it.
        answerNext();
        QVERIFY(!runStartup(shell));

        QCOMPARE(titles, (QStringList{"New version found", "Canceled"}));
        // The newline before the address is part of the message, so the address starts its own
        // line.
        QCOMPARE(text, QStringLiteral("The server confirms that a new version has been released. Version \"1.12.0\". "
                                      "We will now download this version from \n") +
                           QString::fromUtf8(BuildConfig::ProductPageUrl));
        QVERIFY(urlFits);
        QVERIFY(splashVisible);
        // The box came up while the splash was still showing the checking status.
        QCOMPARE(splashStatus, QStringLiteral("Checking for updates..."));
        // Escape refused the update, so nothing was launched.
        QVERIFY(m_launches.isEmpty());
    }

    // A service that takes the connection and never answers: the splash keeps painting while the
    // check waits, and the check gives up with the "Server error" box.
    void splashPaintsWhileTheServiceStalls()
    {
        // Accepts TCP connections but never completes TLS or answers, so the check can only end
        // through its timeout.
        QTcpServer stalled;
        QVERIFY(stalled.listen(QHostAddress::LocalHost));
        MessageBox::setNextAnswer(mrOk);

        AppShell shell;
        UpdateCheckOptions settings = options(QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(stalled.serverPort())));
        // With 50 ms ticks, a 1500 ms wait allows about 30 ticks; the test asks for at least 10.
        settings.timeoutMs = 1500;
        shell.SetUpdateOptions(settings);
        PaintCounter counter;
        shell.Splash()->installEventFilter(&counter);
        int ticks = 0;
        int paintsBefore = -1;
        QTimer ticker;
        ticker.setInterval(50);
        connect(&ticker, &QTimer::timeout, this, [&] {
            // Counts only while the check is waiting: the status is still the checking one and no
            // box has appeared, so time spent on the error box is left out.
            if (shell.Splash()->Status() != QStringLiteral("Checking for updates...") ||
                !MessageBox::history().isEmpty())
                return;
            // The baseline is taken at the first waiting tick, so paints from before the wait are
            // not counted.
            if (paintsBefore < 0)
                paintsBefore = counter.paints;
            ++ticks;
            // Asks for a repaint; Qt merges pending requests, so there can be fewer paints than
            // ticks, hence the lower bar of 5.
            shell.Splash()->update();
        });
        ticker.start();
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!runStartup(shell));

        // Ten ticks mean the event loop kept running for at least 500 ms of the wait.
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
        QVERIFY2(counter.paints - paintsBefore >= 5, qPrintable(QString::number(counter.paints - paintsBefore)));
        QCOMPARE(shownBoxes(), QStringList{"error|ok|Server error"});
        // Ending well under 10 s shows that the 1500 ms timeout ended the wait.
        QVERIFY(clock.elapsed() < 10000);
    }
};

// Builds the application object that the widgets need and runs every private slot as a test.
QTEST_MAIN(UpdateStartupTest)
#include "UpdateStartupTest.moc"
