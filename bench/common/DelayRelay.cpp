/*
 * Relays TCP connections from a loopback port to one target and holds every piece it reads until a
 * chosen delay has passed, so that local traffic behaves as if the host were far away. Start opens
 * the listener and a wake pipe and starts one thread in Run; Stop raises m_stopping, writes to the
 * pipe to end the poll, and joins. Each pass of Run writes the pieces that are due, drops finished
 * connections, polls with a timeout set by the nearest due piece, then accepts and reads.
 * Connection state lives only on that thread; only the delay, the byte counters and the stop flag
 * are atomics shared with other threads.
 */
#include "DelayRelay.h"

#include <QList>
#include <QStringList>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <deque>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// Each read fills its own Chunk of at most 64 KiB. The cap is checked before each read, so a
// direction can hold up to one read beyond kInFlightCap before reading pauses.
constexpr size_t kReadSize = 64 * 1024;
// What one direction may hold in flight before the relay stops reading from its sender.
constexpr qint64 kInFlightCap = 64 * 1024 * 1024;

// Due times come from the steady clock, which wall-clock changes do not move, and are in
// microseconds to match m_oneWayMicros.
qint64 nowMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Non-blocking sockets let one thread serve every connection: a read or write that would wait
// returns EAGAIN instead. TCP_NODELAY sends a small piece as soon as it is due instead of letting
// the kernel hold it back to join the next.
void setNonBlocking(int fd)
{
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
}

// The bytes of one read and the time they may be handed on; offset counts bytes already written,
// so a partial write resumes where it stopped.
struct Chunk
{
    qint64 due = 0;
    std::vector<char> bytes;
    size_t offset = 0;
};

// One direction of one connection: bytes read from `from` wait until due, then go to `to`.
struct Direction
{
    int from = -1;
    int to = -1;
    std::deque<Chunk> queue;
    // Bytes read but not yet written in this direction; reading and polling for input stop while
    // it is at or above kInFlightCap.
    qint64 held = 0;
    bool readEnded = false; // the sender closed its side (or failed)
    bool shutDone = false;  // that end was passed on to the receiver
    // Set when a write to `to` fails with an error other than EAGAIN, EWOULDBLOCK or EINTR; the
    // queue is then no longer written.
    bool failed = false;
};

// Both directions use the same two sockets in opposite roles, so closing up.from and up.to closes
// the whole connection.
struct Connection
{
    Direction up;   // client -> target
    Direction down; // target -> client
    bool Finished() const
    {
        // Each direction must be done: its end passed on, or a failure in either direction. For
        // example, after the client closes, up shuts the target's write side, but the connection
        // stays until the target's end is passed down too.
        return (up.shutDone || up.failed || down.failed) && (down.shutDone || down.failed || up.failed);
    }
};

} // namespace

DelayRelay::DelayRelay(const QString& targetHost, quint16 targetPort)
    : m_targetHost(targetHost), m_targetPort(targetPort)
{
}

DelayRelay::~DelayRelay()
{
    Stop();
}

// "0, 20,x,-5" gives [0, 20]: "x" does not parse and -5 is negative. When nothing is left, the
// fallback list is returned.
QList<int> DelayRelay::ParseRoundTrips(const QString& text, const QList<int>& fallback)
{
    QList<int> trips;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int value = part.trimmed().toInt(&ok);
        if (ok && value >= 0)
            trips.append(value);
    }
    return trips.isEmpty() ? fallback : trips;
}

