/*
 * Runs a small HTTPS service on QHttpServer for the update check and its tests. The constructor
 * binds three routes to member handlers; start then loads the certificate and key, draws requested
 * heads, sets up TLS and listens, and the port it gets is the one put into updateurl replies. POST
 * / answers the version query, with switches that make it misbehave; GET /installer returns a
 * configured file; GET /helm/<name> returns a PNG from the heads folder. Version and installer
 * requests overwrite a JSON record of the last request, and head requests append their names to a
 * log.
 */
#include "UpdateService.h"

#include "HeadPictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSslCertificate>
#include <QSslKey>

namespace {

QByteArray header(const QHttpServerRequest& request, const QByteArray& name)
{
    // Returns the first header whose name matches case-insensitively, or an empty array when there
    // is none.
    const auto headers = request.headers();
    for (const auto& pair : headers) {
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return pair.second;
    }
    return QByteArray();
}

QHttpServerResponse jsonError(const QString& message, QHttpServerResponse::StatusCode status)
{
    // The body is a JSON object whose only key, error, holds the message.
    return QHttpServerResponse(QJsonObject{{QStringLiteral("error"), message}}, status);
}

} // namespace

UpdateService::UpdateService(ServiceConfig config) : m_config(std::move(config))
{
    // Only POST reaches answerVersion and only GET the other two routes.
    m_server.route("/", QHttpServerRequest::Method::Post,
                   [this](const QHttpServerRequest& request) { return answerVersion(request); });
    m_server.route("/installer", QHttpServerRequest::Method::Get,
                   [this](const QHttpServerRequest& request) { return serveInstaller(request); });
    m_server.route("/helm/<arg>", QHttpServerRequest::Method::Get,
                   [this](const QString&, const QHttpServerRequest& request) { return serveHead(request); });
}

quint16 UpdateService::start(QString* error)
{
    QFile certFile(m_config.cert);
    QFile keyFile(m_config.key);
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot read the certificate or the key");
        // 0 is the failure result because it is never a listening port.
        return 0;
    }
    const QList<QSslCertificate> chain = QSslCertificate::fromDevice(&certFile, QSsl::Pem);
    // Read as an RSA key only, so a key of another type comes out null and start fails.
    const QSslKey key(&keyFile, QSsl::Rsa, QSsl::Pem);
    if (chain.isEmpty() || key.isNull()) {
        *error = QStringLiteral("The certificate or the key is not valid PEM");
        return 0;
    }
    if (!m_config.heads.isEmpty()) {
        // The folder is made before drawing; if that fails, the first Draw fails and start reports
        // it.
        QDir().mkpath(m_config.heads);
        // Empty entries are dropped, e.g. "a,,b," draws only a and b.
        const QStringList names = m_config.drawHeads.split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString& name : names) {
            if (!HeadPictures::Draw(name, QDir(m_config.heads).filePath(name + QStringLiteral(".png")))) {
                *error = QStringLiteral("Cannot write the head of %1 into %2").arg(name, m_config.heads);
                return 0;
            }
        }
    }

    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificateChain(chain);
    tls.setPrivateKey(key);
    // Anything older than TLS 1.2 is refused.
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    m_server.sslSetup(tls);

    const QHostAddress address(m_config.listen);
    if (address.isNull()) {
        *error = QStringLiteral("Not an address: %1").arg(m_config.listen);
        return 0;
    }
    // With port 0 the server picks a free port and returns it; m_port keeps it for the {port}
    // replacement.
    m_port = m_server.listen(address, quint16(m_config.port));
    if (m_port == 0)
        *error = QStringLiteral("Cannot listen on %1:%2").arg(m_config.listen, QString::number(m_config.port));
    return m_port;
}

