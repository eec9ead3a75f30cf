// Latency of one trivial command over an established session: Velmora's transport against OpenSSH's
// shared connection (`ssh -S ... true`), at loopback (the host's own port) and through a relay that adds a round trip,
// the two measured in turns. Also the first command of a fresh session, and two ways of running commands straight on
// libssh2 that the transport could take (one long-lived shell channel fed with commands; an exec channel opened one
// command ahead), for comparison.
//
//   bench_transport [--rtt 0,20,50] [--rounds 60] [--loopback-rounds 300]
#include "BenchSupport.h"
#include "core/transport/SshErrors.h"
#include "DelayRelay.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <libssh2.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

double elapsedMs(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// One long-lived "sh" on an exec channel; each command is written to it and ends at a marker line
// that carries its exit status.
class ShellChannel
{
public:
    explicit ShellChannel(LIBSSH2_SESSION* session) : m_session(session)
    {
        m_channel = libssh2_channel_open_session(session);
        if (!m_channel || libssh2_channel_exec(m_channel, "sh") != 0)
            qFatal("shell channel: cannot start sh");
    }
    ~ShellChannel()
    {
        libssh2_channel_send_eof(m_channel);
        libssh2_channel_close(m_channel);
        libssh2_channel_free(m_channel);
    }

    int Run(const QByteArray& command)
    {
        const QByteArray marker = "__end_" + QByteArray::number(++m_count) + "_";
        const QByteArray line = "\"$SHELL\" -c '" + command + "' </dev/null; printf '" + marker + "%d\\n' $?\n";
        if (libssh2_channel_write(m_channel, line.constData(), size_t(line.size())) != line.size())
            qFatal("shell channel: write failed");
        QByteArray out;
        char buffer[8192];
        for (;;) {
            const ssize_t count = libssh2_channel_read(m_channel, buffer, sizeof(buffer));
            if (count <= 0)
                qFatal("shell channel: read failed");
            out.append(buffer, int(count));
            const int at = out.indexOf(marker);
            if (at >= 0 && out.indexOf('\n', at) > at)
                return out.mid(at + marker.size()).trimmed().toInt();
        }
    }

private:
    LIBSSH2_SESSION* m_session;
    LIBSSH2_CHANNEL* m_channel = nullptr;
    int m_count = 0;
};

// Exec channels, each opened while the command before it runs: the open of the next channel goes out
// in the same flight as the exec request of this one.
class ChannelAhead
{
public:
    explicit ChannelAhead(LIBSSH2_SESSION* session) : m_session(session) { m_spare = Open(); }
    ~ChannelAhead()
    {
        if (m_spare)
            libssh2_channel_free(m_spare);
    }

    int Run(const QByteArray& command)
    {
        LIBSSH2_CHANNEL* channel = m_spare ? m_spare : Open();
        m_spare = nullptr;
        // Send the next open without waiting for its answer.
        libssh2_session_set_blocking(m_session, 0);
        m_spare = libssh2_channel_open_session(m_session);
        const bool pending = !m_spare && libssh2_session_last_errno(m_session) == LIBSSH2_ERROR_EAGAIN;
        libssh2_session_set_blocking(m_session, 1);
        if (libssh2_channel_exec(channel, command.constData()) != 0)
            qFatal("channel ahead: exec failed");
        char buffer[8192];
        while (libssh2_channel_read(channel, buffer, sizeof(buffer)) > 0) {
        }
        libssh2_channel_close(channel);
        libssh2_channel_wait_closed(channel);
        const int status = libssh2_channel_get_exit_status(channel);
        libssh2_channel_free(channel);
        if (pending)
            m_spare = Open(); // completes the open sent above; its answer came with the command's
        return status;
    }

private:
    LIBSSH2_CHANNEL* Open()
    {
        LIBSSH2_CHANNEL* channel = libssh2_channel_open_session(m_session);
        if (!channel)
            qFatal("channel ahead: open failed");
        return channel;
    }

    LIBSSH2_SESSION* m_session;
    LIBSSH2_CHANNEL* m_spare = nullptr;
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const QList<int> trips = DelayRelay::ParseRoundTrips(Bench::Option(arguments, "--rtt"));
    const int rounds = Bench::Option(arguments, "--rounds", "60").toInt();
    const int loopbackRounds = Bench::Option(arguments, "--loopback-rounds", "300").toInt();
    const TestHost host = Bench::LoadHost();

    DelayRelay relay(host.host, host.port);
    QString error;
    if (!relay.Start(&error)) {
        fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    printf("load before: %s\n", qPrintable(Bench::MachineLoad()));
    printf("%-8s %7s | %10s %10s %7s | %10s %10s | %10s %10s\n", "rtt", "rounds", "velmora", "openssh-S", "ratio",
           "shell-ch", "chan-ahead", "1st cmd", "2nd cmd");

    for (const int trip : trips) {
        // Loopback is the host's own port; a round trip goes through the relay.
        relay.SetRoundTrip(trip);
        const quint16 port = trip == 0 ? host.port : relay.Port();
        ISshSessionPtr session = Bench::Connect(host, port);
        ISshExecPtr exec = NewSshExec(session);
        Bench::OpenSsh openssh(host, port);
        if (!openssh.Open()) {
            fprintf(stderr, "ssh: cannot open the master connection\n");
            return 1;
        }
        ISshSessionPtr rawSession = Bench::Connect(host, port);
        auto shellChannel = std::make_unique<ShellChannel>(rawSession->SessionHandle());
        auto channelAhead = std::make_unique<ChannelAhead>(rawSession->SessionHandle());
        ShellChannel& shell = *shellChannel;
        ChannelAhead& ahead = *channelAhead;
        const int count = trip == 0 ? loopbackRounds : rounds;
        std::vector<double> ours, theirs, shells, aheads;
        QString out, err;
        int code = 0;
        // In turns, so that a change of the machine's load falls on all of them alike.
        for (int i = 0; i < count; ++i) {
            QElapsedTimer timer;
            timer.start();
            exec->Execute("true", out, err, code);
            ours.push_back(elapsedMs(timer));

            timer.restart();
            if (!openssh.Ssh("true")) {
                fprintf(stderr, "ssh failed\n");
                return 1;
            }
            theirs.push_back(elapsedMs(timer));

            timer.restart();
            if (shell.Run("true") != 0)
                qFatal("shell channel: wrong status");
            shells.push_back(elapsedMs(timer));

            timer.restart();
            if (ahead.Run("true") != 0)
                qFatal("channel ahead: wrong status");
            aheads.push_back(elapsedMs(timer));
        }

        // The first and second command of fresh sessions (the login itself is not timed).
        std::vector<double> firsts, seconds;
        for (int i = 0; i < 5; ++i) {
            ISshSessionPtr fresh = Bench::Connect(host, port);
            ISshExecPtr freshExec = NewSshExec(fresh);
            for (int n = 0; n < 2; ++n) {
                QElapsedTimer timer;
                timer.start();
                freshExec->Execute("true", out, err, code);
                (n == 0 ? firsts : seconds).push_back(elapsedMs(timer));
            }
            fresh->CloseConnection();
        }

        const double oursMedian = Bench::Median(ours);
        const double sshMedian = Bench::Median(theirs);
        printf("+%-3d ms %7d | %7.1f ms %7.1f ms %7.2f | %7.1f ms %7.1f ms | %7.1f ms %7.1f ms\n", trip, count,
               oursMedian, sshMedian, oursMedian / sshMedian, Bench::Median(shells), Bench::Median(aheads),
               Bench::Median(firsts), Bench::Median(seconds));
        fflush(stdout);
        shellChannel.reset();
        channelAhead.reset();
        session->CloseConnection();
        rawSession->CloseConnection();
    }
    printf("medians; ratio = velmora / openssh-S (goal <= 0.5 at +50 ms)\n");
    printf("load after: %s\n", qPrintable(Bench::MachineLoad()));
    return 0;
}
