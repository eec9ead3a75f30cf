#include "core/update/UpdateChecker.h"
#include "core/update/IUpdateUi.h"
#include "UpdateServiceProcess.h"

#include <QFile>
#include <QFileInfo>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The expected text is compared exactly, so any change to the wording the checker uses for a
// server failure must be made here too.
const QString ServerErrorCall = QStringLiteral("error|Server error|The app cannot connect to the update server, so "
                                               "It will now shutdown. Please contact the administrator");
const QString CanceledCall = QStringLiteral("warning|Canceled|Exiting application");
// Only the file name appears in the call, because RecordingUi strips the directory and the
// installer path lies in a temporary folder that differs on each run.
const QString StartCall = QStringLiteral("start|velmora-download.run|-ad");
const QString ProductPage = QStringLiteral("https://velmora.example/apps/velmora-console");

QString askCall(const QString& version)
{
    // The version is the three-part text the checker shows, and a carriage return separates the
    // sentence from the product page, exactly as the checker must produce it.
    return QStringLiteral("ask|New version found|The server confirms that a new version has been released. "
                          "Version \"%1\". We will now download this version from \r%2")
        .arg(version, ProductPage);
}

// Records every question and box in order; answers as told. Stands in for the GUI and the launcher.
class RecordingUi : public IUpdateUi
{
public:
    void ShowServerError(const QString& title, const QString& text) override
    {
        // Each call is recorded as "kind|title|text", so ui.calls can be compared with the
        // expected list in one QCOMPARE, order included.
        calls << QStringLiteral("error|%1|%2").arg(title, text);
    }
    bool AskNewVersion(const QString& title, const QString& text) override
    {
        calls << QStringLiteral("ask|%1|%2").arg(title, text);
        return acceptUpdate;
    }
    void ShowCanceled(const QString& title, const QString& text) override
    {
        calls << QStringLiteral("warning|%1|%2").arg(title, text);
    }
    bool StartInstaller(const QString& path, const QStringList& arguments) override
    {
        // Records the space-joined arguments and then reads the file as it is at that moment, so
        // the test can compare what reached disk with what the service served.
        calls << QStringLiteral("start|%1|%2").arg(QFileInfo(path).fileName(), arguments.join(' '));
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            startedContent = file.readAll();
        return installerStarts;
    }

    QStringList calls;
    QByteArray startedContent;
    // Both answers default to success; the rows that test a refused offer or a failed start set
    // them to false.
    bool acceptUpdate = true;
    bool installerStarts = true;
};

} // namespace

// The whole update check against the real update service on 127.0.0.1, with a recording UI.
class UpdateCheckerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void defaults();
    void checkForUpdates_data();
    void checkForUpdates();

private:
    // Holds ca.pem and the server key and certificate made in initTestCase; every row's service
    // and checker use this one CA.
    QTemporaryDir m_caDir;
};

void UpdateCheckerTest::initTestCase()
{
    // Fails the whole test run, rather than skipping it, when Qt has no TLS backend.
    QVERIFY2(QSslSocket::supportsSsl(), "Qt has no TLS backend");
    QVERIFY(m_caDir.isValid());
    QString error;
    QVERIFY2(UpdateServiceProcess::makeTestCa(m_caDir.path(), &error), qPrintable(error));
}

void UpdateCheckerTest::defaults()
{
    const UpdateChecker::Options options;
    QCOMPARE(options.appId, QStringLiteral("velmora-console"));
    QCOMPARE(options.ownVersion.VersionToText(4), QStringLiteral("1.11.4.0"));
    const QFileInfo installer(options.installerPath);
    QCOMPARE(installer.absolutePath(),
             QFileInfo(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).absoluteFilePath());
#ifdef Q_OS_WIN
    QCOMPARE(installer.fileName(), QStringLiteral("velmora-download.exe"));
#else
    QCOMPARE(installer.fileName(), QStringLiteral("velmora-download.run"));
#endif

    RecordingUi ui;
    UpdateChecker checker(ui, options);
    // Before any check the server version is all zeros, which is why every failure row below
    // expects "0.0.0".
    QCOMPARE(checker.ServerVersion().VersionToText(4), QStringLiteral("0.0.0.0"));
}

