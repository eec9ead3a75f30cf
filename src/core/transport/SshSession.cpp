/*
 * Opens and authenticates libssh2 sessions over a socket from the shared socket layer, with
 * libssh2 itself set up once per process while any session holds it. OpenConnection connects
 * within the connect timeout, runs the handshake under the handshake read timeout, then switches
 * to blocking calls with a 30-second read timeout and checks the host key against the known-hosts
 * file, asking the stored prompt when a recorded key differs. AuthPassword works only from the
 * connected state and only when the host lists the password method. Abort may run on another
 * thread; it only sets a flag and shuts the socket down under m_sockMutex, while CloseConnection,
 * also run by the destructor, frees the libssh2 session and closes the socket.
 */
#include "core/transport/SshSession.h"

#include "core/platform/AppDataFolder.h"
#include "core/transport/SshErrors.h"

#include <QCryptographicHash>
#include <QFile>

#include <libssh2.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

namespace {

// Process-wide libssh2 set-up: libssh2_init by the first holder, libssh2_exit by the last.
class TLibSsh2
{
public:
    TLibSsh2()
    {
        // No session is passed to CheckSshResult, so a failure throws with only the code and API
        // name in the message.
        const int result = libssh2_init(0);
        if (result < 0)
            CheckSshResult(result, nullptr, "libssh2_init");
    }
    ~TLibSsh2() { libssh2_exit(); }
};

std::mutex g_libMutex;
// Held weakly so that libssh2_exit runs when the last session holding it goes; the next
// AcquireLibSsh2 then makes a new holder and calls libssh2_init again.
std::weak_ptr<TLibSsh2> g_lib;

std::shared_ptr<TLibSsh2> AcquireLibSsh2()
{
    // The lock keeps two threads from both finding the pointer expired and each making a holder,
    // which would call libssh2_init twice.
    std::lock_guard<std::mutex> lock(g_libMutex);
    std::shared_ptr<TLibSsh2> lib = g_lib.lock();
    if (!lib) {
        lib = std::make_shared<TLibSsh2>();
        g_lib = lib;
    }
    return lib;
}

// libssh2's memory callbacks; allocations come back zero-filled.
void* sshAlloc(size_t count, void**)
{
    // A zero-size request is raised to one byte, so libssh2 gets a usable pointer back unless
    // memory runs out.
    return std::calloc(1, count ? count : 1);
}
void sshFree(void* ptr, void**)
{
    std::free(ptr);
}
void* sshRealloc(void* ptr, size_t count, void**)
{
    return std::realloc(ptr, count);
}

// Turns the key type reported by libssh2_session_hostkey into the key bits libssh2_knownhost_addc
// records with the key; an unlisted type is recorded as the unknown kind.
int knownHostKeyType(int hostKeyType)
{
    switch (hostKeyType) {
    case LIBSSH2_HOSTKEY_TYPE_RSA:
        return LIBSSH2_KNOWNHOST_KEY_SSHRSA;
    case LIBSSH2_HOSTKEY_TYPE_DSS:
        return LIBSSH2_KNOWNHOST_KEY_SSHDSS;
    case LIBSSH2_HOSTKEY_TYPE_ECDSA_256:
        return LIBSSH2_KNOWNHOST_KEY_ECDSA_256;
    case LIBSSH2_HOSTKEY_TYPE_ECDSA_384:
        return LIBSSH2_KNOWNHOST_KEY_ECDSA_384;
    case LIBSSH2_HOSTKEY_TYPE_ECDSA_521:
        return LIBSSH2_KNOWNHOST_KEY_ECDSA_521;
    case LIBSSH2_HOSTKEY_TYPE_ED25519:
        return LIBSSH2_KNOWNHOST_KEY_ED25519;
    default:
        return LIBSSH2_KNOWNHOST_KEY_UNKNOWN;
    }
}

// Gives the OpenSSH form of fingerprint: SHA-256 is 32 bytes, which base64 writes as 44 characters
// ending in one '=', so 43 characters follow "SHA256:".
QString fingerprint(const QByteArray& rawKey)
{
    QByteArray hash = QCryptographicHash::hash(rawKey, QCryptographicHash::Sha256).toBase64();
    while (hash.endsWith('='))
        hash.chop(1);
    return "SHA256:" + QString::fromLatin1(hash);
}

class TSshSession : public ISshSession
{
public:
    // Both shared holders are taken first, so the socket layer and libssh2 stay set up for the
    // whole life of the session. "known_hosts" is appended to the folder text as it stands.
    TSshSession(const QString& host, quint16 port)
        : FSocketLayer(AcquireSocketLayer()), FLibSsh2(AcquireLibSsh2()), FHost(host), FPort(port)
    {
        const QString folder = AppData::AppDataFolder();
        if (!folder.isEmpty())
            m_knownHostsFile = folder + "known_hosts";
    }

