/*
 * Implements the blocking HTTPS calls of the update service on Qt Network. prepareRequest refuses
 * any address that is not https and attaches the TLS settings for both the version query and the
 * download, and waitFor holds the caller until each reply finishes. QueryServerVersion posts an
 * ASCII-only JSON body and turns the reply into a parsed TAppVersion that keeps the whole reply
 * object. DownloadUpdate streams the body into a QSaveFile that is committed only after every
 * check has passed. InstallerPath, InstallPrefix and StartInstaller then place and launch the
 * downloaded file.
 */
#include "core/update/UpdateClient.h"

#include "core/platform/LocalWait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSaveFile>
#include <QSslCertificate>
#include <QStandardPaths>

namespace UpdateClient {

namespace {

// One JSON string literal as Qt writes it, then made plain ASCII: Qt leaves non-ASCII characters as
// UTF-8 and uses short escapes (\n, \t...) for some control characters; the service expects \u forms.
QByteArray asciiJsonString(const QString& value)
{
    QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    const QString literal = QString::fromUtf8(array.mid(1, array.size() - 2)); // strip [ and ]

    auto unicodeEscape = [](char16_t code) { return QStringLiteral("\\u%1").arg(uint(code), 4, 16, QChar('0')); };
    QString out;
    for (int i = 0; i < literal.size(); ++i) {
        const QChar ch = literal.at(i);
        // A backslash and the character after it are handled together and i skips the second one,
        // so the letter of an escape is never copied as text.
        if (ch == '\\' && i + 1 < literal.size()) {
            const QChar next = literal.at(i + 1);
            static const QString shortForms = QStringLiteral("bfnrt");
            static const char16_t controls[] = {u'\b', u'\f', u'\n', u'\r', u'\t'};
            const int index = shortForms.indexOf(next);
            if (index >= 0)
                out += unicodeEscape(controls[index]);
            else
                out += literal.mid(i, 2); // \" \\ or the start of a \u escape
            ++i;
        } else if (ch.unicode() > 127) {
            out += unicodeEscape(ch.unicode()); // UTF-16 code units, so surrogate pairs come out as two
        } else {
            out += ch;
        }
    }
    // After the loop only ASCII is left, so toLatin1 loses nothing.
    return out.toLatin1();
}

// Waits for the reply on the calling thread. Events keep flowing so the splash can still paint
// while the service is being asked; user input waits. A quit meanwhile cuts the request short.
void waitFor(QNetworkReply* reply)
{
    // finished has then already been emitted, so connecting to it now would leave the wait with
    // nothing to end it.
    if (reply->isFinished())
        return;
    LocalWait wait;
    QObject::connect(reply, &QNetworkReply::finished, reply, [&wait] { wait.Finish(); });
    // abort makes the reply finish with OperationCanceledError, which ends the wait and is what
    // replyError then reports.
    wait.SetQuitHandler([reply] { reply->abort(); });
    wait.Wait();
}

// The reply's own error, or an HTTP status outside 2xx (for example after a redirect that was not followed).
QString replyError(QNetworkReply* reply)
{
    if (reply->error() != QNetworkReply::NoError)
        return reply->errorString();
    // A reply with no HTTP status attribute gives 0 here and is reported as "HTTP status 0".
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299)
        return QStringLiteral("HTTP status %1").arg(status);
    return QString();
}

bool prepareRequest(QNetworkRequest& request, const QUrl& url, const QString& caFile, int timeoutMs, QString* error)
{
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) {
        *error = QStringLiteral("Not an https address: %1").arg(url.toString());
        return false;
    }
    QSslConfiguration tls;
    if (!MakeTlsConfiguration(caFile, tls, error))
        return false;
    request.setUrl(url);
    request.setSslConfiguration(tls);
    // The transfer timeout counts time without data, not the length of the whole transfer, so a
    // long download that keeps moving is not cut off.
    if (timeoutMs > 0)
        request.setTransferTimeout(timeoutMs);
    return true;
}

} // namespace

bool MakeTlsConfiguration(const QString& caFile, QSslConfiguration& configuration, QString* error)
{
    // Starts from Qt's default configuration, so only the protocol and, with a CA file, the CA
    // list differ from it.
    configuration = QSslConfiguration::defaultConfiguration();
    configuration.setProtocol(QSsl::TlsV1_2);
    if (caFile.isEmpty())
        return true;
    // fromPath reads every PEM certificate in the file. An unreadable file, or one holding none,
    // gives an empty list and fails the call instead of going on with the system CAs alone.
    const QList<QSslCertificate> extra = QSslCertificate::fromPath(caFile, QSsl::Pem);
    if (extra.isEmpty()) {
        if (error)
            *error = QStringLiteral("No certificate could be read from %1").arg(caFile);
        return false;
    }
    // Setting CAs explicitly turns off Qt's on-demand loading of the system store, so name both.
    configuration.setCaCertificates(QSslConfiguration::systemCaCertificates() + extra);
    return true;
}