bool DelayRelay::Start(QString* error)
{
    // Port 0 on the loopback address lets the kernel choose a free port; getsockname then reads
    // the chosen one back into address.
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(m_listen, 64) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe(m_wake) != 0) {
        if (error)
            *error = QString("relay: cannot listen: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    m_port = ntohs(address.sin_port);
    // A non-blocking listener lets the accept loop end on EAGAIN once the pending connections are
    // taken.
    setNonBlocking(m_listen);
    // Cleared before the thread starts, since a previous Stop leaves it set.
    m_stopping = false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void DelayRelay::Stop()
{
    // No running thread means nothing to stop, so a second Stop, or the destructor after Stop,
    // returns here.
    if (!m_thread.joinable())
        return;
    // The flag is set before the byte is written, so the woken loop sees it when it checks the
    // condition.
    m_stopping = true;
    const char byte = 1;
    (void)!::write(m_wake[1], &byte, 1);
    // The thread polls these descriptors, so it is joined before they are closed.
    m_thread.join();
    ::close(m_listen);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
    m_listen = -1;
}

void DelayRelay::Run()
{
    std::vector<std::unique_ptr<Connection>> connections;
    // Passed to inet_pton, so the target has to be a numeric IPv4 address.
    const QByteArray target = m_targetHost.toLatin1();

    // Takes every pending connection until accept fails. The target is reached with a blocking
    // connect, so the relay waits for that handshake; when it fails, the client is closed and the
    // next pending connection is tried.
    auto accept = [&] {
        for (;;) {
            const int client = ::accept(m_listen, nullptr, nullptr);
            if (client < 0)
                return;
            const int server = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(m_targetPort);
            inet_pton(AF_INET, target.constData(), &address.sin_addr);
            if (server < 0 || ::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
                ::close(client);
                if (server >= 0)
                    ::close(server);
                continue;
            }
            // Made non-blocking only after the blocking connect has finished.
            setNonBlocking(client);
            setNonBlocking(server);
            auto connection = std::make_unique<Connection>();
            connection->up.from = client;
            connection->up.to = server;
            connection->down.from = server;
            connection->down.to = client;
            connections.push_back(std::move(connection));
        }
    };

    // Reads what the sender has; every piece is due one delay from now.
    auto read = [&](Direction& direction) {
        // Each chunk is stamped with the delay in force when it is read, so SetRoundTrip affects
        // only data read after it.
        while (direction.held < kInFlightCap) {
            Chunk chunk;
            chunk.bytes.resize(kReadSize);
            const ssize_t count = ::read(direction.from, chunk.bytes.data(), kReadSize);
            if (count > 0) {
                chunk.bytes.resize(size_t(count));
                chunk.due = nowMicros() + m_oneWayMicros;
                direction.held += count;
                direction.queue.push_back(std::move(chunk));
                continue;
            }
            // A count of 0 is the sender's end; another error ends reading too. EAGAIN means
            // everything available was read.
            if (count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                direction.readEnded = true;
            return;
        }
    };

    // Hands on what is due; the time until the next piece is due goes into wait (microseconds).
    auto write = [&](Direction& direction, std::atomic<qint64>& counter, qint64& wait) {
        // The queue is written in order: the first piece that is not yet due holds back those
        // behind it, and its remaining time narrows wait.
        const qint64 now = nowMicros();
        while (!direction.queue.empty() && !direction.failed) {
            Chunk& chunk = direction.queue.front();
            if (chunk.due > now) {
                wait = std::min(wait, chunk.due - now);
                return;
            }
            const ssize_t count =
                ::write(direction.to, chunk.bytes.data() + chunk.offset, chunk.bytes.size() - chunk.offset);
            // EAGAIN means the receiver's buffer is full; the piece stays at the front and the
            // poll set then asks for POLLOUT.
            if (count < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                    return;
                direction.failed = true;
                return;
            }
            // A partial write only moves offset forward; the counter and held change by the bytes
            // actually written.
            chunk.offset += size_t(count);
            counter += count;
            direction.held -= count;
            if (chunk.offset == chunk.bytes.size())
                direction.queue.pop_front();
        }
        // The end is passed on only after every queued byte was written; the half-close leaves the
        // other direction open.
        if (direction.queue.empty() && direction.readEnded && !direction.shutDone) {
            ::shutdown(direction.to, SHUT_WR);
            direction.shutDone = true;
        }
    };

    while (!m_stopping) {
        // With no piece queued, poll sleeps at most one second.
        qint64 wait = 1000000;
        for (auto& connection : connections) {
            write(connection->up, m_up, wait);
            write(connection->down, m_down, wait);
        }
        for (auto it = connections.begin(); it != connections.end();) {
            if ((*it)->Finished()) {
                ::close((*it)->up.from);
                ::close((*it)->up.to);
                it = connections.erase(it);
            } else {
                ++it;
            }
        }

        // Layout of fds: [0] wake pipe, [1] listener, then two entries per direction, its `from`
        // for reading and its `to` for writing, so the reading pass below steps by 2. Poll ignores
        // entries with a negative descriptor.
        std::vector<pollfd> fds;
        fds.push_back({m_wake[0], POLLIN, 0});
        fds.push_back({m_listen, POLLIN, 0});
        for (auto& connection : connections) {
            for (Direction* direction : {&connection->up, &connection->down}) {
                short events = 0;
                if (!direction->readEnded && direction->held < kInFlightCap)
                    events |= POLLIN;
                // An end that is not asked about stays out of the poll: a closed socket would wake it at once.
                fds.push_back({events ? direction->from : -1, events, 0});
                // Writable matters only for a piece that is due and did not fit.
                const bool due = !direction->queue.empty() && direction->queue.front().due <= nowMicros();
                // POLLOUT only ends the poll early; the write itself happens in the next pass of
                // write.
                fds.push_back({due ? direction->to : -1, short(due ? POLLOUT : 0), 0});
            }
        }
        // Rounds microseconds up to milliseconds, for example 1500 to 2, so poll does not return
        // before the piece is due.
        const int timeout = int((wait + 999) / 1000);
        if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR)
            break;
        // Counted before accept adds connections, which have no entries in this poll set.
        const size_t polled = connections.size();
        if (fds[1].revents & POLLIN)
            accept();
        size_t at = 2;
        for (size_t i = 0; i < polled; ++i) {
            for (Direction* direction : {&connections[i]->up, &connections[i]->down}) {
                // POLLHUP and POLLERR also lead to a read, so the end or the error is seen there
                // and readEnded is set.
                if (fds[at].revents & (POLLIN | POLLHUP | POLLERR))
                    read(*direction);
                at += 2;
            }
        }
    }
    // Sockets of connections still open when the loop ends are closed here.
    for (auto& connection : connections) {
        ::close(connection->up.from);
        ::close(connection->up.to);
    }
}