void UpdateCheckerTest::checkForUpdates_data()
{
    QTest::addColumn<bool>("serviceUp");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("acceptUpdate");
    QTest::addColumn<bool>("installerStarts");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("endProgram");
    QTest::addColumn<bool>("newer");
    QTest::addColumn<QString>("serverVersion");

    // The {port} placeholder is handed to the service unchanged; the checker downloads from
    // whatever URL the service announces.
    const QStringList installer{QStringLiteral("--updateurl"), QStringLiteral("https://127.0.0.1:{port}/installer")};
    auto version = [](const char* text) { return QStringList{QStringLiteral("--version"), QLatin1String(text)}; };

    // Equal and older versions produce no UI call at all, and the program goes on running.
    QTest::newRow("current version") << true << version("1.11.4") + installer << true << true << QStringList{} << false
                                     << false << "1.11.4";
    QTest::newRow("older version") << true << version("1.10.9") + installer << true << true << QStringList{} << false
                                   << false << "1.10.9";
    // "1.12" is kept as 1.12.0: the expected text uses VersionToText(3), so a missing part is
    // padded with 0.
    QTest::newRow("newer: offered, downloaded, started")
        << true << version("1.12") + installer << true << true << QStringList{askCall("1.12.0"), StartCall} << true
        << true << "1.12.0";
    // Even though the version is newer, nothing is shown and the program keeps running when the
    // service sends no URL to fetch the installer from.
    QTest::newRow("newer without updateurl: silent")
        << true << version("2") + installer + QStringList{QStringLiteral("--omitUpdateurl")} << true << true
        << QStringList{} << false << true << "2.0.0";
    // A refused offer still ends the program, after the canceled warning.
    QTest::newRow("newer refused") << true << version("1.11.5") + installer << false << true
                                   << QStringList{askCall("1.11.5"), CanceledCall} << true << true << "1.11.5";
    // The /missing path makes the download fail after the user has accepted, and the only trace
    // left is the question itself.
    QTest::newRow("newer, download fails: silent")
        << true
        << version("1.12") +
               QStringList{QStringLiteral("--updateurl"), QStringLiteral("https://127.0.0.1:{port}/missing")}
        << true << true << QStringList{askCall("1.12.0")} << false << true << "1.12.0";
    QTest::newRow("newer, installer does not start")
        << true << version("1.12") + installer << true << false << QStringList{askCall("1.12.0"), StartCall} << false
        << true << "1.12.0";

    // Every kind of unusable answer, including a "v" prefix or a "-beta" suffix, leads to the same
    // single error box and ends the program.
    const QStringList failed{ServerErrorCall};
    QTest::newRow("service down") << false << QStringList{} << true << true << failed << true << false << "0.0.0";
    QTest::newRow("HTTP 500") << true << QStringList{QStringLiteral("--answer500")} << true << true << failed << true
                              << false << "0.0.0";
    QTest::newRow("not JSON") << true << QStringList{QStringLiteral("--nonJson")} << true << true << failed << true
                              << false << "0.0.0";
    QTest::newRow("no version") << true << QStringList{QStringLiteral("--omitVersion")} << true << true << failed
                                << true << false << "0.0.0";
    QTest::newRow("version as a number") << true << QStringList{QStringLiteral("--versionAsNumber")} + version("2")
                                         << true << true << failed << true << false << "0.0.0";
    QTest::newRow("leading letter") << true << version("v1.12") + installer << true << true << failed << true << false
                                    << "0.0.0";
    QTest::newRow("1.12.0-beta") << true << version("1.12.0-beta") + installer << true << true << failed << true
                                 << false << "0.0.0";
}

void UpdateCheckerTest::checkForUpdates()
{
    QFETCH(bool, serviceUp);
    QFETCH(QStringList, options);
    QFETCH(bool, acceptUpdate);
    QFETCH(bool, installerStarts);
    QFETCH(QStringList, calls);
    QFETCH(bool, endProgram);
    QFETCH(bool, newer);
    QFETCH(QString, serverVersion);

    // A harmless stand-in for the installer: it is never run, the recording UI only reads it.
    QTemporaryDir work;
    // The 34-byte script repeated 1000 times gives a 34,000-byte body whose full arrival is
    // checked through startedContent.
    const QByteArray installer = QByteArray("#!/bin/sh\necho stand-in installer\n").repeated(1000);
    const QString served = work.filePath(QStringLiteral("served-installer"));
    {
        QFile file(served);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(installer);
    }

    UpdateServiceProcess service;
    UpdateChecker::Options settings;
    settings.caFile = m_caDir.filePath(QStringLiteral("ca.pem"));
    settings.productPageUrl = ProductPage;
    // The installer path is inside this row's own folder, so the closing existence check is not
    // disturbed by files in the real temp directory.
    settings.installerPath = work.filePath(QStringLiteral("velmora-download.run"));
    if (serviceUp) {
        QString error;
        QVERIFY2(service.start(m_caDir.path(), options + QStringList{QStringLiteral("--installer"), served}, &error),
                 qPrintable(error));
        settings.serviceUrl = service.url();
    } else {
        // With no service, the checker is pointed at a port nothing listens on, so the connection
        // is refused rather than left waiting.
        settings.serviceUrl = QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(UpdateServiceProcess::closedPort()));
    }

    RecordingUi ui;
    ui.acceptUpdate = acceptUpdate;
    ui.installerStarts = installerStarts;
    UpdateChecker checker(ui, settings);
    // CheckForUpdates returns its result directly, so all UI calls have been made by the time the
    // checks below run.
    const TUpdateCheck check = checker.CheckForUpdates();

    QCOMPARE(ui.calls, calls);
    QCOMPARE(check.Next == TUpdateNext::EndProgram, endProgram);
    QCOMPARE(check.Newer, newer);
    QCOMPARE(checker.ServerVersion().VersionToText(3), serverVersion);
    // The error text is checked only in the failure rows; in the other rows LastError is not
    // constrained.
    if (calls.contains(ServerErrorCall))
        QVERIFY(!checker.LastError().isEmpty());
    // Rows that reach StartCall, whether the start succeeds or not, must have the whole served
    // body on disk; in every other row no installer file may exist.
    if (calls.contains(StartCall))
        QCOMPARE(ui.startedContent, installer);
    else
        QVERIFY(!QFile::exists(settings.installerPath)); // nothing downloaded, nothing left half-written
}

QTEST_GUILESS_MAIN(UpdateCheckerTest)
#include "UpdateCheckerTest.moc"
