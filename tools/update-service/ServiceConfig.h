#pragma once

#include <QString>
#include <QStringList>

// Settings of the update service: a JSON config file (--config) and command-line options, the
// options winning. The switches make it misbehave on purpose, for tests.
struct ServiceConfig
{
    QString listen = QStringLiteral("127.0.0.1");
    int port = 47443; // 0 picks a free port; the chosen one is printed at start
    QString cert;     // PEM server certificate (chain)
    QString key;      // PEM private key
    QString app = QStringLiteral("velmora-console");
    QString version = QStringLiteral("1.11.4");
    QString updateUrl;  // "{port}" is replaced by the port actually listened on
    QString installer;  // file served at GET /installer
    QString requestLog; // the last request (method, path, contentType, bodyBase64) is written here as JSON
    QString heads;      // folder of player heads served at GET /helm/<name> (<name>.png)
    QString drawHeads;  // comma-separated names whose heads are drawn into the heads folder at start
    QString headLog;    // every head request's name is appended here, one a line

    bool answer500 = false;       // answer the version query with HTTP 500
    bool nonJson = false;         // answer with a body that is not JSON
    bool omitVersion = false;     // leave "version" out of the reply
    bool versionAsNumber = false; // send "version" as a JSON number
    bool omitUpdateUrl = false;   // leave "updateurl" out of the reply

    // Reads the config file named by --config (if any), then the options. False with error on bad input.
    bool load(const QStringList& arguments, QString* error);
};
