#pragma once

#include "core/transport/SocketLayer.h"

#include <QString>

#include <functional>
#include <memory>

struct _LIBSSH2_SESSION;

enum TSessionState
{
    session_Disconnected,
    session_Connected,
    session_Authorized
};

enum TAuthMethod
{
    amInteractive,
    amPassword,
    amKey,
    amHostBased
};

// Set of TAuthMethod values as bits 1, 2, 4, 8.
using TAuthMethods = unsigned;
inline constexpr TAuthMethods AuthMethodBit(TAuthMethod method)
{
    return 1u << unsigned(method);
}

// A host key that differs from the one recorded for the host.
struct THostKeyMismatch
{
    QString Host;
    quint16 Port = 0;
    QString RecordedFingerprint; // "SHA256:..." of the key in the known-hosts file
    QString OfferedFingerprint;  // "SHA256:..." of the key the host showed now
};

// Decides whether a changed host key is accepted (and recorded in place of the old one).
using THostKeyPrompt = std::function<bool(const THostKeyMismatch&)>;

class ISshSession
{
public:
    virtual ~ISshSession() = default;

    virtual _LIBSSH2_SESSION* SessionHandle() const = 0;
    virtual TSocket SocketHandle() const = 0;
    virtual TSessionState CurrentState() const = 0;
    virtual void SetBlockingMode(bool block) = 0;
    virtual quint16 TextCodePage() const = 0;
    virtual void OpenConnection(int family) = 0;
    virtual void CloseConnection() = 0;
    virtual TAuthMethods QueryAuthMethods(const QString& userName) = 0;
    virtual bool AuthPassword(const QString& userName, const QString& password) = 0;
    virtual void SetReadTimeout(int milliseconds) = 0;

    // Host-key checking: the OpenSSH-format file where keys are recorded (empty: nothing is checked
    // or recorded) and the question asked when a recorded key differs (none: the key is refused).
    virtual void SetKnownHostsFile(const QString& path) = 0;
    virtual void SetHostKeyPrompt(THostKeyPrompt prompt) = 0;
    virtual QString HostKeyFingerprint() const = 0;

    // OpenConnection gives up on a host that does not accept the connection within the connect
    // timeout, or does not complete the SSH handshake within the handshake timeout. Tests shorten them.
    static constexpr int DefaultConnectTimeoutMs = 5000;
    static constexpr int DefaultHandshakeTimeoutMs = 20000;
    virtual void SetConnectTimeouts(int connectMs, int handshakeMs) = 0;

    // Safe from any thread: ends a connect, handshake or authentication under way at once (they
    // fail), and every later use of the connection. For cancelling a login.
    virtual void Abort() = 0;
    virtual bool Aborted() const = 0;
};

using ISshSessionPtr = std::shared_ptr<ISshSession>;

// Makes a session for host and port. The known-hosts file defaults to "known_hosts" in the
// program's app-data folder when that folder is set.
ISshSessionPtr NewSshSession(const QString& host, quint16 port);

// Throws ESshError "LibSSh2 error: %s (%d), on API \"%s\"" for negative codes (would-block excepted
// when a session is given).
void CheckSshResult(int code, ISshSession* session, const char* apiName);
