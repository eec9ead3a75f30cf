#include "core/update/UpdateClient.h"
#include "UpdateServiceProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

// The update client against the real update service (and a few misbehaving servers) on 127.0.0.1.
class UpdateClientTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void requestArrivesAsSent();
    void unusableReplies_data();
    void unusableReplies();
    void transportFailures_data();
    void transportFailures();
    void refusesServerOfferingOnlyTls11();
    void queryFromWorkerThread();
    void tlsConfiguration();
    void download_data();
    void download();

private:
    // ca.pem is written by UpdateServiceProcess::makeTestCa into m_caDir.
    QString caFile() const { return m_caDir.filePath(QStringLiteral("ca.pem")); }
    // Returns true only when the file opens and every byte of data is written.
    bool writeFile(const QString& path, const QByteArray& data);

    QTemporaryDir m_caDir;
};

void UpdateClientTest::initTestCase()
{
    QVERIFY2(QSslSocket::supportsSsl(), "Qt has no TLS backend");
    QVERIFY(m_caDir.isValid());
    QString error;
    QVERIFY2(UpdateServiceProcess::makeTestCa(m_caDir.path(), &error), qPrintable(error));
}

bool UpdateClientTest::writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

void UpdateClientTest::requestArrivesAsSent()
{
    UpdateServiceProcess service;
    QString error;
    QVERIFY2(service.start(m_caDir.path(), {QStringLiteral("--version"), QStringLiteral("1.11.4")}, &error),
             qPrintable(error));

    const UpdateClient::TVersionQuery query =
        UpdateClient::QueryServerVersion(UpdateClient::AppId, service.url(), caFile());
    QVERIFY2(query.Ok, qPrintable(query.Error));
    QCOMPARE(query.Version.VersionToText(4), QStringLiteral("1.11.4.0"));
    // Besides the parsed version, the query keeps the raw JSON reply, whose "version" string is
    // checked unchanged.
    QCOMPARE(query.Version.Reply.value(QStringLiteral("version")).toString(), QStringLiteral("1.11.4"));

    const QJsonObject request = service.lastRequest();
    QCOMPARE(request.value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
    QCOMPARE(request.value(QStringLiteral("path")).toString(), QStringLiteral("/"));
    QCOMPARE(request.value(QStringLiteral("contentType")).toString(), QStringLiteral("application/json"));
    // The body is compared byte for byte, so key order and compact formatting are part of what the
    // service must receive.
    QCOMPARE(QByteArray::fromBase64(request.value(QStringLiteral("bodyBase64")).toString().toLatin1()),
             QByteArray(R"({"mode":"getversion","app":"velmora-console"})"));
}

void UpdateClientTest::unusableReplies_data()
{
    QTest::addColumn<QStringList>("options");

    // Each row makes the service answer in a way the client must refuse, whether through the HTTP
    // status, a body that is not JSON, or the type or form of the version.
    QTest::newRow("HTTP 500") << QStringList{QStringLiteral("--answer500")};
    QTest::newRow("not JSON") << QStringList{QStringLiteral("--nonJson")};
    QTest::newRow("no version") << QStringList{QStringLiteral("--omitVersion")};
    QTest::newRow("version as a number") << QStringList{QStringLiteral("--versionAsNumber"),
                                                        QStringLiteral("--version"), QStringLiteral("2")};
    QTest::newRow("leading letter") << QStringList{QStringLiteral("--version"), QStringLiteral("v1.12")};
    QTest::newRow("suffix") << QStringList{QStringLiteral("--version"), QStringLiteral("1.12.0-beta")};
    QTest::newRow("unknown application (404)") << QStringList{QStringLiteral("--app"), QStringLiteral("other")};
}

void UpdateClientTest::unusableReplies()
{
    QFETCH(QStringList, options);

    UpdateServiceProcess service;
    QString error;
    QVERIFY2(service.start(m_caDir.path(), options, &error), qPrintable(error));

    const UpdateClient::TVersionQuery query =
        UpdateClient::QueryServerVersion(UpdateClient::AppId, service.url(), caFile());
    QVERIFY(!query.Ok);
    QVERIFY(!query.Error.isEmpty());
    QVERIFY(!service.lastRequest().isEmpty()); // the request did arrive; it is the reply that is refused
}

void UpdateClientTest::transportFailures_data()
{
    QTest::addColumn<QString>("failure");

    QTest::newRow("service down") << "down";
    QTest::newRow("certificate from an untrusted CA") << "untrusted";
    QTest::newRow("unreadable extra CA file") << "bad CA file";
    QTest::newRow("plain http address") << "http";
    QTest::newRow("service accepts but never answers") << "stalled";
}

void UpdateClientTest::transportFailures()
{
    QFETCH(QString, failure);

    UpdateServiceProcess service;
    QTcpServer stalled;
    QString error;
    QUrl url;
    QString ca = caFile();
    // Every row uses the client's default timeout except "stalled", which lowers it.
    int timeoutMs = UpdateClient::DefaultTimeoutMs;

    if (failure == "down") {
        url = QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(UpdateServiceProcess::closedPort()));
    } else if (failure == "stalled") {
        QVERIFY(stalled.listen(QHostAddress::LocalHost, 0));
        // The accepted socket is a child of the server, so the connection stays open and silent
        // until the server object is destroyed.
        connect(&stalled, &QTcpServer::newConnection, &stalled, [&] { stalled.nextPendingConnection(); });
        url = QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(stalled.serverPort()));
        // One second is enough for a server that never answers, and it keeps the row well under
        // the 20-second bound checked below.
        timeoutMs = 1000;
    } else {
        QVERIFY2(service.start(m_caDir.path(), {}, &error), qPrintable(error));
        url = service.url();
        // With no extra CA file the test CA is not added, so the service's certificate cannot be
        // verified.
        if (failure == "untrusted")
            ca.clear();
        else if (failure == "bad CA file")
            ca = m_caDir.filePath(QStringLiteral("server.key"));
        else if (failure == "http")
            url.setScheme(QStringLiteral("http"));
    }

    QElapsedTimer clock;
    clock.start();
    const UpdateClient::TVersionQuery query = UpdateClient::QueryServerVersion(UpdateClient::AppId, url, ca, timeoutMs);
    QVERIFY(!query.Ok);
    QVERIFY(!query.Error.isEmpty());
    QVERIFY2(clock.elapsed() < 20000, "the query must give up on its own");
    if (failure == "http" || failure == "bad CA file")
        QVERIFY(service.lastRequest().isEmpty()); // nothing was sent in the clear or with the wrong trust
}

