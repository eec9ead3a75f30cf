#pragma once

#include "BuildConfig.h"
#include "core/update/TAppVersion.h"

#include <QByteArray>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QUrl>

// HTTPS client of the update service: the version query, the installer download and the TLS
// settings both use. Every call is blocking (a local event loop on the calling thread with its own
// QNetworkAccessManager), so it may run on the user-interface thread or on a worker thread.
namespace UpdateClient {

// Application identifier the service knows this program by.
inline const QString AppId = QStringLiteral("velmora-console");

// A stalled service must not hang the start forever: a request that moves no data for this long fails.
constexpr int DefaultTimeoutMs = 30000;

inline QUrl DefaultServiceUrl()
{
    return QUrl(QString::fromUtf8(BuildConfig::UpdateServiceUrl));
}

inline QString DefaultCaFile()
{
    return QString::fromUtf8(BuildConfig::UpdateCaFile);
}

struct TVersionQuery
{
    bool Ok = false;
    QString Error;       // why the query failed
    TAppVersion Version; // the service's version with its reply object
};

struct TDownload
{
    bool Ok = false;
    QString Error;
};

// TLS 1.2 only; trusts the system's CAs plus, when caFile is not empty, the certificates in that PEM file.
bool MakeTlsConfiguration(const QString& caFile, QSslConfiguration& configuration, QString* error = nullptr);

// The request body, compact and in this key order: {"mode":"getversion","app":<appId>}, with every
// character below 32 or above 127 written as a \u escape so the body is plain ASCII.
QByteArray VersionRequestBody(const QString& appId);

// POSTs the request as application/json and reads the reply's "version". Any failure (connection,
// TLS, HTTP status, a body that is not a JSON object, a missing or non-string or unparsable
// "version", no data for timeoutMs) is an error. timeoutMs <= 0 waits without limit.
TVersionQuery QueryServerVersion(const QString& appId = AppId, const QUrl& serviceUrl = DefaultServiceUrl(),
                                 const QString& caFile = DefaultCaFile(), int timeoutMs = DefaultTimeoutMs);

// GETs an https URL into localPath. The file is replaced only when the whole download succeeded,
// so a failed or cut-off download never leaves a partial installer behind.
TDownload DownloadUpdate(const QUrl& url, const QString& localPath, const QString& caFile = DefaultCaFile(),
                         int timeoutMs = DefaultTimeoutMs);

// Where the installer is downloaded to: "velmora-download.exe" in the user's temporary folder on
// Windows, "velmora-download.run" (a self-extracting installer) elsewhere.
QString InstallerPath();

// The prefix this program is installed under (the folder above bin/), where an update goes; empty
// when the program does not run from a bin/ folder (a build folder).
QString InstallPrefix();

// Starts the downloaded installer detached from this process with the given arguments, after
// making it executable for its owner. A prefix, when not empty, is handed to it in the environment
// variable VELMORA_INSTALL_PREFIX. Returns false when it could not be started.
bool StartInstaller(const QString& path, const QStringList& arguments, const QString& prefix = InstallPrefix());

} // namespace UpdateClient
