#include "core/transport/SshExec.h"

#include "core/transport/ShellFrame.h"
#include "core/transport/SshErrors.h"

#include <QElapsedTimer>
#include <QThread>
#include <QVector>

#include <libssh2.h>

#include <cstring>
#include <utility>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <cerrno>
#include <sys/select.h>
#include <sys/socket.h>
#endif

namespace {

// Channel window: large enough that bulk transfers are not throttled by window updates.
constexpr unsigned kWindowSize = 2 * 1024 * 1024;
constexpr unsigned kPacketSize = 32768;
constexpr qint64 kInputChunk = 256 * 1024;
constexpr qint64 kStreamReadSize = 256 * 1024;
// How long a channel the host refused is asked for again.
constexpr int kReopenAttempts = 20;
constexpr unsigned long kReopenPauseMs = 100;
// libssh2 counts keepalive intervals in whole seconds and takes nothing below two.
constexpr int kMinKeepaliveSeconds = 2;

// Why a command was given up.
enum class TStall
{
    None,
    Command, // the host answers, but the command moved no data for the idle limit
    Host     // nothing at all came from the host for the idle limit: the link is dead
};

class TSshExec : public ISshExec
{
public:
    explicit TSshExec(ISshSessionPtr session) : FSession(std::move(session)) {}

    void SetIdleLimit(int milliseconds) override { m_idleLimitMs = qMax(1, milliseconds); }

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
        FreeAbandoned();
        if (m_shell && m_shellSession != FSession->SessionHandle())
            m_shell = nullptr; // went with the connection it belonged to
        // Commands without input go into the long-lived shell: one round trip each instead of the
        // two or three of opening, starting and closing a channel of their own.
        if (!io.ReadInput && ExecuteInShell(command, io))
            return;
        ExecuteOnChannel(command, io);
    }

private:
    // A channel of its own for the command; standard input is sent and ended on it.
    void ExecuteOnChannel(const QString& command, TExecIo& io)
    {
        LIBSSH2_SESSION* session = FSession->SessionHandle();
        LIBSSH2_CHANNEL* channel = OpenChannel();
        if (!channel && m_shell) {
            // A host that allows one channel at a time: the shell makes way, and every command gets a
            // channel of its own from now on.
            CloseShell();
            m_shellRefused = true;
            channel = OpenChannel();
        }
        if (!channel)
            CheckSshResult(libssh2_session_last_errno(session), FSession.get(), "libssh2_channel_open_session");

        m_stall = TStall::None;
        struct ChannelGuard
        {
            TSshExec* self;
            LIBSSH2_CHANNEL* channel;
            ~ChannelGuard() { self->Release(channel); }
        } guard{this, channel};

        const QByteArray bytes = command.toUtf8();
        CheckSshResult(libssh2_channel_process_startup(channel, "exec", 4, bytes.constData(), unsigned(bytes.size())),
                       FSession.get(), "libssh2_channel_exec");

        Pump(channel, io, nullptr);
        CloseChannel(channel, io);
    }

    // Runs the command in the session's shell, starting one when there is none. False when the host
    // keeps no shell for us: the command then needs a channel of its own (it has not run).
    bool ExecuteInShell(const QString& command, TExecIo& io)
    {
        for (;;) {
            if (m_shellRefused)
                return false;
            const bool fresh = !m_shell;
            if (fresh && !OpenShell())
                return false;

            m_stall = TStall::None;
            ShellFrame frame;
            struct ShellGuard
            {
                TSshExec* self;
                bool done = false;
                // A command given up on (timed out, or its output refused locally) leaves the shell
                // busy with it: a new shell serves the next command.
                ~ShellGuard()
                {
                    if (!done)
                        self->DropShell();
                }
            } guard{this};
            const QByteArray line = frame.CommandLine(command, m_shellFresh);
            m_shellFresh = false;
            Pump(m_shell, io, &frame, line);
            FSession->SetBlockingMode(true);
            if (io.Aborted)
                return true;
            guard.done = true;
            if (frame.Ended()) {
                SetShellStatus(frame.ExitStatus(), io);
                return true;
            }
            // The shell ended before the command's answer did.
            LIBSSH2_CHANNEL* ended = m_shell;
            m_shell = nullptr;
            if (frame.Started()) {
                // The command ended its own shell (or something killed it meanwhile): it failed.
                TExecIo closed;
                CloseChannel(ended, closed);
                libssh2_channel_free(ended);
                io.ExitCode = -1;
                io.ExitSignal = closed.ExitSignal;
                if (io.ExitSignal.isEmpty()) {
                    io.Aborted = true;
                    io.ExitCode = 0;
                    io.LocalError = QStringLiteral("The host's shell ended while the command ran");
                }
                return true;
            }
            FSession->SetBlockingMode(true);
            libssh2_channel_free(ended);
            // Not started: an old shell that had ended meanwhile is replaced; a new one that ends at
            // once means the host does not keep shells.
            if (fresh)
                m_shellRefused = true;
        }
    }

