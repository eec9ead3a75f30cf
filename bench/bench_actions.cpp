// What the user's actions cost on a far link: commands, time and bytes on the wire per action, through
// a relay that adds a round trip. Each action is the sequence of core calls the window makes for it:
//
//   login + first list   SshLogin::Connect, then ServerRegistry::ReloadServers (LoginDone's reload)
//   open a server        what ServerController::SelectServer reads (the information page)
//   status poll          the refresh thread's poll when nothing changed (a server open, its console
//                        tab open)
//   poll after a change  the poll when a server started meanwhile, with what it refreshes (the open
//                        server's information page and, its tab being open, the console)
//   console idle / busy  one console tick of a running server whose pane holds 2,000 lines, with
//                        nothing new / with a few new lines
//   Start -> "Running"   the Start button until the registry reads the server Started
//
//   bench_actions [--rtt 0,20,50] [--reps 5]
#include "BenchSupport.h"
#include "core/remotefs/RemoteFiles.h"
#include "core/servers/ConsoleController.h"
#include "core/servers/ILifecycleUi.h"
#include "core/servers/ServerLifecycle.h"
#include "core/servers/ServerRegistry.h"
#include "core/servers/SessionList.h"
#include "core/servers/StatusPollBatch.h"
#include "core/transport/CommandRunner.h"
#include "core/transport/SshLogin.h"
#include "CountingRunner.h"
#include "DelayRelay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

struct Figures
{
    std::vector<double> ms;
    int commands = 0;
    qint64 up = 0;
    qint64 down = 0;
};

class BenchUi : public ILifecycleUi
{
public:
    explicit BenchUi(ServerRegistry& registry) : m_registry(registry) {}
    bool Confirm(const QString&, const QString&) override { return true; }
    // Queued in the window; here it runs at once, which costs the same on the wire.
    void SubmitStatusPoll(std::function<void(bool)> done) override
    {
        const bool polled = m_registry.StatusPoll().ok();
        if (done)
            done(polled);
    }
    void RefreshServerView() override {}

private:
    ServerRegistry& m_registry;
};

// Everything signed in, as after a login.
struct Signed
{
    TSshLoginResult login;
    std::unique_ptr<TCommandRunner> runner;
    std::unique_ptr<CountingRunner> counting;
    std::unique_ptr<RemoteFiles> files;
    std::unique_ptr<ServerRegistry> registry;
    TAccess access; // the credentials login's: everything allowed

    bool Open(const TestHost& host, quint16 port)
    {
        login = SshLogin::Connect(host.host, port, host.user, host.password, {});
        if (!login.Authorized())
            return false;
        runner = std::make_unique<TCommandRunner>();
        runner->SetActiveExec(login.Exec);
        counting = std::make_unique<CountingRunner>(*runner);
        files = std::make_unique<RemoteFiles>(*counting);
        registry = std::make_unique<ServerRegistry>(*counting, *files);
        return true;
    }
    void Close()
    {
        registry.reset();
        files.reset();
        counting.reset();
        runner.reset();
        if (login.Session)
            login.Session->CloseConnection();
        login = TSshLoginResult();
    }
};

void host(const TestHost& testHost, const QString& command)
{
    if (testHost.shell(command) != 0) {
        fprintf(stderr, "host command failed: %s\n", qPrintable(command));
        exit(1);
    }
}

// Waits (on this machine, not through the relay) until the server's console shows its "Done" line.
void waitStarted(const TestHost& testHost, const QString& id)
{
    for (int i = 0; i < 200; ++i) {
        if (testHost.shell(QString("tmux capture-pane -p -t '=%1:' 2>/dev/null | grep -q 'Done ('").arg(id)) == 0)
            return;
        QThread::msleep(50);
    }
    fprintf(stderr, "%s did not start\n", qPrintable(id));
    exit(1);
}

// Prints lines into the server's console through its "#print" hook, count lines of about 90 bytes.
void printLines(const TestHost& testHost, const QString& id, int first, int count)
{
    for (int done = 0; done < count;) {
        const int part = qMin(100, count - done);
        QString text;
        for (int i = 0; i < part; ++i) {
            const int n = first + done + i;
            text += QString("[12:%1:%2] [Server thread/INFO]: Preparing spawn area: %3% of the world, line %4")
                        .arg(n / 60 % 60, 2, 10, QLatin1Char('0'))
                        .arg(n % 60, 2, 10, QLatin1Char('0'))
                        .arg(n % 100)
                        .arg(n);
            if (i + 1 < part)
                text += "\\n";
        }
        host(testHost, QString("tmux send-keys -t '=%1:' -l '#print %2' \\; send-keys -t '=%1:' Enter").arg(id, text));
        done += part;
    }
}

