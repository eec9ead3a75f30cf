// Upload and download of one file through Velmora's remote files, OpenSSH's scp and raw bytes through
// one ssh channel (`ssh host 'cat > f'`, `ssh host 'cat f'`), taken in turns in one run, at loopback
// (the host's own port) and through a relay that adds a round trip. OpenSSH works on a shared master connection, so
// that neither side pays for a handshake. Prints MB/s (1 MB = 2^20 bytes), the ratio Velmora/scp and the peak resident
// memory of this process during Velmora's transfers.
//
//   bench_remotefs [--sizes 50,1024] (MiB) [--rtt 0,50] [--rounds 3]
#include "BenchSupport.h"
#include "core/remotefs/RemoteFiles.h"
#include "core/transport/CommandRunner.h"
#include "DelayRelay.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

QByteArray fileMd5(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(&file);
    return hash.result().toHex();
}

void makeFile(const QString& path, qint64 megabytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray block(1024 * 1024, Qt::Uninitialized);
    QRandomGenerator generator(7);
    for (qint64 i = 0; i < megabytes; ++i) {
        generator.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
        file.write(block);
    }
}

struct Rates
{
    std::vector<double> rates;
    double peakMiB = 0;

    void Time(qint64 bytes, const std::function<bool()>& run, const char* what, bool memory = false)
    {
        if (memory)
            Bench::ResetPeakMemory();
        QElapsedTimer timer;
        timer.start();
        if (!run()) {
            fprintf(stderr, "%s failed\n", what);
            exit(1);
        }
        rates.push_back(double(bytes) / (1024.0 * 1024.0) / (double(timer.nsecsElapsed()) / 1e9));
        if (memory)
            peakMiB = qMax(peakMiB, Bench::PeakMemoryMiB());
    }
    double Median() const { return Bench::Median(rates); }
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const QList<int> sizes = DelayRelay::ParseRoundTrips(Bench::Option(arguments, "--sizes"), {50, 1024});
    const QList<int> trips = DelayRelay::ParseRoundTrips(Bench::Option(arguments, "--rtt"), {0, 50});
    const int rounds = Bench::Option(arguments, "--rounds", "3").toInt();
    const TestHost host = Bench::LoadHost();

    DelayRelay relay(host.host, host.port);
    QString error;
    if (!relay.Start(&error)) {
        fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QTemporaryDir dir;
    const QString source = dir.filePath("source.bin");
    const QString back = dir.filePath("back.bin");

    printf("load before: %s\n", qPrintable(Bench::MachineLoad()));
    printf("%-6s %-7s | %-9s %8s %8s %8s %6s | %-9s %8s %8s %8s %6s | %s\n", "size", "rtt", "upload", "velmora", "scp",
           "cat", "v/scp", "download", "velmora", "scp", "cat", "v/scp", "velmora peak RSS");
    for (const int megabytes : sizes) {
        const qint64 size = qint64(megabytes) * 1024 * 1024;
        makeFile(source, megabytes);
        const QByteArray sum = fileMd5(source);
        for (const int trip : trips) {
            // Loopback is the host's own port; a round trip goes through the relay.
            relay.SetRoundTrip(trip);
            const quint16 port = trip == 0 ? host.port : relay.Port();
            ISshSessionPtr session = Bench::Connect(host, port);
            TCommandRunner runner;
            runner.SetActiveExec(NewSshExec(session));
            RemoteFiles files(runner);
            Bench::OpenSsh openssh(host, port);
            if (!openssh.Open()) {
                fprintf(stderr, "ssh: cannot open the master connection\n");
                return 1;
            }
            Rates oursUp, scpUp, catUp, oursDown, scpDown, catDown;
            // In turns, so that a change of the machine's load falls on all of them alike.
            for (int i = 0; i < rounds; ++i) {
                oursUp.Time(
                    size, [&] { return files.Upload(source, "~/bench-velmora.bin"); }, "velmora upload", true);
                scpUp.Time(
                    size, [&] { return openssh.Scp(source, openssh.Remote("bench-scp.bin")); }, "scp upload");
                catUp.Time(
                    size, [&] { return openssh.Ssh("cat > bench-cat.bin", source); }, "cat upload");
                oursDown.Time(
                    size, [&] { return files.Download("~/bench-velmora.bin", back); }, "velmora download", true);
                scpDown.Time(
                    size, [&] { return openssh.Scp(openssh.Remote("bench-scp.bin"), back); }, "scp download");
                catDown.Time(
                    size, [&] { return openssh.Ssh("cat bench-cat.bin", QString(), back); }, "cat download");
            }
            // Every way delivered the bytes intact (the last download went through cat).
            if (fileMd5(host.path("bench-velmora.bin")) != sum || fileMd5(host.path("bench-scp.bin")) != sum ||
                fileMd5(host.path("bench-cat.bin")) != sum || fileMd5(back) != sum) {
                fprintf(stderr, "the bytes did not arrive intact\n");
                return 1;
            }
            if (!files.Download("~/bench-velmora.bin", back) || fileMd5(back) != sum) {
                fprintf(stderr, "velmora: the download did not arrive intact\n");
                return 1;
            }
            printf("%4d MiB +%-3d ms | %-9s %8.1f %8.1f %8.1f %6.2f | %-9s %8.1f %8.1f %8.1f %6.2f | %.1f MiB\n",
                   megabytes, trip, "MB/s", oursUp.Median(), scpUp.Median(), catUp.Median(),
                   oursUp.Median() / scpUp.Median(), "MB/s", oursDown.Median(), scpDown.Median(), catDown.Median(),
                   oursDown.Median() / scpDown.Median(), qMax(oursUp.peakMiB, oursDown.peakMiB));
            fflush(stdout);
            session->CloseConnection();
        }
    }
    printf("medians of %d rounds; goal velmora/scp >= 0.8 both ways, a 1 GiB transfer under 30 MiB resident\n", rounds);
    printf("load after: %s\n", qPrintable(Bench::MachineLoad()));
    host.shell("rm -f ~/bench-velmora.bin ~/bench-scp.bin ~/bench-cat.bin");
    return 0;
}
