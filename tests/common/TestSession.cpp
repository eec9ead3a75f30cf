/*
 * Opens an SSH session to the test host, logs in by password, and only after a successful login
 * builds the exec channel and the command runner on it. If the login is refused or an ESshError is
 * thrown, open returns false before either is made.
 */
#include "TestSession.h"

#include "core/transport/SshErrors.h"

#include <sys/socket.h>

bool TestSession::open(const TestHost& host, QString* error)
{
    try {
        session = NewSshSession(host.host, host.port);
        session->SetKnownHostsFile(QString());
        session->OpenConnection(AF_INET);
        if (!session->AuthPassword(host.user, host.password)) {
            if (error)
                *error = "the test host refused the password";
            return false;
        }
    } catch (const ESshError& e) {
        if (error)
            *error = e.Message();
        return false;
    }
    exec = NewSshExec(session);
    runner = std::make_unique<TCommandRunner>();
    runner->SetActiveExec(exec);
    return true;
}

void TestSession::close()
{
    // The runner and the exec are dropped first because they were built on the session, which is
    // closed last.
    runner.reset();
    exec.reset();
    if (session)
        session->CloseConnection();
    session.reset();
}
