#include "core/transport/SshLogin.h"

#include "core/transport/LoginCancel.h"
#include "core/transport/SshErrors.h"

#include "core/platform/LocalWait.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

namespace {

TSshLoginResult connectAndAuthenticate(const QString& host, quint16 port, const QString& userName,
                                       const QString& password, const THostKeyPrompt& prompt, LoginCancel* cancel)
{
    TSshLoginResult result;
    ISshSessionPtr session;
    try {
        session = NewSshSession(host, port);
        // From here on a cancel reaches the connection being made.
        if (cancel)
            cancel->Watch(session);
        session->SetHostKeyPrompt(prompt);
        session->OpenConnection(AF_INET);
        result.Exec = NewSshExec(session);
    } catch (const std::exception& error) {
        if (session)
            session->CloseConnection();
        result.Status = TLoginStatus::ConnectFailed;
        result.Error = QString::fromUtf8(error.what());
    }
    if (result.Exec) {
        result.Session = session;
        bool authorized = false;
        try {
            authorized = session->AuthPassword(userName, password);
        } catch (const std::exception& error) {
            result.Error = QString::fromUtf8(error.what());
        }
        result.Status = authorized ? TLoginStatus::Authorized : TLoginStatus::PasswordRefused;
    }
    if (cancel) {
        cancel->Unwatch();
        // A cancel that came too late to cut anything short still ends the login: the user asked for that.
        if (cancel->Cancelled()) {
            if (session)
                session->CloseConnection();
            result = TSshLoginResult();
            result.Status = TLoginStatus::Cancelled;
        }
    }
    return result;
}

} // namespace

TSshLoginResult SshLogin::Connect(const QString& host, quint16 port, const QString& userName, const QString& password,
                                  const THostKeyPrompt& prompt, LoginCancel* cancel, bool userInputAllowed)
{
    // The prompt is a question to the user: it runs on this (the user-interface) thread. It holds
    // nothing of this call's stack, since the session keeps it.
    QThread* callerThread = QThread::currentThread();
    QPointer<QObject> callerContext(callerThread == qApp->thread() ? qApp : nullptr);
    THostKeyPrompt onCaller;
    if (prompt) {
        onCaller = [callerThread, callerContext, prompt](const THostKeyMismatch& mismatch) {
            if (QThread::currentThread() == callerThread || !callerContext)
                return prompt(mismatch);
            bool accepted = false;
            QMetaObject::invokeMethod(
                callerContext.data(), [&] { accepted = prompt(mismatch); }, Qt::BlockingQueuedConnection);
            return accepted;
        };
    }

    TSshLoginResult result;
    LocalWait::RunOnThread([&] { result = connectAndAuthenticate(host, port, userName, password, onCaller, cancel); },
                           userInputAllowed);
    // The question belongs to this login only.
    if (result.Session)
        result.Session->SetHostKeyPrompt({});
    return result;
}
