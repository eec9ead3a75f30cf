#pragma once

#include "ServiceConfig.h"

#include <QHttpServer>

class QHttpServerRequest;
class QHttpServerResponse;

// The update service: POST / answers the version query, GET /installer serves the installer file and,
// with a heads folder, GET /helm/<name> serves player heads (<name>.png of that folder).
class UpdateService
{
public:
    explicit UpdateService(ServiceConfig config);

    // Sets up TLS and listens; returns the port, or 0 with error.
    quint16 start(QString* error);

private:
    QHttpServerResponse answerVersion(const QHttpServerRequest& request);
    QHttpServerResponse serveInstaller(const QHttpServerRequest& request);
    QHttpServerResponse serveHead(const QHttpServerRequest& request);
    void logRequest(const QHttpServerRequest& request);

    ServiceConfig m_config;
    QHttpServer m_server;
    quint16 m_port = 0;
};
