/*
 * Opens TCP connections for the SSH layer and turns platform socket errors into ESocketError.
 * AcquireSocketLayer hands out one shared TSocketLayer per process and keeps only a weak pointer
 * to it, so the platform start-up runs when the first holder appears and the cleanup runs when the
 * last holder drops it. ConnectTo resolves the host and tries each address in turn with
 * connectWithin. connectWithin connects non-blocking and waits in short slices so that a cancel
 * request is seen quickly. The socket that connects is returned in blocking mode with TCP_NODELAY
 * set.
 */
#include "core/transport/SocketLayer.h"

#include "core/transport/SshErrors.h"

#include <mutex>

#ifdef _WIN32
#include <ws2tcpip.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <QElapsedTimer>

namespace {

#ifdef _WIN32
constexpr const char* kLayerName = "Windows socket error";
// The Windows code for an operation that would block; CheckSocketResult treats it as no error.
constexpr int kWouldBlock = 10035;
#else
constexpr const char* kLayerName = "POSIX socket error";
constexpr int kWouldBlock = EWOULDBLOCK;
#endif
// How often a connect under way looks whether it was cancelled.
constexpr int kCancelSliceMs = 50;

void setNonBlocking(TSocket sock, bool on)
{
#ifdef _WIN32
    u_long mode = on ? 1 : 0;
    ioctlsocket(sock, FIONBIO, &mode);
#else
    const int flags = fcntl(sock, F_GETFL, 0);
    fcntl(sock, F_SETFL, on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK));
#endif
}

bool connectPending(int error)
{
#ifdef _WIN32
    return error == WSAEWOULDBLOCK;
#else
    // A non-blocking connect reports EINPROGRESS while it is under way; EINTR is counted the same
    // way, both here and when select is interrupted.
    return error == EINPROGRESS || error == EINTR;
#endif
}

// The outcome of one connect attempt: 0, a socket error code, or -1 for the time running out.
constexpr int kTimedOut = -1;
// Both outcomes are negative, so they never collide with the positive socket error codes that
// connectWithin otherwise returns.
constexpr int kCancelled = -2;

int connectWithin(TSocket sock, const sockaddr* address, int length, int timeoutMs,
                  const std::function<bool()>& cancelled)
{
    setNonBlocking(sock, true);
    // A non-blocking connect that returns 0 has already succeeded, so there is nothing to wait
    // for.
    if (::connect(sock, address, length) != 0) {
        const int error = LastSocketError();
        if (!connectPending(error))
            return error;
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            if (cancelled && cancelled())
                return kCancelled;
            const qint64 left = timeoutMs - timer.elapsed();
            if (left <= 0)
                return kTimedOut;
            fd_set writeSet;
            fd_set errorSet;
            FD_ZERO(&writeSet);
            FD_ZERO(&errorSet);
            FD_SET(sock, &writeSet);
            FD_SET(sock, &errorSet);
            // Each wait lasts at most one slice. With 30 ms left the slice is 30 and the timeval
            // is {0, 30000}; with 5000 ms left it is {0, 50000}.
            const qint64 slice = qMin<qint64>(left, kCancelSliceMs);
            timeval wait{long(slice / 1000), long(slice % 1000 * 1000)};
            const int ready = ::select(int(sock + 1), nullptr, &writeSet, &errorSet, &wait);
            if (ready < 0) {
                const int selectError = LastSocketError();
                if (connectPending(selectError))
                    continue;
                return selectError;
            }
            // A writable or error-flagged socket means the connect has finished, but not that it
            // succeeded; SO_ERROR below tells which. A result of 0 only means the slice ran out,
            // so the loop checks cancel and the remaining time again.
            if (ready > 0)
                break;
        }
        int soError = 0;
        socklen_t soLength = sizeof(soError);
        if (getsockopt(sock, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soError), &soLength) != 0)
            return LastSocketError();
        if (soError != 0)
            return soError;
    }
    // Only a successful connect switches back to blocking mode. Failed sockets are closed by the
    // caller while still non-blocking.
    setNonBlocking(sock, false);
    return 0;
}

