#pragma once

#include <QByteArray>
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;

// Where the player heads come from: a service that answers a GET of "/helm/" followed by a player
// name with that player's head as a PNG picture.
struct TPlayerHeadService
{
    QUrl BaseUrl;          // "/helm/<name>" is appended to it
    QString CaFile;        // a PEM file of CAs trusted besides the system's; empty for none
    int TimeoutMs = 15000; // a download that moves no data for this long fails

    // The service the program was built with.
    static TPlayerHeadService Default();
};

// Fetches player heads over HTTPS (TLS 1.2 or later). Downloads run in the background; their
// answers arrive on the thread that made this object.
class PlayerHeadDownloader : public QObject
{
    Q_OBJECT

public:
    // A head is a small picture: a larger answer is not one.
    static constexpr qint64 MaxHeadBytes = 1024 * 1024;

    explicit PlayerHeadDownloader(QObject* parent = nullptr);
    ~PlayerHeadDownloader() override;

    void SetService(const TPlayerHeadService& service);
    const TPlayerHeadService& Service() const { return m_service; }

    // base + "/helm/" + the name as one path segment.
    static QUrl HeadUrl(const QUrl& base, const QString& name);

    // GETs the head of name; done receives the answer's body once it is complete, or empty bytes on
    // any failure (address, connection, TLS, HTTP status, size, time-out). It is not called when
    // this object goes away first.
    void DownloadPlayerHead(const QString& name, std::function<void(const QByteArray& png)> done);

private:
    QNetworkAccessManager* m_manager = nullptr;
    TPlayerHeadService m_service;
    QSslConfiguration m_tls;
    bool m_tlsReady = false;
};