    // A session dropped while connected still disconnects and closes its socket.
    ~TSshSession() override { CloseConnection(); }

    _LIBSSH2_SESSION* SessionHandle() const override { return FAddr; }
    TSocket SocketHandle() const override { return FSock; }
    TSessionState CurrentState() const override { return FState; }
    quint16 TextCodePage() const override { return FCodePage; }

    // Does nothing before OpenConnection has made the libssh2 session, as does SetReadTimeout.
    void SetBlockingMode(bool block) override
    {
        if (FAddr)
            libssh2_session_set_blocking(FAddr, block ? 1 : 0);
    }

    void SetReadTimeout(int milliseconds) override
    {
        if (FAddr)
            libssh2_session_set_timeout(FAddr, milliseconds);
    }

    void SetKnownHostsFile(const QString& path) override { m_knownHostsFile = path; }
    void SetHostKeyPrompt(THostKeyPrompt prompt) override { m_hostKeyPrompt = std::move(prompt); }
    QString HostKeyFingerprint() const override { return m_fingerprint; }

    void SetConnectTimeouts(int connectMs, int handshakeMs) override
    {
        // Values below 1 ms become 1, so zero, which libssh2_session_set_timeout takes as no
        // limit, never reaches the handshake.
        m_connectTimeoutMs = qMax(1, connectMs);
        m_handshakeTimeoutMs = qMax(1, handshakeMs);
    }

    void Abort() override
    {
        // Taking m_sockMutex means the flag and the shutdown cannot fall between OpenConnection
        // storing the new socket and checking m_aborted, so an abort is never lost.
        std::lock_guard<std::mutex> lock(m_sockMutex);
        m_aborted = true;
        // Wakes whatever waits on the socket; the socket itself is closed by its owner only.
        if (FSock != InvalidSocket)
            ShutDown(FSock);
    }

    bool Aborted() const override { return m_aborted; }

    void OpenConnection(int family) override
    {
        // ConnectTo gets a way to read m_aborted; that is the only route by which Abort reaches
        // the attempt before FSock is set.
        const TSocket sock =
            FSocketLayer->ConnectTo(FHost, FPort, family, m_connectTimeoutMs, [this] { return m_aborted.load(); });
        {
            std::lock_guard<std::mutex> lock(m_sockMutex);
            FSock = sock;
            // An Abort during the connect had no socket to shut down, so it is done here; the
            // handshake below then fails and HandshakeFailed reports a cancel.
            if (m_aborted)
                ShutDown(FSock);
        }
        // this is passed as libssh2's abstract pointer; the memory callbacks ignore it.
        FAddr = libssh2_session_init_ex(sshAlloc, sshFree, sshRealloc, this);
        if (!FAddr)
            throw ESshError("LibSsh2 error: Failed to initialize session");
        // Compression is switched off before the handshake, when it would be negotiated.
        libssh2_session_flag(FAddr, LIBSSH2_FLAG_COMPRESS, 0);
        // A port that accepts the connection but never speaks SSH (or stops after its greeting)
        // would otherwise hold the handshake for good.
        SetReadTimeout(m_handshakeTimeoutMs);
        const int handshake = libssh2_session_handshake(FAddr, FSock);
        if (handshake != 0)
            HandshakeFailed(handshake);
        // From here calls block, bounded by the 30-second read timeout set next instead of the
        // handshake limit.
        SetBlockingMode(true);
        FState = session_Connected;
        SetReadTimeout(30000);
        // Runs after FState is set, so a refused key throws with the connection still open;
        // SshLogin closes it in its exception handler.
        VerifyHostKey();
    }