QString systemMessage(int code)
{
#ifdef _WIN32
    wchar_t* buffer = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   DWORD(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    QString text = buffer ? QString::fromWCharArray(buffer).trimmed() : QString();
    LocalFree(buffer);
    return text;
#else
    return QString::fromLocal8Bit(std::strerror(code));
#endif
}

class TSocketLayer : public ISocketLayer
{
public:
    TSocketLayer()
    {
#ifdef _WIN32
        WSADATA data;
        const int result = WSAStartup(MAKEWORD(2, 2), &data);
        // CheckSocketResult throws for any non-zero result, so a failed start-up escapes from the
        // constructor and from AcquireSocketLayer.
        if (result != 0)
            CheckSocketResult(result, "WSAStartup");
#endif
    }

    ~TSocketLayer() override
    {
#ifdef _WIN32
        WSACleanup();
#endif
    }

    TSocket ConnectTo(const QString& host, quint16 port, int family, int timeoutMs,
                      const std::function<bool()>& cancelled) override
    {
        addrinfo hints{};
        hints.ai_family = family;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_protocol = IPPROTO_TCP;
        addrinfo* list = nullptr;
        const QByteArray service = QByteArray::number(port);
        const int resolved = getaddrinfo(host.toUtf8().constData(), service.constData(), &hints, &list);
        if (resolved != 0) {
#ifdef _WIN32
            CheckSocketResult(resolved, "GetaddrinfoW");
#else
            // getaddrinfo has its own error space; EAI_SYSTEM carries errno.
            const QString text =
                resolved == EAI_SYSTEM ? systemMessage(errno) : QString::fromUtf8(gai_strerror(resolved));
            throw ESocketError(
                QString("%1: %2 (%3), on API '%4'")
                    .arg(QString::fromLatin1(kLayerName), text, QString::number(resolved), QString("GetaddrinfoW")));
#endif
        }
        TSocket sock = InvalidSocket;
        int lastError = 0;
        const char* failedApi = "connect";
        // This flag reflects only the latest attempt. If a later address fails with an error, that
        // error is reported instead of the timeout.
        bool timedOut = false; // the last attempt ran out of time
        for (addrinfo* item = list; item; item = item->ai_next) {
            sock = ::socket(item->ai_family, item->ai_socktype, item->ai_protocol);
            if (sock == InvalidSocket) {
                lastError = LastSocketError();
                failedApi = "socket";
                timedOut = false;
                continue;
            }
            const int result = connectWithin(sock, item->ai_addr, int(item->ai_addrlen), timeoutMs, cancelled);
            if (result == 0)
                break;
            CloseSocket(sock);
            sock = InvalidSocket;
            if (result == kCancelled) {
                // The address list is freed before throwing, because nothing after the throw would
                // free it.
                freeaddrinfo(list);
                throw ESocketError(QStringLiteral("The connection was cancelled."));
            }
            if (result == kTimedOut) {
                timedOut = true;
                continue;
            }
            lastError = result;
            failedApi = "connect";
            timedOut = false;
        }
        freeaddrinfo(list);
        if (sock == InvalidSocket && timedOut)
            throw ESocketError(QString("%1:%2 did not accept a connection within %3 seconds")
                                   .arg(host, QString::number(port), QString::number((timeoutMs + 999) / 1000)));
        if (sock == InvalidSocket)
            CheckSocketResult(lastError ? lastError : -1, failedApi);
        // Commands are many small request/reply exchanges: without this, Nagle's algorithm holds
        // back small packets until the peer's delayed acknowledgement arrives.
        int noDelay = 1;
        setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof(noDelay));
        return sock;
    }
};

std::mutex g_layerMutex;
// A weak pointer, so the registry itself never keeps the layer alive. A later acquire after every
// holder is gone starts a fresh layer.
std::weak_ptr<ISocketLayer> g_layer;

} // namespace

std::shared_ptr<ISocketLayer> AcquireSocketLayer()
{
    std::lock_guard<std::mutex> lock(g_layerMutex);
    std::shared_ptr<ISocketLayer> layer = g_layer.lock();
    if (!layer) {
        layer = std::make_shared<TSocketLayer>();
        g_layer = layer;
    }
    return layer;
}

void CheckSocketResult(int code, const char* apiName)
{
    if (code == 0 || code == kWouldBlock)
        return;
    throw ESocketError(QString("%1: %2 (%3), on API '%4'")
                           .arg(QString::fromLatin1(kLayerName), systemMessage(code), QString::number(code),
                                QString::fromLatin1(apiName)));
}

int LastSocketError()
{
#ifdef _WIN32
    return WSAGetLastError();
#else
    return errno;
#endif
}

void CloseSocket(TSocket socket)
{
    if (socket == InvalidSocket)
        return;
#ifdef _WIN32
    closesocket(socket);
#else
    ::close(socket);
#endif
}
