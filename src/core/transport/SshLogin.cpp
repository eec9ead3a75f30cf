#include "SshLogin.h"

#include "SshErrors.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>

#include <atomic>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

namespace {

TSshLoginResult connectAndAuthenticate(const QString& host, quint16 port, const QString& userName,
                                       const QString& password, const THostKeyPrompt& prompt)
{
    TSshLoginResult result;
    ISshSessionPtr session;
    try {
        session = NewSshSession(host, port);
        session->SetHostKeyPrompt(prompt);
        session->OpenConnection(AF_INET);
        result.Exec = NewSshExec(session);
    } catch (const std::exception& error) {
        if (session)
            session->CloseConnection();
        result.Status = TLoginStatus::ConnectFailed;
        result.Error = QString::fromUtf8(error.what());
        return result;
    }
    result.Session = session;
    bool authorized = false;
    try {
        authorized = session->AuthPassword(userName, password);
    } catch (const std::exception& error) {
        result.Error = QString::fromUtf8(error.what());
    }
    result.Status = authorized ? TLoginStatus::Authorized : TLoginStatus::PasswordRefused;
    return result;
}

} // namespace

TSshLoginResult SshLogin::Connect(const QString& host, quint16 port, const QString& userName, const QString& password,
                                  const THostKeyPrompt& prompt)
{
    // The prompt is a question to the user: it must run on this (the user-interface) thread.
    QObject context;
    QThread* callerThread = QThread::currentThread();
    THostKeyPrompt onCaller;
    if (prompt) {
        onCaller = [&context, callerThread, prompt](const THostKeyMismatch& mismatch) {
            if (QThread::currentThread() == callerThread)
                return prompt(mismatch);
            bool accepted = false;
            QMetaObject::invokeMethod(
                &context, [&] { accepted = prompt(mismatch); }, Qt::BlockingQueuedConnection);
            return accepted;
        };
    }

    TSshLoginResult result;
    std::atomic<bool> done{false};
    QEventLoop loop;
    QPointer<QEventLoop> loopGuard(&loop);
    QThread* worker = QThread::create([&] {
        result = connectAndAuthenticate(host, port, userName, password, onCaller);
        done = true;
        QMetaObject::invokeMethod(
            &context,
            [loopGuard] {
                if (loopGuard)
                    loopGuard->quit();
            },
            Qt::QueuedConnection);
    });
    worker->start();
    while (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    delete worker;
    return result;
}