QHttpServerResponse UpdateService::answerVersion(const QHttpServerRequest& request)
{
    using Status = QHttpServerResponse::StatusCode;
    // Logged before any check, so even a request that gets 500 or an error reply becomes the last
    // request.
    logRequest(request);

    // Checked first, so every POST to / gets 500 whatever its body.
    if (m_config.answer500)
        return QHttpServerResponse(QByteArrayLiteral("text/plain"), QByteArrayLiteral("internal error\n"),
                                   Status::InternalServerError);
    // A prefix match, so application/json; charset=utf-8 passes; a missing header gives 415.
    if (!header(request, "Content-Type").startsWith("application/json"))
        return jsonError(QStringLiteral("The request must be application/json"), Status::UnsupportedMediaType);
    const QJsonDocument query = QJsonDocument::fromJson(request.body());
    // The body must be an object whose mode is getversion; anything else gives 400.
    if (!query.isObject() || query.object().value(QLatin1String("mode")).toString() != QLatin1String("getversion"))
        return jsonError(QStringLiteral("Unknown request"), Status::BadRequest);
    // A different or missing app gives 404.
    if (query.object().value(QLatin1String("app")).toString() != m_config.app)
        return jsonError(QStringLiteral("Unknown application"), Status::NotFound);

    // Only valid queries get here, and they get 200 with an HTML body.
    if (m_config.nonJson)
        return QHttpServerResponse(QByteArrayLiteral("text/html"), QByteArrayLiteral("<html>maintenance</html>\n"));

    QJsonObject reply;
    if (!m_config.omitVersion) {
        if (m_config.versionAsNumber)
            reply.insert(QStringLiteral("version"), m_config.version.toDouble());
        else
            reply.insert(QStringLiteral("version"), m_config.version);
    }
    // An empty updateUrl leaves the key out, just as omitUpdateUrl does.
    if (!m_config.omitUpdateUrl && !m_config.updateUrl.isEmpty()) {
        QString url = m_config.updateUrl;
        reply.insert(QStringLiteral("updateurl"), url.replace(QLatin1String("{port}"), QString::number(m_port)));
    }
    return QHttpServerResponse(reply);
}

QHttpServerResponse UpdateService::serveInstaller(const QHttpServerRequest& request)
{
    logRequest(request);
    // A folder or a missing path gives 404; a file that exists but cannot be opened gives 500.
    if (m_config.installer.isEmpty() || !QFileInfo(m_config.installer).isFile())
        return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
    QFile file(m_config.installer);
    if (!file.open(QIODevice::ReadOnly))
        return QHttpServerResponse(QHttpServerResponse::StatusCode::InternalServerError);
    // The whole file is read into memory and sent as one body.
    return QHttpServerResponse(QByteArrayLiteral("application/octet-stream"), file.readAll());
}

QHttpServerResponse UpdateService::serveHead(const QHttpServerRequest& request)
{
    using Status = QHttpServerResponse::StatusCode;
    const QString path = request.url().path(QUrl::FullyDecoded);
    // 6 is the length of "/helm/", so the name is the decoded rest of the path, e.g. /helm/guest
    // gives guest.
    const QString name = path.mid(path.indexOf(QLatin1String("/helm/")) + 6);
    // Logged before the name is checked, so rejected names also appear in the head log.
    if (!m_config.headLog.isEmpty()) {
        QFile log(m_config.headLog);
        if (log.open(QIODevice::Append))
            log.write(name.toUtf8() + '\n');
    }
    // Only plain names reach the folder.
    if (m_config.heads.isEmpty() || name.isEmpty() || name.startsWith(QLatin1Char('.')) ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return QHttpServerResponse(Status::NotFound);
    // e.g. guest is read from guest.png in the heads folder; a name without such a file gives 404.
    QFile file(QDir(m_config.heads).filePath(name + QStringLiteral(".png")));
    if (!file.open(QIODevice::ReadOnly))
        return QHttpServerResponse(Status::NotFound);
    return QHttpServerResponse(QByteArrayLiteral("image/png"), file.readAll());
}

void UpdateService::logRequest(const QHttpServerRequest& request)
{
    // With no log file set, nothing is recorded.
    if (m_config.requestLog.isEmpty())
        return;
    // Only POST and GET are routed, so these two labels cover every logged request.
    const QString method =
        request.method() == QHttpServerRequest::Method::Post ? QStringLiteral("POST") : QStringLiteral("GET");
    // The body is stored in Base64 so any bytes survive in JSON; the tests compare it in that
    // form.
    const QJsonObject entry{{QStringLiteral("method"), method},
                            {QStringLiteral("path"), request.url().path()},
                            {QStringLiteral("contentType"), QString::fromLatin1(header(request, "Content-Type"))},
                            {QStringLiteral("bodyBase64"), QString::fromLatin1(request.body().toBase64())}};
    // QSaveFile writes to a temporary file and replaces the log only on commit, so a reader sees
    // either the previous request or the whole new one.
    QSaveFile file(m_config.requestLog);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QJsonDocument(entry).toJson());
        file.commit();
    }
}
