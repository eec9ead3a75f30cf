#pragma once

#include <QString>

#include <functional>
#include <memory>

#ifdef _WIN32
#include <winsock2.h>
using TSocket = SOCKET;
#else
using TSocket = int;
#endif

inline constexpr TSocket InvalidSocket = TSocket(-1);

// Process-wide holder of the platform's socket layer (WSAStartup on Windows, nothing elsewhere).
// The first holder starts the layer and the last one to go releases it.
class ISocketLayer
{
public:
    virtual ~ISocketLayer() = default;
    // Resolves host and connects to each address in turn; returns the first connected socket. Each
    // attempt gives up after timeoutMs; cancelled, asked several times a second, ends the wait at once.
    virtual TSocket ConnectTo(const QString& host, quint16 port, int family, int timeoutMs,
                              const std::function<bool()>& cancelled) = 0;
};

std::shared_ptr<ISocketLayer> AcquireSocketLayer();

// Throws ESocketError "<layer> socket error: %s (%d), on API '%s'" unless code means no error.
void CheckSocketResult(int code, const char* apiName);

// The last error code of the socket layer (errno or WSAGetLastError).
int LastSocketError();

void CloseSocket(TSocket socket);