    bool OpenShell()
    {
        LIBSSH2_CHANNEL* channel = OpenChannel();
        if (!channel) {
            // A host that refuses a second channel refuses the shell; one that is gone fails the
            // command's own channel the same way, with its error.
            m_shellRefused = true;
            return false;
        }
        const char* shell = ShellFrame::ShellCommand();
        if (libssh2_channel_process_startup(channel, "exec", 4, shell, unsigned(strlen(shell))) != 0) {
            libssh2_channel_free(channel);
            m_shellRefused = true;
            return false;
        }
        m_shell = channel;
        m_shellFresh = true;
        m_shellSession = FSession->SessionHandle();
        return true;
    }

    // Ends the idle shell and waits until the host has let it go.
    void CloseShell()
    {
        LIBSSH2_CHANNEL* channel = m_shell;
        m_shell = nullptr;
        FSession->SetBlockingMode(true);
        libssh2_channel_send_eof(channel);
        libssh2_channel_close(channel);
        libssh2_channel_wait_closed(channel);
        libssh2_channel_free(channel);
    }

    // A shell that is busy or in an unknown state is let go without waiting for it.
    void DropShell()
    {
        if (!m_shell)
            return;
        LIBSSH2_CHANNEL* channel = m_shell;
        m_shell = nullptr;
        Release(channel);
    }

    // A status above 128 is how a shell reports a command ended by signal (status - 128).
    static void SetShellStatus(int status, TExecIo& io)
    {
        static const char* const names[] = {"HUP",  "INT",    "QUIT", "ILL",   "TRAP", "ABRT", "BUS",  "FPE",
                                            "KILL", "USR1",   "SEGV", "USR2",  "PIPE", "ALRM", "TERM", "STKFLT",
                                            "CHLD", "CONT",   "STOP", "TSTP",  "TTIN", "TTOU", "URG",  "XCPU",
                                            "XFSZ", "VTALRM", "PROF", "WINCH", "IO",   "PWR",  "SYS"};
        const int signal = status - 128;
        if (signal >= 1 && signal <= int(sizeof(names) / sizeof(names[0]))) {
            io.ExitCode = -1;
            io.ExitSignal = QString::fromLatin1(names[signal - 1]);
            return;
        }
        io.ExitCode = status;
    }

    LIBSSH2_CHANNEL* OpenChannel()
    {
        LIBSSH2_SESSION* session = FSession->SessionHandle();
        for (int attempt = 0;; ++attempt) {
            LIBSSH2_CHANNEL* channel =
                libssh2_channel_open_ex(session, "session", 7, kWindowSize, kPacketSize, nullptr, 0);
            // A host that allows few channels at a time frees the place of a closed one a moment after
            // the close: a refused channel is asked for again for a while.
            if (channel || attempt + 1 >= kReopenAttempts ||
                libssh2_session_last_errno(session) != LIBSSH2_ERROR_CHANNEL_FAILURE)
                return channel;
            QThread::msleep(kReopenPauseMs);
        }
    }

    // Closes a channel whose streams have ended and reads its exit status or signal into io.
    void CloseChannel(LIBSSH2_CHANNEL* channel, TExecIo& io)
    {
        LIBSSH2_SESSION* session = FSession->SessionHandle();
        // Blocking again: the close waits for the host's own close, and the exit status comes before it.
        FSession->SetBlockingMode(true);
        libssh2_channel_close(channel);
        // The close stops after the first packet it reads; whatever else came first, the exit status
        // is in once the host's close is.
        libssh2_channel_wait_closed(channel);
        io.ExitCode = libssh2_channel_get_exit_status(channel);
        // A command ended by a signal has no exit status (libssh2 then reports 0).
        char* signal = nullptr;
        size_t signalLength = 0;
        libssh2_channel_get_exit_signal(channel, &signal, &signalLength, nullptr, nullptr, nullptr, nullptr);
        if (signal) {
            io.ExitSignal = QString::fromUtf8(signal, qsizetype(signalLength));
            libssh2_free(session, signal);
            io.ExitCode = -1;
        }
    }