    void CloseConnection() override
    {
        // A second call finds FAddr null and skips libssh2; the socket is closed under m_sockMutex
        // so Abort never shuts down a handle being closed.
        if (FAddr) {
            libssh2_session_disconnect_ex(FAddr, SSH_DISCONNECT_BY_APPLICATION, "Bye", "");
            libssh2_session_free(FAddr);
        }
        FAddr = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_sockMutex);
            CloseSocket(FSock);
            FSock = InvalidSocket;
        }
        FState = session_Disconnected;
    }

    // Tests the host's comma-separated list for each method name: "publickey,password" gives
    // AuthMethodBit(amKey) | AuthMethodBit(amPassword) = 4 | 2 = 6. A null list on an already
    // authenticated session means the host let the user in without a method, so FState becomes
    // authorized and 0 is returned.
    TAuthMethods QueryAuthMethods(const QString& userName) override
    {
        FAuthMethods = 0;
        if (!FAddr)
            return FAuthMethods;
        const QByteArray name = userName.toUtf8();
        const char* list = libssh2_userauth_list(FAddr, name.constData(), unsigned(name.size()));
        if (list) {
            const QString methods = QString::fromUtf8(list);
            if (methods.contains("password"))
                FAuthMethods |= AuthMethodBit(amPassword);
            if (methods.contains("publickey"))
                FAuthMethods |= AuthMethodBit(amKey);
            if (methods.contains("keyboard-interactive"))
                FAuthMethods |= AuthMethodBit(amInteractive);
            if (methods.contains("hostbased"))
                FAuthMethods |= AuthMethodBit(amHostBased);
        } else if (libssh2_userauth_authenticated(FAddr)) {
            FState = session_Authorized;
        }
        return FAuthMethods;
    }

    // Already authorized returns true at once. Any non-zero libssh2 result, refusal or error
    // alike, gives false without throwing, and FUserName is set only on success.
    bool AuthPassword(const QString& userName, const QString& password) override
    {
        if (FState == session_Authorized)
            return true;
        if (FState != session_Connected)
            return false;
        if (!(QueryAuthMethods(userName) & AuthMethodBit(amPassword)))
            return false;
        const QByteArray name = userName.toUtf8();
        const QByteArray secret = password.toUtf8();
        const int result = libssh2_userauth_password_ex(FAddr, name.constData(), unsigned(name.size()),
                                                        secret.constData(), unsigned(secret.size()), nullptr);
        if (result != 0)
            return false;
        FState = session_Authorized;
        FUserName = userName;
        return true;
    }