void UpdateClientTest::refusesServerOfferingOnlyTls11()
{
    // closedPort supplies a port that nothing else listens on, which openssl then binds.
    const quint16 port = UpdateServiceProcess::closedPort();
    const QString accept = QStringLiteral("127.0.0.1:%1").arg(port);
    const QStringList tlsOld{QStringLiteral("-tls1_1"), QStringLiteral("-cipher"),
                             QStringLiteral("DEFAULT:@SECLEVEL=0")};

    QProcess server;
    // The working directory is the CA folder, so the relative server.pem and server.key paths
    // below resolve there.
    server.setWorkingDirectory(m_caDir.path());
    server.start(QStringLiteral("openssl"),
                 QStringList{QStringLiteral("s_server"), QStringLiteral("-accept"), accept, QStringLiteral("-cert"),
                             QStringLiteral("server.pem"), QStringLiteral("-key"), QStringLiteral("server.key"),
                             QStringLiteral("-www")} +
                     tlsOld);
    QVERIFY2(server.waitForStarted(10000), "openssl is needed for this test");
    // The guard kills the server on every way out, including QSKIP and failed checks.
    auto stopServer = qScopeGuard([&] {
        server.kill();
        server.waitForFinished(5000);
    });
    QByteArray banner;
    // Reads until s_server prints ACCEPT, which it does once it is listening; without it there is
    // nothing to connect to, so the test is skipped.
    while (!banner.contains("ACCEPT") && server.waitForReadyRead(10000))
        banner += server.readAllStandardOutput();
    if (!banner.contains("ACCEPT"))
        QSKIP("openssl s_server cannot offer TLS 1.1 on this machine");

    // Make sure the server really speaks TLS 1.1, so the refusal below is about the protocol.
    QProcess probe;
    probe.start(QStringLiteral("openssl"),
                QStringList{QStringLiteral("s_client"), QStringLiteral("-connect"), accept} + tlsOld);
    // Closing stdin makes s_client quit right after the handshake instead of waiting for input.
    probe.closeWriteChannel();
    QVERIFY(probe.waitForFinished(10000));
    if (!probe.readAllStandardOutput().contains("Protocol  : TLSv1.1"))
        QSKIP("the local OpenSSL does not negotiate TLS 1.1 even at security level 0");

    const UpdateClient::TVersionQuery query = UpdateClient::QueryServerVersion(
        UpdateClient::AppId, QUrl(QStringLiteral("https://%1/").arg(accept)), caFile(), 10000);
    // The client's configuration asks for TlsV1_2 (see tlsConfiguration), which a server limited
    // to TLS 1.1 cannot meet, so the error must come from the handshake.
    QVERIFY(!query.Ok);
    QVERIFY2(query.Error.contains(QLatin1String("handshake"), Qt::CaseInsensitive), qPrintable(query.Error));
}

