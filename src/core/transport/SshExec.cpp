#include "core/transport/SshExec.h"

#include "core/transport/SshErrors.h"

#include <QElapsedTimer>
#include <QVector>

#include <libssh2.h>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <cerrno>
#include <sys/select.h>
#endif

namespace {

// Once a command has sent something, this long without any progress either way is a dead link.
constexpr qint64 kReadTimeoutMs = 30000;
// Channel window: large enough that bulk transfers are not throttled by window updates.
constexpr unsigned kWindowSize = 2 * 1024 * 1024;
constexpr unsigned kPacketSize = 32768;
constexpr qint64 kInputChunk = 256 * 1024;
constexpr qint64 kStreamReadSize = 256 * 1024;

class TSshExec : public ISshExec
{
public:
    explicit TSshExec(ISshSessionPtr session) : FSession(std::move(session)) {}

    void Execute(const QString& command, QString& stdOut, QString& stdErr, int& exitCode) override
    {
        TExecIo io;
        ExecuteIo(command, io);
        // Decoded only once the whole stream is in, so characters split between reads come out whole.
        stdOut = QString::fromUtf8(io.StdOut);
        stdErr = QString::fromUtf8(io.StdErr);
        exitCode = io.ExitCode;
    }

    void ExecuteIo(const QString& command, TExecIo& io) override
    {
        if (!FSession || FSession->CurrentState() != session_Authorized)
            throw ESshError("LibSsh2 session is not connected and authorised");
        LIBSSH2_SESSION* session = FSession->SessionHandle();

        LIBSSH2_CHANNEL* channel = libssh2_channel_open_ex(session, "session", 7, kWindowSize, kPacketSize, nullptr, 0);
        if (!channel)
            CheckSshResult(libssh2_session_last_errno(session), FSession.get(), "libssh2_channel_open_session");

        struct ChannelGuard
        {
            ISshSession* owner;
            LIBSSH2_CHANNEL* channel;
            ~ChannelGuard()
            {
                owner->SetBlockingMode(true);
                libssh2_channel_free(channel);
            }
        } guard{FSession.get(), channel};

        const QByteArray bytes = command.toUtf8();
        CheckSshResult(libssh2_channel_process_startup(channel, "exec", 4, bytes.constData(), unsigned(bytes.size())),
                       FSession.get(), "libssh2_channel_exec");

        Pump(channel, io);

        // Blocking again: the close waits for the host's own close, and the exit status comes before it.
        FSession->SetBlockingMode(true);
        libssh2_channel_close(channel);
        io.ExitCode = libssh2_channel_get_exit_status(channel);
    }

private:
    // Moves standard input out and both output streams in, without blocking on one while the other
    // has something to do. libssh2 is asked first; the socket is waited on only when libssh2 has
    // nothing buffered, so data it already holds is never waited for.
    void Pump(LIBSSH2_CHANNEL* channel, TExecIo& io)
    {
        FSession->SetBlockingMode(false);
        // Streamed output may take whole packets at a time; collected output keeps the usual read size.
        const qint64 readSize = io.WriteOutput ? kStreamReadSize : FBufferSize;
        QVector<char> buffer(static_cast<int>(readSize));
        QByteArray pending;
        int pendingOffset = 0;
        bool inputDone = !io.ReadInput;
        bool eofSent = false;
        bool outDone = false;
        bool errDone = false;
        bool anyData = false;
        qint64 sent = 0;
        qint64 received = 0;
        QElapsedTimer sinceProgress;
        sinceProgress.start();

        while (!(outDone && errDone)) {
            bool progressed = false;

            // Standard input.
            if (!eofSent) {
                if (pendingOffset >= pending.size() && !inputDone) {
                    pending.resize(int(kInputChunk));
                    const qint64 count = io.ReadInput(pending.data(), kInputChunk);
                    if (count < 0) {
                        io.Aborted = true;
                        if (io.LocalError.isEmpty())
                            io.LocalError = "Could not read the local data";
                        return;
                    }
                    pending.resize(int(count));
                    pendingOffset = 0;
                    if (count == 0)
                        inputDone = true;
                }
                while (pendingOffset < pending.size()) {
                    const ssize_t written = libssh2_channel_write_ex(channel, 0, pending.constData() + pendingOffset,
                                                                     size_t(pending.size() - pendingOffset));
                    if (written == LIBSSH2_ERROR_EAGAIN)
                        break;
                    if (written < 0) {
                        // The command stopped reading (it ended or failed): its status tells the rest.
                        inputDone = eofSent = true;
                        pending.clear();
                        pendingOffset = 0;
                        break;
                    }
                    pendingOffset += int(written);
                    sent += written;
                    progressed = true;
                }
                if (inputDone && !eofSent && pendingOffset >= pending.size()) {
                    const int result = libssh2_channel_send_eof(channel);
                    if (result == 0 || result != LIBSSH2_ERROR_EAGAIN) {
                        eofSent = true;
                        progressed = true;
                    }
                }
            }

            // Standard output, then standard error, each drained of what libssh2 holds.
            for (int stream = 0; stream < 2; ++stream) {
                bool& done = stream == 0 ? outDone : errDone;
                while (!done) {
                    const ssize_t count = libssh2_channel_read_ex(channel, stream, buffer.data(), size_t(readSize));
                    if (count == LIBSSH2_ERROR_EAGAIN)
                        break;
                    if (count < 0)
                        CheckSshResult(int(count), FSession.get(), "libssh2_channel_read_ex");
                    if (count == 0) {
                        // Nothing for this stream: it has ended only when the host said so.
                        if (libssh2_channel_eof(channel))
                            done = true;
                        break;
                    }
                    progressed = true;
                    anyData = true;
                    received += count;
                    if (stream == 1) {
                        io.StdErr.append(buffer.constData(), int(count));
                    } else if (io.WriteOutput) {
                        if (!io.WriteOutput(buffer.constData(), count)) {
                            io.Aborted = true;
                            if (io.LocalError.isEmpty())
                                io.LocalError = "Could not write the local data";
                            return;
                        }
                    } else {
                        io.StdOut.append(buffer.constData(), int(count));
                    }
                }
            }

            if (progressed) {
                sinceProgress.restart();
                if (io.Progress)
                    io.Progress(sent, received);
            }
            if (outDone && errDone)
                break;
            if (progressed)
                continue;
            if (anyData && sinceProgress.elapsed() > kReadTimeoutMs)
                throw ESshError(QString("LibSSh2 error: Timed out waiting on socket (%1), on API \"%2\"")
                                    .arg(LIBSSH2_ERROR_TIMEOUT)
                                    .arg("libssh2_channel_read_ex"));
            WaitSocket();
        }
    }

    void WaitSocket()
    {
        const TSocket sock = FSession->SocketHandle();
        const int directions = libssh2_session_block_directions(FSession->SessionHandle());
        fd_set readSet;
        fd_set writeSet;
        FD_ZERO(&readSet);
        FD_ZERO(&writeSet);
        if (directions == 0 || (directions & LIBSSH2_SESSION_BLOCK_INBOUND))
            FD_SET(sock, &readSet);
        if (directions & LIBSSH2_SESSION_BLOCK_OUTBOUND)
            FD_SET(sock, &writeSet);
        timeval timeout{1, 0};
        const int result = ::select(int(sock + 1), &readSet, &writeSet, nullptr, &timeout);
        if (result < 0) {
            const int error = LastSocketError();
#ifndef _WIN32
            if (error == EINTR)
                return;
#endif
            CheckSocketResult(error, "select");
        }
    }

    ISshSessionPtr FSession;
    qint64 FBufferSize = 8191;
};

} // namespace

ISshExecPtr NewSshExec(ISshSessionPtr session)
{
    return std::make_shared<TSshExec>(std::move(session));
}