    // Frees a finished channel. One given up on is not waited for: a dead link is shut, so that
    // nothing waits on it again; a live host closes the channel once its command ends, and the
    // channel is freed then (or with the session).
    void Release(LIBSSH2_CHANNEL* channel)
    {
        if (m_stall == TStall::Host)
            ShutDownSocket();
        if (m_stall != TStall::Command) {
            FSession->SetBlockingMode(true);
            libssh2_channel_free(channel);
            return;
        }
        FSession->SetBlockingMode(false);
        if (libssh2_channel_free(channel) == LIBSSH2_ERROR_EAGAIN)
            m_abandoned.push_back(channel);
        FSession->SetBlockingMode(true);
    }

    void FreeAbandoned()
    {
        if (m_abandoned.isEmpty())
            return;
        FSession->SetBlockingMode(false);
        QVector<LIBSSH2_CHANNEL*> still;
        for (LIBSSH2_CHANNEL* channel : std::as_const(m_abandoned)) {
            if (libssh2_channel_free(channel) == LIBSSH2_ERROR_EAGAIN)
                still.push_back(channel);
        }
        m_abandoned = still;
        FSession->SetBlockingMode(true);
    }

    void ShutDownSocket()
    {
        const TSocket sock = FSession->SocketHandle();
        if (sock == InvalidSocket)
            return;
#ifdef _WIN32
        ::shutdown(sock, SD_BOTH);
#else
        ::shutdown(sock, SHUT_RDWR);
#endif
    }