private:
    static void ShutDown(TSocket sock)
    {
#ifdef _WIN32
        ::shutdown(sock, SD_BOTH);
#else
        ::shutdown(sock, SHUT_RDWR);
#endif
    }

    // A cancel is reported first, whatever the code, since the shut-down socket makes the
    // handshake fail with some error. A timeout is given in whole seconds rounded up: 1500 ms
    // becomes (1500 + 999) / 1000 = 2. The last throw covers a positive code, which CheckSshResult
    // lets pass.
    [[noreturn]] void HandshakeFailed(int code)
    {
        if (m_aborted)
            throw ESshError(QStringLiteral("The connection was cancelled."));
        const QString where = QString("%1:%2").arg(FHost, QString::number(FPort));
        if (code == LIBSSH2_ERROR_TIMEOUT)
            throw ESshError(QString("%1 did not answer as an SSH server within %2 seconds")
                                .arg(where, QString::number((m_handshakeTimeoutMs + 999) / 1000)));
        try {
            CheckSshResult(code, this, "libssh2_session_handshake");
        } catch (const ESshError& error) {
            throw ESshError(QString("%1 did not answer as an SSH server (%2)").arg(where, error.Message()));
        }
        throw ESshError(QString("%1 did not answer as an SSH server").arg(where));
    }

    // Checks the host's key against the known-hosts file: a new host is recorded, a changed key is
    // refused unless the prompt accepts it.
    void VerifyHostKey()
    {
        size_t length = 0;
        int type = 0;
        const char* key = libssh2_session_hostkey(FAddr, &length, &type);
        if (!key)
            throw ESshError("LibSSh2 error: the host sent no host key, on API \"libssh2_session_hostkey\"");
        const QByteArray rawKey(key, int(length));
        // Kept even when no file is set, so HostKeyFingerprint always reflects the latest
        // handshake.
        m_fingerprint = fingerprint(rawKey);
        // With no known-hosts file any key is accepted and nothing is recorded.
        if (m_knownHostsFile.isEmpty())
            return;

        LIBSSH2_KNOWNHOSTS* hosts = libssh2_knownhost_init(FAddr);
        if (!hosts)
            throw ESshError("LibSSh2 error: cannot initialise the known-hosts list");
        // Frees the list on every exit, including the throws below.
        struct Guard
        {
            LIBSSH2_KNOWNHOSTS* hosts;
            ~Guard() { libssh2_knownhost_free(hosts); }
        } guard{hosts};

        const QByteArray path = QFile::encodeName(m_knownHostsFile);
        // A missing file reads as an unknown host, so the key is recorded below and the file
        // created.
        if (QFile::exists(m_knownHostsFile))
            libssh2_knownhost_readfile(hosts, path.constData(), LIBSSH2_KNOWNHOST_FILE_OPENSSH);

        const QByteArray hostName = FHost.toUtf8();
        const int keyBits = knownHostKeyType(type);
        // No key type in the mask: the offered key is compared with every key recorded for the host,
        // whatever its type. A host that shows a key of another type than the recorded one has
        // changed its key as much as one that shows another key of the same type.
        const int typeMask = LIBSSH2_KNOWNHOST_TYPE_PLAIN | LIBSSH2_KNOWNHOST_KEYENC_RAW;
        libssh2_knownhost* found = nullptr;
        const int check = libssh2_knownhost_checkp(hosts, hostName.constData(), FPort, key, length, typeMask, &found);
        if (check == LIBSSH2_KNOWNHOST_CHECK_MATCH)
            return;

        if (check == LIBSSH2_KNOWNHOST_CHECK_MISMATCH) {
            THostKeyMismatch mismatch;
            mismatch.Host = FHost;
            mismatch.Port = FPort;
            // found->key holds the recorded key as base64 text, so it is decoded to raw bytes
            // before hashing to match the form of the offered fingerprint; "?" when libssh2
            // returned no entry.
            mismatch.RecordedFingerprint =
                found && found->key ? fingerprint(QByteArray::fromBase64(QByteArray(found->key))) : QString("?");
            mismatch.OfferedFingerprint = m_fingerprint;
            // Having no prompt refuses the key just as a prompt answering false does.
            if (!m_hostKeyPrompt || !m_hostKeyPrompt(mismatch))
                throw EHostKeyError(
                    QString("The host key of %1:%2 has changed. Recorded key: %3, offered key: %4. "
                            "The connection was refused.")
                        .arg(FHost, QString::number(FPort), mismatch.RecordedFingerprint, mismatch.OfferedFingerprint));
            // Accepted: forget every key recorded for this host, then record the new one.
            int recheck = check;
            // Each pass deletes the entry that caused the mismatch and checks again, so every key
            // recorded for the host goes, whatever its type; the loop stops on a match, no match
            // or no entry.
            while (recheck == LIBSSH2_KNOWNHOST_CHECK_MISMATCH && found) {
                libssh2_knownhost_del(hosts, found);
                found = nullptr;
                recheck = libssh2_knownhost_checkp(hosts, hostName.constData(), FPort, key, length, typeMask, &found);
            }
        }
        // Unknown host (or an accepted new key): record it. A non-standard port is written as [host]:port.
        const QByteArray recordName = FPort == 22 ? hostName : "[" + hostName + "]:" + QByteArray::number(FPort);
        // The whole list, including the entries read from the file, is written back before
        // AppData::MakePrivate is applied to the file.
        libssh2_knownhost_addc(hosts, recordName.constData(), nullptr, key, length, nullptr, 0,
                               LIBSSH2_KNOWNHOST_TYPE_PLAIN | LIBSSH2_KNOWNHOST_KEYENC_RAW | keyBits, nullptr);
        libssh2_knownhost_writefile(hosts, path.constData(), LIBSSH2_KNOWNHOST_FILE_OPENSSH);
        AppData::MakePrivate(m_knownHostsFile);
    }

    TSessionState FState = session_Disconnected;
    std::shared_ptr<ISocketLayer> FSocketLayer;
    std::shared_ptr<TLibSsh2> FLibSsh2;
    TSocket FSock = InvalidSocket;
    // The libssh2 session; null before OpenConnection and after CloseConnection, which the setters
    // and QueryAuthMethods check.
    LIBSSH2_SESSION* FAddr = nullptr;
    QString FHost;
    quint16 FPort = 22;
    QString FUserName;
    quint16 FCodePage = 65001;
    TAuthMethods FAuthMethods = 0;

    QString m_knownHostsFile;
    THostKeyPrompt m_hostKeyPrompt;
    QString m_fingerprint;
    int m_connectTimeoutMs = DefaultConnectTimeoutMs;
    int m_handshakeTimeoutMs = DefaultHandshakeTimeoutMs;
    // Atomic because Abort sets it from another thread while ConnectTo's check and HandshakeFailed
    // read it.
    std::atomic<bool> m_aborted{false};
    std::mutex m_sockMutex; // FSock against Abort from another thread
};

} // namespace

// Nothing connects here; OpenConnection does that.
ISshSessionPtr NewSshSession(const QString& host, quint16 port)
{
    return std::make_shared<TSshSession>(host, port);
}

void CheckSshResult(int code, ISshSession* session, const char* apiName)
{
    // Non-negative codes pass. With a session, libssh2's last error text fills the message only
    // while SessionHandle is non-null; without a session the text part stays empty and would-block
    // throws too.
    if (code >= 0)
        return;
    QString message;
    if (session) {
        if (code == LIBSSH2_ERROR_EAGAIN)
            return;
        char* text = nullptr;
        int length = 0;
        if (session->SessionHandle())
            libssh2_session_last_error(session->SessionHandle(), &text, &length, 0);
        if (text)
            message = QString::fromUtf8(text, length);
    }
    throw ESshError(QString("LibSSh2 error: %1 (%2), on API \"%3\"")
                        .arg(message, QString::number(code), QString::fromLatin1(apiName)));
}
