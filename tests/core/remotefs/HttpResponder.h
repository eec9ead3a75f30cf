#pragma once

#include <QHostAddress>
#include <QMap>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

// A tiny HTTP/1.1 server on 127.0.0.1 for the host's curl: fixed answers by path, and "/echo",
// which answers with the request target exactly as it arrived. It runs on the thread's event loop,
// which the command runner keeps going while a command runs.
class HttpResponder : public QObject
{
public:
    struct Answer
    {
        int status = 200;
        QByteArray body;
        QByteArray headers; // extra header lines, each ending in \r\n
    };

    HttpResponder()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }

    QString url(const QString& target) const
    {
        return QString("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(target);
    }
    void answer(const QString& path, const Answer& answer) { m_answers[path] = answer; }
    const QStringList& requests() const { return m_requests; }

private:
    void serve(QTcpSocket* socket)
    {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            m_buffers[socket] += socket->readAll();
            const QByteArray& request = m_buffers[socket];
            if (!request.contains("\r\n\r\n"))
                return;
            const QByteArray target = request.left(request.indexOf("\r\n")).split(' ').value(1);
            m_buffers.remove(socket);
            m_requests.append(QString::fromLatin1(target));
            const QString path =
                QString::fromLatin1(target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?')));
            Answer answer{404, "<html>not found</html>", {}};
            if (path == "/echo")
                answer = {200, target, {}};
            else if (m_answers.contains(path))
                answer = m_answers[path];
            QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) +
                               " Answer\r\nContent-Length: " + QByteArray::number(answer.body.size()) +
                               "\r\nConnection: close\r\n" + answer.headers + "\r\n" + answer.body;
            socket->write(reply);
            socket->disconnectFromHost();
        });
    }

    QTcpServer m_server;
    QMap<QString, Answer> m_answers;
    QMap<QTcpSocket*, QByteArray> m_buffers;
    QStringList m_requests;
};
