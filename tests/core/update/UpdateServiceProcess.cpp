/*
 * Runs the update-service binary as a child process for a test. makeTestCa writes certificate
 * files into a directory with a bash script. start launches the service on a port the system
 * chooses, with those files and a request-log path, and reads its output until the port is known.
 * url and lastRequest depend on the port and log path that start set. stop, which the destructor
 * also runs, ends the process.
 */
#include "UpdateServiceProcess.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpServer>

UpdateServiceProcess::~UpdateServiceProcess()
{
    stop();
}

bool UpdateServiceProcess::makeTestCa(const QString& dir, QString* error)
{
    QProcess script;
    script.start(QStringLiteral("bash"), {QStringLiteral(VELMORA_MAKE_TEST_CA), dir});
    // Fails on a 60 s timeout, a crash or a nonzero exit; error is written without a null check,
    // so it must point to a string.
    if (!script.waitForFinished(60000) || script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0) {
        *error = QStringLiteral("make-test-ca.sh failed: ") + QString::fromLocal8Bit(script.readAllStandardError());
        return false;
    }
    return true;
}

quint16 UpdateServiceProcess::closedPort()
{
    QTcpServer probe;
    // Port 0 lets the system pick a free port; closing the probe frees it, so nothing listens
    // there until something else takes it.
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

bool UpdateServiceProcess::start(const QString& caDir, const QStringList& options, QString* error)
{
    const QDir dir(caDir);
    // The object's address in the name keeps two instances in one directory from sharing a log,
    // and removing the old file keeps lastRequest from returning an earlier run's request.
    m_logPath = dir.filePath(QStringLiteral("request-%1.json").arg(reinterpret_cast<quintptr>(this)));
    QFile::remove(m_logPath);
    QStringList arguments{QStringLiteral("--port"),       QStringLiteral("0"),
                          QStringLiteral("--cert"),       dir.filePath(QStringLiteral("server.pem")),
                          QStringLiteral("--key"),        dir.filePath(QStringLiteral("server.key")),
                          QStringLiteral("--requestLog"), m_logPath};
    arguments += options;
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(QStringLiteral(VELMORA_UPDATE_SERVICE_BIN), arguments);
    if (!m_process.waitForStarted(10000)) {
        *error = m_process.errorString();
        return false;
    }
    static const QRegularExpression listening(QStringLiteral("listening on [0-9.]+:(\\d+)"));
    QByteArray output;
    while (m_process.waitForReadyRead(10000)) {
        output += m_process.readAllStandardOutput();
        const QRegularExpressionMatch match = listening.match(QString::fromLatin1(output));
        if (match.hasMatch()) {
            m_port = quint16(match.captured(1).toUInt());
            return true;
        }
    }
    *error = QStringLiteral("The update service did not start: ") +
             QString::fromLocal8Bit(output + m_process.readAllStandardError());
    return false;
}

void UpdateServiceProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QUrl UpdateServiceProcess::url(const QString& path) const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(m_port).arg(path));
}

QJsonObject UpdateServiceProcess::lastRequest() const
{
    QFile file(m_logPath);
    // With no log yet, or a log that is not a JSON object, the result is an empty object.
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}
