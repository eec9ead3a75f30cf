// Latency of one trivial command over an established session: Velmora's transport against OpenSSH's
// shared connection (`ssh -S ... true`), at loopback (the host's own port) and through a relay that adds a round trip,
// the two measured in turns. Also a command with input (it takes a channel of its own), and the first and second
// command of a fresh session (the first one starts the session's shell).
//
//   bench_transport [--rtt 0,20,50] [--rounds 60] [--loopback-rounds 300]
#include "BenchSupport.h"
#include "core/transport/SshErrors.h"
#include "DelayRelay.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <vector>

namespace {

double elapsedMs(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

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
    printf("%-8s %7s | %10s %10s %7s | %10s | %10s %10s\n", "rtt", "rounds", "velmora", "openssh-S", "ratio",
           "with input", "1st cmd", "2nd cmd");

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
        const int count = trip == 0 ? loopbackRounds : rounds;
        std::vector<double> ours, theirs, withInput;
        QString out, err;
        int code = 0;
        // In turns, so that a change of the machine's load falls on all of them alike.
        for (int i = 0; i < count; ++i) {
            QElapsedTimer timer;
            timer.start();
            exec->Execute("true", out, err, code);
            ours.push_back(elapsedMs(timer));
            if (code != 0)
                qFatal("velmora: wrong status");

            timer.restart();
            if (!openssh.Ssh("true")) {
                fprintf(stderr, "ssh failed\n");
                return 1;
            }
            theirs.push_back(elapsedMs(timer));

            timer.restart();
            TExecIo io;
            io.ReadInput = [](char*, qint64) -> qint64 { return 0; };
            exec->ExecuteIo("cat", io);
            withInput.push_back(elapsedMs(timer));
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
        printf("+%-3d ms %7d | %7.1f ms %7.1f ms %7.2f | %7.1f ms | %7.1f ms %7.1f ms\n", trip, count, oursMedian,
               sshMedian, oursMedian / sshMedian, Bench::Median(withInput), Bench::Median(firsts),
               Bench::Median(seconds));
        fflush(stdout);
        session->CloseConnection();
    }
    printf("medians; ratio = velmora / openssh-S (goal <= 0.5 at +50 ms)\n");
    printf("load after: %s\n", qPrintable(Bench::MachineLoad()));
    return 0;
}