void print(const char* what, int trip, const Figures& figures, const QString& note = QString())
{
    const double median = Bench::Median(figures.ms);
    printf("%-22s +%-3d ms | %4d cmds %9.1f ms %6.1f rtts | %9lld B up %10lld B down %s\n", what, trip,
           figures.commands, median, trip > 0 ? median / trip : 0.0, figures.up, figures.down, qPrintable(note));
    fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const QList<int> trips = DelayRelay::ParseRoundTrips(Bench::Option(arguments, "--rtt"));
    const int reps = Bench::Option(arguments, "--reps", "5").toInt();
    const TestHost testHost = Bench::LoadHost();
    if (!testHost.resetTree()) {
        fprintf(stderr, "cannot reset the host's tree\n");
        return 1;
    }

    DelayRelay relay(testHost.host, testHost.port);
    QString error;
    if (!relay.Start(&error)) {
        fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    // The open server: lobby, running, its pane holding 2,000 lines of history.
    host(testHost, "~/Servers/Services/lobby.sh");
    waitStarted(testHost, "lobby");
    printLines(testHost, "lobby", 0, 2050);

    printf("load before: %s\n", qPrintable(Bench::MachineLoad()));
    printf("%-22s %-7s | %s\n", "action", "rtt", "commands, median time, time in round trips, bytes on the wire");

    for (const int trip : trips) {
        relay.SetRoundTrip(trip);

        {
            Figures figures;
            for (int i = 0; i < reps; ++i) {
                relay.ResetCounters();
                QElapsedTimer timer;
                timer.start();
                Signed s;
                if (!s.Open(testHost, relay.Port())) {
                    fprintf(stderr, "login failed: %s\n", qPrintable(s.login.Error));
                    return 1;
                }
                s.registry->ReloadServers(s.access);
                figures.ms.push_back(double(timer.nsecsElapsed()) / 1e6);
                figures.commands = s.counting->count();
                figures.up = relay.BytesUp();
                figures.down = relay.BytesDown();
                s.Close();
            }
            print("login + first list", trip, figures);
        }

        Signed s;
        if (!s.Open(testHost, relay.Port())) {
            fprintf(stderr, "login failed\n");
            return 1;
        }
        s.registry->ReloadServers(s.access);
        ServerRegistry& registry = *s.registry;
        const int lobby = registry.SearchServerID("lobby");
        const int creative = registry.SearchServerID("creative");
        ConsoleController console(*s.counting, registry, s.access);
        BenchUi ui(registry);
        ServerLifecycle lifecycle(*s.counting, *s.files, registry, console, s.access, ui);

        auto measure = [&](const std::function<void()>& before, const std::function<void()>& action) {
            Figures figures;
            for (int i = 0; i < reps; ++i) {
                if (before)
                    before();
                s.counting->reset();
                relay.ResetCounters();
                QElapsedTimer timer;
                timer.start();
                action();
                figures.ms.push_back(double(timer.nsecsElapsed()) / 1e6);
                figures.commands = s.counting->count();
                figures.up = relay.BytesUp();
                figures.down = relay.BytesDown();
            }
            return figures;
        };

        // Opening the lobby: the information page.
        print("open a server", trip, measure({}, [&] {
                  registry.SelectedIndex = lobby;
                  registry.LoadPropertyCache(lobby);
              }));

        // The window's poll (ServerController::SubmitStatusPoll and what it repaints), run in place.
        auto windowPoll = [&] {
            StatusPollBatch batch(registry, console.Delta(registry.SelectedServer().UXID));
            batch.Parse(s.counting->Run(batch.Command(), true));
            const Result<bool> poll = registry.ApplyStatusPoll(batch);
            if (!poll.ok() || !poll.value())
                return;
            if (batch.HasProperties())
                registry.PropertyCacheFromAnswer(registry.SelectedIndex, batch.Properties());
            else
                registry.LoadPropertyCache(registry.SelectedIndex);
            bool done = false;
            if (batch.HasCapture())
                console.ApplyDelta(batch.ServerID(), batch.Console(), batch.Capture(), [&] { done = true; });
            else
                console.SubmitRefreshConsole([&] { done = true; });
            while (!done)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        };
        // The console tab shows the lobby's console.
        registry.SelectedIndex = lobby;
        console.RefreshConsole();
        print("status poll", trip, measure({}, windowPoll));

        // Another server started since the last poll; the console tab of the lobby is open.
        bool started = false;
        print("poll after a change", trip,
              measure(
                  [&] {
                      host(testHost, started ? "tmux kill-session -t '=creative'" : "~/Servers/Services/creative.sh");
                      started = !started;
                  },
                  windowPoll));
        testHost.shell("tmux kill-session -t '=creative' 2>/dev/null");
        registry.StatusPoll();

        // The console timer's tick (queued, answered on the event loop).
        auto consoleTick = [&] {
            bool done = false;
            console.SubmitRefreshConsole([&] { done = true; });
            while (!done)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        };
        console.Reset();
        consoleTick();
        print("console idle", trip, measure({}, consoleTick), "(per tick)");
        int line = 100000;
        print("console busy", trip, measure([&] { printLines(testHost, "lobby", (line += 5), 5); }, consoleTick),
              "(5 new lines per tick)");

        // Start of creative until the registry reads it Started. When the start does not poll by
        // itself, the state shows at the refresh thread's next poll, 0 to 3 s after the start.
        registry.SelectedIndex = creative;
        std::vector<double> polls;
        int periodicPolls = 0;
        Figures start = measure(
            [&] {
                testHost.shell("tmux kill-session -t '=creative' 2>/dev/null");
                registry.StatusPoll();
            },
            [&] {
                lifecycle.Start();
                QElapsedTimer poll;
                poll.start();
                while (registry.GetState(creative) != TServState::Started) {
                    registry.StatusPoll();
                    ++periodicPolls;
                }
                polls.push_back(double(poll.nsecsElapsed()) / 1e6);
            });
        print("Start -> \"Running\"", trip, start,
              periodicPolls == 0 ? QString("(polled by the start itself)")
                                 : QString("+ 0-3000 ms until the next periodic poll (poll %1 ms)")
                                       .arg(Bench::Median(polls), 0, 'f', 1));
        testHost.shell("tmux kill-session -t '=creative' 2>/dev/null");

        registry.SelectedIndex = lobby;
        s.Close();
    }
    printf("load after: %s\n", qPrintable(Bench::MachineLoad()));
    testHost.shell("tmux kill-server 2>/dev/null");
    return 0;
}