void UpdateClientTest::queryFromWorkerThread()
{
    UpdateServiceProcess service;
    QString error;
    QVERIFY2(service.start(m_caDir.path(), {QStringLiteral("--version"), QStringLiteral("1.12")}, &error),
             qPrintable(error));

    UpdateClient::TVersionQuery query;
    const QUrl url = service.url();
    const QString ca = caFile();
    std::unique_ptr<QThread> worker(
        QThread::create([&] { query = UpdateClient::QueryServerVersion(UpdateClient::AppId, url, ca); }));
    worker->start();
    // wait() returning true means the thread has finished, so reading the query captured by
    // reference is done only after it has been written.
    QVERIFY(worker->wait(30000));
    QVERIFY2(query.Ok, qPrintable(query.Error));
    QCOMPARE(query.Version.VersionToText(3), QStringLiteral("1.12.0"));
}

void UpdateClientTest::tlsConfiguration()
{
    QSslConfiguration tls;
    QString error;
    // An empty CA path is allowed and still sets TlsV1_2; the same tls object is reused by the
    // later calls.
    QVERIFY(UpdateClient::MakeTlsConfiguration(QString(), tls, &error));
    QCOMPARE(tls.protocol(), QSsl::TlsV1_2);

    QVERIFY(UpdateClient::MakeTlsConfiguration(caFile(), tls, &error));
    QCOMPARE(tls.protocol(), QSsl::TlsV1_2);
    const QSslCertificate ca = QSslCertificate::fromPath(caFile()).value(0);
    QVERIFY(tls.caCertificates().contains(ca));

    // A missing CA file makes the call fail and fills in the error.
    QVERIFY(!UpdateClient::MakeTlsConfiguration(m_caDir.filePath(QStringLiteral("missing.pem")), tls, &error));
    QVERIFY(!error.isEmpty());
}

void UpdateClientTest::download_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("installerSize");
    QTest::addColumn<bool>("ok");

    // Each row serves 300000 bytes except the empty-download row, which serves none and must still
    // count as a failure.
    QTest::newRow("installer replaces an old file") << "https"
                                                    << "/installer" << 300000 << true;
    QTest::newRow("404 keeps the old file") << "https"
                                            << "/missing" << 300000 << false;
    QTest::newRow("empty download keeps the old file") << "https"
                                                       << "/installer" << 0 << false;
    QTest::newRow("plain http is refused") << "http"
                                           << "/installer" << 300000 << false;
}

void UpdateClientTest::download()
{
    QFETCH(QString, scheme);
    QFETCH(QString, path);
    QFETCH(int, installerSize);
    QFETCH(bool, ok);

    QTemporaryDir work;
    QByteArray installer(installerSize, Qt::Uninitialized);
    // Each byte is computed from its offset, so the bytes vary along the file, and a truncated or
    // shifted copy does not compare equal to the original.
    for (int i = 0; i < installer.size(); ++i)
        installer[i] = char((quint32(i) * 7919u) >> 3);
    const QString served = work.filePath(QStringLiteral("served.bin"));
    QVERIFY(writeFile(served, installer));
    const QString target = work.filePath(QStringLiteral("velmora-download.run"));
    // The target starts as "old file", so every failing row can show the existing file was left
    // untouched.
    QVERIFY(writeFile(target, "old file"));

    UpdateServiceProcess service;
    QString error;
    QVERIFY2(service.start(m_caDir.path(), {QStringLiteral("--installer"), served}, &error), qPrintable(error));
    QUrl url = service.url(path);
    // Only the scheme changes, so the plain-http row reaches the same host, port and path as the
    // https rows.
    url.setScheme(scheme);

    const UpdateClient::TDownload download = UpdateClient::DownloadUpdate(url, target, caFile());
    QCOMPARE(download.Ok, ok);
    // Success and an empty error always go together: every failure must explain itself.
    QCOMPARE(download.Error.isEmpty(), ok);
    QFile result(target);
    QVERIFY(result.open(QIODevice::ReadOnly));
    QCOMPARE(result.readAll(), ok ? installer : QByteArray("old file"));
    // The two expected files are served.bin and velmora-download.run.
    QCOMPARE(QDir(work.path()).entryList(QDir::Files).size(), 2); // no partial files left behind
}

QTEST_GUILESS_MAIN(UpdateClientTest)
#include "UpdateClientTest.moc"
