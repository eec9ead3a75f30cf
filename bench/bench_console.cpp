// Counting the online players of a console: time to replay the joins and leaves of 1 MB and 2 MB of
// console text (the whole history a long-running server's pane holds), with leaves among the joins
// and with joins only.
#include "core/servers/JoinLeaveReplay.h"

#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Rounds = 5;

// Console text of about bytes bytes: server lines, chat, typed commands and, every few lines, a join
// of one of 40 players and, with leaves, a leave.
QString consoleText(qsizetype bytes, bool leaves)
{
    QString text;
    text.reserve(bytes + 200);
    int line = 0;
    while (text.size() < bytes) {
        const QString stamp = QString::asprintf("[%02d:%02d:%02d] [Server thread/INFO]: ", (line / 3600) % 24,
                                                (line / 60) % 60, line % 60);
        const QString player = QString::asprintf("Player%02d", line % 40);
        switch (line % 7) {
        case 0:
            text += stamp + player + " joined the game\n";
            break;
        case 1:
            text += stamp + "<" + player + "> has anyone seen the nether fortress? Steve joined the game\n";
            break;
        case 2:
            text += "say " + player + " joined the game\n";
            text += stamp + "[Server] " + player + " joined the game\n";
            break;
        case 3:
            text += stamp + "Saving the game (this may take a moment!)\n";
            break;
        case 4:
            if (leaves)
                text += stamp + QString::asprintf("Player%02d", (line + 20) % 40) + " left the game\n";
            else
                text += stamp + "Saved the game\n";
            break;
        default:
            text += stamp + "Can't keep up! Is the server overloaded? Running 2043ms or 40 ticks behind\n";
            break;
        }
        ++line;
    }
    return text;
}

} // namespace

int main()
{
    for (const bool leaves : {true, false}) {
        for (const qsizetype megabytes : {1, 2}) {
            const QString text = consoleText(megabytes * 1024 * 1024, leaves);
            std::vector<double> times;
            TOnlinePlayers players;
            for (int round = 0; round < Rounds; ++round) {
                QElapsedTimer timer;
                timer.start();
                players = JoinLeaveReplay::Replay(text);
                times.push_back(double(timer.nsecsElapsed()) / 1e6);
            }
            std::sort(times.begin(), times.end());
            printf("%lld MB of console (%lld lines, %s): %.1f ms median of %d; %s, %lld online\n",
                   static_cast<long long>(megabytes), static_cast<long long>(text.count(QLatin1Char('\n'))),
                   leaves ? "joins and leaves" : "joins only", times[times.size() / 2], Rounds,
                   qPrintable(players.StatusLine()), static_cast<long long>(players.Players.size()));
        }
    }
    return 0;
}