    // Moves standard input out and both output streams in, without blocking on one while the other
    // has something to do. libssh2 is asked first; the socket is waited on only when libssh2 has
    // nothing buffered, so data it already holds is never waited for. While nothing moves, keepalives
    // tell a host that still answers from a dead link.
    // With a frame, the channel is the session's shell: line is written into it instead of the input,
    // the channel stays open, and the frame tells the command's output from the rest and its end.
    void Pump(LIBSSH2_CHANNEL* channel, TExecIo& io, ShellFrame* frame, const QByteArray& line = QByteArray())
    {
        FSession->SetBlockingMode(false);
        LIBSSH2_SESSION* session = FSession->SessionHandle();
        const qint64 keepaliveMs = qMax<qint64>(kMinKeepaliveSeconds * 1000, m_idleLimitMs / 4);
        // Streamed output may take whole packets at a time; collected output keeps the usual read size.
        const qint64 readSize = io.WriteOutput ? kStreamReadSize : FBufferSize;
        QVector<char> buffer(static_cast<int>(readSize));
        QByteArray pending = line;
        int pendingOffset = 0;
        bool inputDone = !io.ReadInput || frame;
        bool eofSent = false;
        bool outDone = false;
        bool errDone = false;
        qint64 sent = 0;
        qint64 received = 0;
        // Data moved either way on the channel, and anything at all heard from the host.
        QElapsedTimer sinceProgress;
        QElapsedTimer sinceHeard;
        sinceProgress.start();
        sinceHeard.start();
        // The command's own bytes; in a shell, its marks are not counted.
        const ShellFrame::Body deliver[2] = {[&](const char* data, qint64 size) {
                                                 received += size;
                                                 if (io.WriteOutput)
                                                     return io.WriteOutput(data, size);
                                                 io.StdOut.append(data, qsizetype(size));
                                                 return true;
                                             },
                                             [&](const char* data, qint64 size) {
                                                 received += size;
                                                 io.StdErr.append(data, qsizetype(size));
                                                 return true;
                                             }};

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
                        // A shell that takes no more commands has ended: nothing more comes from it.
                        inputDone = eofSent = true;
                        pending.clear();
                        pendingOffset = 0;
                        if (frame)
                            outDone = errDone = true;
                        break;
                    }
                    pendingOffset += int(written);
                    sent += written;
                    progressed = true;
                }
                if (frame && !eofSent && pendingOffset >= pending.size()) {
                    eofSent = true; // the shell's input stays open for the next command
                } else if (inputDone && !eofSent && pendingOffset >= pending.size()) {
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
                    sinceHeard.restart();
                    const bool taken = frame ? frame->Feed(stream, buffer.constData(), count, deliver[stream])
                                             : deliver[stream](buffer.constData(), count);
                    if (!taken) {
                        io.Aborted = true;
                        if (io.LocalError.isEmpty())
                            io.LocalError = "Could not write the local data";
                        return;
                    }
                    if (frame && frame->StreamEnded(stream))
                        done = true;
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

            if (sinceHeard.elapsed() > m_idleLimitMs)
                m_stall = TStall::Host;
            else if (!io.ExpectQuiet && sinceProgress.elapsed() > m_idleLimitMs)
                m_stall = TStall::Command;
            if (m_stall != TStall::None) {
                const bool writing = !eofSent && pendingOffset < pending.size();
                throw ESshError(QString("LibSSh2 error: Timed out waiting on socket (%1), on API \"%2\"")
                                    .arg(QString::number(LIBSSH2_ERROR_TIMEOUT),
                                         writing ? "libssh2_channel_write_ex" : "libssh2_channel_read_ex"));
            }
            // Only between packets: a keepalive must never cut into a packet libssh2 is still sending.
            if (sinceHeard.elapsed() >= keepaliveMs && eofSent &&
                !(libssh2_session_block_directions(session) & LIBSSH2_SESSION_BLOCK_OUTBOUND) && SocketWritable())
                SendKeepalive(session);
            if (WaitSocket())
                sinceHeard.restart();
        }
    }

    // One keepalive, asking for an answer. Keepalives stay off otherwise: libssh2 would send them by
    // itself from within blocking calls, and the close of a channel reads only one packet, which
    // must be the command's exit status, not a keepalive's answer.
    static void SendKeepalive(LIBSSH2_SESSION* session)
    {
        libssh2_keepalive_config(session, 1, kMinKeepaliveSeconds);
        libssh2_keepalive_send(session, nullptr);
        libssh2_keepalive_config(session, 1, 0);
    }

    bool SocketWritable()
    {
        const TSocket sock = FSession->SocketHandle();
        fd_set writeSet;
        FD_ZERO(&writeSet);
        FD_SET(sock, &writeSet);
        timeval now{0, 0};
        return ::select(int(sock + 1), nullptr, &writeSet, nullptr, &now) > 0;
    }

    // Waits up to a second for the socket; true when something came in from the host.
    bool WaitSocket()
    {
        const TSocket sock = FSession->SocketHandle();
        const int directions = libssh2_session_block_directions(FSession->SessionHandle());
        fd_set readSet;
        fd_set writeSet;
        FD_ZERO(&readSet);
        FD_ZERO(&writeSet);
        // The host is listened to even while libssh2 only waits to send: its keepalive answers and
        // window updates are what tell a slow link from a dead one.
        FD_SET(sock, &readSet);
        if (directions & LIBSSH2_SESSION_BLOCK_OUTBOUND)
            FD_SET(sock, &writeSet);
        timeval timeout{1, 0};
        const int result = ::select(int(sock + 1), &readSet, &writeSet, nullptr, &timeout);
        if (result < 0) {
            const int error = LastSocketError();
#ifndef _WIN32
            if (error == EINTR)
                return false;
#endif
            CheckSocketResult(error, "select");
        }
        return result > 0 && FD_ISSET(sock, &readSet);
    }

    ISshSessionPtr FSession;
    qint64 FBufferSize = 8191;
    int m_idleLimitMs = DefaultIdleLimitMs;
    TStall m_stall = TStall::None;
    // Channels given up on whose host has not closed them yet; the session frees what is left.
    QVector<LIBSSH2_CHANNEL*> m_abandoned;
    // The session's shell for commands without input (none until the first such command), the
    // session it belongs to, and whether the host keeps no shell for us.
    LIBSSH2_CHANNEL* m_shell = nullptr;
    LIBSSH2_SESSION* m_shellSession = nullptr;
    bool m_shellRefused = false;
    bool m_shellFresh = false; // no command has been written into the shell yet
};

} // namespace

ISshExecPtr NewSshExec(ISshSessionPtr session)
{
    return std::make_shared<TSshExec>(std::move(session));
}