QByteArray VersionRequestBody(const QString& appId)
{
    // QJsonObject would sort the keys and put "app" first, so the body is joined by hand. With the
    // default app ID the body is {"mode":"getversion","app":"velmora-console"}.
    return "{\"mode\":" + asciiJsonString(QStringLiteral("getversion")) + ",\"app\":" + asciiJsonString(appId) + "}";
}

TVersionQuery QueryServerVersion(const QString& appId, const QUrl& serviceUrl, const QString& caFile, int timeoutMs)
{
    TVersionQuery result;
    QNetworkRequest request;
    if (!prepareRequest(request, serviceUrl, caFile, timeoutMs, &result.Error))
        return result;
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));

    // The reply is a child of this manager, so both are freed when the function returns.
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.post(request, VersionRequestBody(appId));
    waitFor(reply);
    // Any failure stops here, so the body is read only from a 2xx reply.
    result.Error = replyError(reply);
    if (!result.Error.isEmpty())
        return result;

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        result.Error = QStringLiteral("The reply is not a JSON object");
        return result;
    }
    const QJsonObject object = document.object();
    const QJsonValue version = object.value(QLatin1String("version"));
    if (!version.isString()) {
        result.Error = QStringLiteral("The reply has no \"version\" text");
        return result;
    }
    if (!result.Version.ParseVersion(version.toString(), &result.Error))
        return result;
    // The reply object is attached only after a successful parse, so Ok and a filled Reply always
    // come together.
    result.Version.Reply = object;
    result.Ok = true;
    return result;
}

TDownload DownloadUpdate(const QUrl& url, const QString& localPath, const QString& caFile, int timeoutMs)
{
    TDownload result;
    QNetworkRequest request;
    if (!prepareRequest(request, url, caFile, timeoutMs, &result.Error))
        return result;

    // QSaveFile writes to a temporary file; the file at localPath is replaced only by commit.
    QSaveFile file(localPath);
    if (!file.open(QIODevice::WriteOnly)) {
        result.Error = file.errorString();
        return result;
    }
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.get(request);
    bool writeFailed = false;
    // Each chunk is written as it arrives, so the installer is never held in memory as a whole.
    // The first failed write aborts the reply, and that abort also ends the wait.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        // writeFailed keeps later chunks from calling abort a second time.
        if (file.write(reply->readAll()) < 0 && !writeFailed) {
            writeFailed = true;
            reply->abort();
        }
    });
    waitFor(reply);

    // A write failure is reported ahead of the reply's error, which after the abort would only say
    // that the request was canceled.
    if (writeFailed)
        result.Error = file.errorString();
    else
        result.Error = replyError(reply);
    // Writes any data that was still unread when the reply finished.
    if (result.Error.isEmpty() && file.write(reply->readAll()) < 0)
        result.Error = file.errorString();
    // Without this check, a 2xx reply with no body would be committed as an empty installer.
    if (result.Error.isEmpty() && file.size() == 0)
        result.Error = QStringLiteral("The download is empty");
    if (!result.Error.isEmpty()) {
        // Drops the temporary file, so any earlier file at localPath stays as it was.
        file.cancelWriting();
        return result;
    }
    if (!file.commit()) {
        result.Error = file.errorString();
        return result;
    }
    result.Ok = true;
    return result;
}

QString InstallerPath()
{
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("velmora-download.exe");
#else
    const QString name = QStringLiteral("velmora-download.run");
#endif
    // The same name is used each time, so a committed download replaces the previous one.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).filePath(name);
}

QString InstallPrefix()
{
    QDir bin(QCoreApplication::applicationDirPath());
    // applicationDirPath is the executable's folder: "/usr/local/bin" gives "/usr/local". A build
    // folder not named bin gives an empty prefix.
    if (bin.dirName() != QLatin1String("bin") || !bin.cdUp())
        return QString();
    return bin.absolutePath();
}

bool StartInstaller(const QString& path, const QStringList& arguments, const QString& prefix)
{
    // The file is left readable, writable and executable by its owner only; group and others get
    // no rights.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcess installer;
#ifdef Q_OS_WIN
    installer.setProgram(path);
    installer.setArguments(arguments);
#else
    // The installer is a shell script; run through sh it starts even where the temporary folder
    // is mounted noexec.
    installer.setProgram(QStringLiteral("/bin/sh"));
    installer.setArguments(QStringList{path} + arguments);
#endif
    if (!prefix.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VELMORA_INSTALL_PREFIX"), prefix);
        installer.setProcessEnvironment(environment);
    }
    // The detached process is not tied to this program, so it can run on after the program ends.
    // The call returns false when the process could not be launched.
    return installer.startDetached();
}

} // namespace UpdateClient
