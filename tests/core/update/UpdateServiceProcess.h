#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

// The update service (tools/update-service) run as a child process on 127.0.0.1 for one test.
// It listens on a free port, logs the last request to a file, and is stopped when this object goes.
class UpdateServiceProcess
{
public:
    ~UpdateServiceProcess();

    // Makes ca.pem, server.pem and server.key in dir with the project's script.
    static bool makeTestCa(const QString& dir, QString* error);

    // A port on 127.0.0.1 that nothing listens on (at the moment of asking).
    static quint16 closedPort();

    // Starts the service with the certificate from caDir and extra options; waits until it listens.
    bool start(const QString& caDir, const QStringList& options, QString* error);
    void stop();

    quint16 port() const { return m_port; }
    QUrl url(const QString& path = QStringLiteral("/")) const;

    // The last request as the service logged it: method, path, contentType, bodyBase64.
    QJsonObject lastRequest() const;

private:
    QProcess m_process;
    QString m_logPath;
    quint16 m_port = 0;
};
