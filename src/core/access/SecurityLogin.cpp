/*
 * On construction, an SSH connection to the host is opened on a worker thread through LocalWait.
 * An open failure is kept as text instead of being thrown. Check then tries a password login on
 * that same session, after refusing empty fields and any name other than the server account or the
 * connection user.
 */
#include "core/access/SecurityLogin.h"

#include "core/platform/LocalWait.h"

#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

SecurityLogin::SecurityLogin(const QString& host, quint16 port, const QString& connectionUser)
    : m_connectionUser(connectionUser)
{
    // The steps of a login up to the host key, without an executor; a changed key is refused.
    ISshSessionPtr session;
    QString error;
    LocalWait::RunOnThread([&] {
        try {
            session = NewSshSession(host, port);
            session->OpenConnection(AF_INET);
        } catch (const std::exception& failure) {
            error = QString::fromUtf8(failure.what());
            // A session made before the failure is closed and dropped, so a failed open leaves no
            // session behind.
            if (session)
                session->CloseConnection();
            session.reset();
        }
    });
    m_session = session;
    m_openError = error;
}

SecurityLogin::~SecurityLogin()
{
    Close();
}

void SecurityLogin::Close()
{
    if (m_session)
        m_session->CloseConnection();
    m_session.reset();
}

bool SecurityLogin::NameSupported(const QString& userName, const QString& connectionUser)
{
    // Case is ignored on both sides; with an empty connection user, only the server account
    // matches.
    const QString name = userName.toLower();
    return name == QLatin1String(ServerAccount) || (!connectionUser.isEmpty() && name == connectionUser.toLower());
}

Result<> SecurityLogin::Check(const QString& userName, const QString& password)
{
    if (userName.isEmpty() || password.isEmpty())
        return Result<>::Failure(QString::fromLatin1(RequiredText));
    if (!NameSupported(userName, m_connectionUser))
        return Result<>::Failure(QString::fromLatin1(NotSupportedText));
    bool authorized = false;
    if (m_session) {
        const ISshSessionPtr session = m_session;
        LocalWait::RunOnThread([&] {
            // An exception from the login, like having no session at all, leaves authorized false
            // and gives FailedText.
            try {
                authorized = session->AuthPassword(userName, password);
            } catch (const std::exception&) {
            }
        });
    }
    if (!authorized)
        return Result<>::Failure(QString::fromLatin1(FailedText));
    return Result<>::Done();
}
