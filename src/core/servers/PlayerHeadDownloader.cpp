/*
 * Fetches a player's head picture from a configured service and hands the body, or empty bytes, to
 * a callback. SetService builds one TLS configuration, with an optional extra CA file, that every
 * later request reuses. DownloadPlayerHead builds the address with HeadUrl, turns away anything
 * that is not HTTPS or any service whose CA file gave no certificates, and limits the size and
 * idle time of each reply. Refusals are answered through a zero-delay timer, so every answer
 * arrives from the event loop.
 */
#include "core/servers/PlayerHeadDownloader.h"

#include "BuildConfig.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QTimer>

TPlayerHeadService TPlayerHeadService::Default()
{
    TPlayerHeadService service;
    service.BaseUrl = QUrl(QString::fromUtf8(BuildConfig::PlayerHeadUrl));
    service.CaFile = QString::fromUtf8(BuildConfig::PlayerHeadCaFile);
    return service;
}

PlayerHeadDownloader::PlayerHeadDownloader(QObject* parent)
    : QObject(parent), m_manager(new QNetworkAccessManager(this))
{
    // The object can download at once, with the built-in service, before any other SetService
    // call.
    SetService(TPlayerHeadService::Default());
}

PlayerHeadDownloader::~PlayerHeadDownloader() = default;

void PlayerHeadDownloader::SetService(const TPlayerHeadService& service)
{
    m_service = service;
    // Each call starts again from the default configuration, so CAs added for an earlier service
    // do not carry over.
    m_tls = QSslConfiguration::defaultConfiguration();
    m_tls.setProtocol(QSsl::TlsV1_2OrLater);
    m_tlsReady = true;
    if (!service.CaFile.isEmpty()) {
        const QList<QSslCertificate> extra = QSslCertificate::fromPath(service.CaFile, QSsl::Pem);
        // Setting CAs turns off the on-demand loading of the system's, so both are named.
        m_tls.setCaCertificates(QSslConfiguration::systemCaCertificates() + extra);
        // A CA file that yields no certificates leaves m_tlsReady false, and then every download
        // answers with empty bytes instead of running with the system CAs alone.
        m_tlsReady = !extra.isEmpty();
    }
}

QUrl PlayerHeadDownloader::HeadUrl(const QUrl& base, const QString& name)
{
    QString address = base.toString();
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    // Percent-encoding keeps the whole name in one path segment: "a/b" becomes "a%2Fb". StrictMode
    // makes a malformed address invalid, and DownloadPlayerHead refuses invalid addresses.
    return QUrl(address + QStringLiteral("/helm/") + QString::fromLatin1(QUrl::toPercentEncoding(name)),
                QUrl::StrictMode);
}

void PlayerHeadDownloader::DownloadPlayerHead(const QString& name, std::function<void(const QByteArray&)> done)
{
    const QUrl url = HeadUrl(m_service.BaseUrl, name);
    if (!m_tlsReady || !url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) {
        // Answered later, as a download would be, so that callers see one behaviour.
        QTimer::singleShot(0, this, [done] { done(QByteArray()); });
        return;
    }
    QNetworkRequest request(url);
    request.setSslConfiguration(m_tls);
    if (m_service.TimeoutMs > 0)
        request.setTransferTimeout(m_service.TimeoutMs);
    QNetworkReply* reply = m_manager->get(request);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        // An abort ends the reply with an error, so the finished handler passes empty bytes to
        // done.
        if (received > MaxHeadBytes || total > MaxHeadBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [reply, done] {
        reply->deleteLater();
        // A reply without an HTTP status reads as 0, which falls outside 200 to 299 and fails.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
            done(QByteArray());
            return;
        }
        done(reply->readAll());
    });
}
