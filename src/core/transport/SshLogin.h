#pragma once

#include "core/transport/SshExec.h"
#include "core/transport/SshSession.h"

class LoginCancel;

#include <QString>

enum class TLoginStatus
{
    Authorized,      // the session is open and authenticated
    ConnectFailed,   // name resolution, connect, handshake or the host-key check failed (Error says why)
    PasswordRefused, // the host did not accept the user name and password
    Cancelled        // the login was cancelled before it ended (nothing to tell the user)
};

struct TSshLoginResult
{
    TLoginStatus Status = TLoginStatus::ConnectFailed;
    ISshSessionPtr Session; // set when connected, even if the password was refused
    ISshExecPtr Exec;
    QString Error;

    bool Authorized() const { return Status == TLoginStatus::Authorized; }
};

// The connection procedure of a login: a new session to host and port over IPv4, its command
// executor, then the password. The blocking network work runs on a worker thread while the caller
// waits in a local event loop that keeps painting but holds back user input; a changed host key is
// asked about through prompt on the caller's thread. Connect and handshake are bounded (see
// ISshSession); cancel, when given, ends the attempt at once from a timer or another thread.
// userInputAllowed lets input through the wait: for a caller that shows a modal window whose Cancel
// button calls cancel.
class SshLogin
{
public:
    static TSshLoginResult Connect(const QString& host, quint16 port, const QString& userName, const QString& password,
                                   const THostKeyPrompt& prompt, LoginCancel* cancel = nullptr,
                                   bool userInputAllowed = false);
};
