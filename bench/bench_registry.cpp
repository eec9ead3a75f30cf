// Listing the servers of a host with their icons: time and number of remote commands for a
// registry of 50 servers, against fetching each icon with a transfer of its own.
#include "core/access/TAccess.h"
#include "core/remotefs/RemoteFiles.h"
#include "core/servers/ServerRegistry.h"
#include "core/transport/CommandRunner.h"
#include "CountingRunner.h"
#include "TestHost.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <sys/socket.h>
#include <vector>

namespace {

// Fifty bench directories are written into info.conf, so each reload lists 50 servers.
constexpr int ServerCount = 50;
constexpr int Rounds = 10;

// Takes the vector by value, so sorting leaves the caller's samples untouched. For an even count
// it returns the upper middle: 10 rounds give element 5 of the sorted times. An empty vector gives
// 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    TestHost host;
    QString error;
    if (!TestHost::load(host, &error)) {
        fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    // 50 servers, each with the lobby's 64x64 icon; the host's own registry is put back afterwards.
    const QString setup =
        QString("cp ~/Servers/Data/info.conf ~/Servers/Data/info.conf.bench && "
                "for i in $(seq -w 1 %1); do mkdir -p ~/Servers/bench-$i && "
                "cp ~/Servers/lobby/server-icon.png ~/Servers/bench-$i/ && "
                "echo \"Bench $i,bench$i,bench-$i,paper_1.20.4.jar\"; done > ~/Servers/Data/info.conf")
            .arg(ServerCount);
    // The setup first copies the real info.conf aside. seq -w pads the numbers, so the servers are
    // bench-01 to bench-50.
    if (host.shell(setup) != 0) {
        fprintf(stderr, "could not lay out the bench servers\n");
        return 1;
    }

    ISshSessionPtr session = NewSshSession(host.host, host.port);
    session->SetKnownHostsFile(QString());
    session->OpenConnection(AF_INET);
    if (!session->AuthPassword(host.user, host.password))
        qFatal("authentication failed");
    TCommandRunner runner;
    runner.SetActiveExec(NewSshExec(session));
    // Every command of the runner passes through counter, so count() after a round is the number
    // of remote commands that round issued.
    CountingRunner counter(runner);
    RemoteFiles files(counter);
    ServerRegistry registry(counter, files);
    const TAccess access;

    std::vector<double> loads;
    int loadCommands = 0;
    int withIcons = 0;
    // counter is reset at the start of each round, so loadCommands and withIcons hold the last
    // round's figures, while loads keeps every round's time.
    for (int i = 0; i < Rounds; ++i) {
        counter.reset();
        QElapsedTimer timer;
        timer.start();
        registry.ReloadServers(access);
        // nsecsElapsed is whole nanoseconds; dividing by 1e6 gives milliseconds as a double, so
        // 12,345,678 ns becomes 12.35 ms.
        loads.push_back(timer.nsecsElapsed() / 1e6);
        loadCommands = counter.count();
        withIcons = int(std::count_if(registry.Servers.begin(), registry.Servers.end(),
                                      [](const TServer& s) { return !s.Image.isEmpty(); }));
    }

    // The same icons fetched one transfer per server, each through the file vocabulary.
    std::vector<double> singles;
    int singleCommands = 0;
    for (int i = 0; i < Rounds; ++i) {
        counter.reset();
        QElapsedTimer timer;
        timer.start();
        // The list file is read first so this path covers the same data as the reload. Each icon
        // lands in the same buffer and is discarded, because only the time and the command count
        // matter.
        files.LoadFileText(QStringLiteral("~/Servers/Data/info.conf"));
        QByteArray icon;
        for (const TServer& server : registry.Servers)
            files.LoadFileStream(server.GetPath() + "/server-icon.png", icon);
        singles.push_back(timer.nsecsElapsed() / 1e6);
        singleCommands = counter.count();
    }

    // Puts the saved info.conf back and removes the bench directories before printing, so the
    // host's registry is as it was.
    host.shell("mv ~/Servers/Data/info.conf.bench ~/Servers/Data/info.conf && rm -rf ~/Servers/bench-*");

    printf("servers listed (with an icon):        %d (%d)\n", int(registry.Servers.size()), withIcons);
    printf("reload (sessions, info.conf, icons):  %.2f ms median of %d, %d commands\n", median(loads), Rounds,
           loadCommands);
    printf("one transfer per icon, for reference: %.2f ms median of %d, %d commands\n", median(singles), Rounds,
           singleCommands);
    return 0;
}
