#pragma once

#include "core/platform/Result.h"
#include "core/transport/SshSession.h"

#include <QString>

// The security login before administrator tasks: proof that the person at the keyboard knows the
// password of the host's server account. It opens an SSH session of its own to the program's host
// when it is made (no command executor, no authentication yet) and closes it with itself; the
// password is checked on that session. Network work waits in a LocalWait, so the user interface
// never blocks.
class SecurityLogin
{
public:
    static constexpr const char* Title = "Security Login";
    static constexpr const char* SessionFailedText = "Severe SSH autenthication error. Login disabled";
    static constexpr const char* RequiredText = "Username and password are required";
    static constexpr const char* NotSupportedText = "Username is not supported.";
    static constexpr const char* FailedText = "Authentication has failed.";
    // The host's server account, accepted in any letter case.
    static constexpr const char* ServerAccount = "quarryman";

    // connectionUser is the SSH user name of the program's own login: a host whose server account
    // has another name is served under that name as well.
    SecurityLogin(const QString& host, quint16 port, const QString& connectionUser);
    ~SecurityLogin();
    SecurityLogin(const SecurityLogin&) = delete;
    SecurityLogin& operator=(const SecurityLogin&) = delete;

    // Whether the session could be opened; when not, nobody can log in here.
    bool Usable() const { return m_session != nullptr; }
    // Why the session could not be opened.
    QString OpenError() const { return m_openError; }

    // Checks the name and password; a failure's text is the window's error line. The name goes to
    // the host as typed.
    Result<> Check(const QString& userName, const QString& password);
    // Whether userName (in any letter case) is one the security login accepts.
    static bool NameSupported(const QString& userName, const QString& connectionUser);

    void Close();

private:
    ISshSessionPtr m_session;
    QString m_openError;
    QString m_connectionUser;
};
