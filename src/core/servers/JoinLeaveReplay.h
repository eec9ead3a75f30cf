#pragma once

#include <QString>
#include <QStringList>

// Who is online according to the console: the join and leave lines counted and replayed in order.
struct TOnlinePlayers
{
    bool Running = false; // the server has a session; the other fields are empty when it has not
    int Joins = 0;
    int Leaves = 0;
    QStringList Players; // in joining order; a name may appear more than once

    // "Status: 2 joins, 1 disconnects"
    QString StatusLine() const;
};

// Reads the server's own join and leave lines in console text (plain text, no escapes).
class JoinLeaveReplay
{
public:
    static constexpr const char* JoinPhrase = " joined the game";
    static constexpr const char* LeavePhrase = " left the game";
    // Longer names are counted but not listed.
    static constexpr int LongestName = 19;

    // One pass, line by line. A line counts only when it is a log line of the server whose message,
    // after the log prefix ("[12:00:00] [Server thread/INFO]: ", "[12:00:00 INFO]: "), is exactly a
    // player name followed by a phrase (in any letter case). Typed input ("> say ..."), chat
    // ("<Steve> ..."), broadcasts ("[Server] ...") and every other line never count, whatever they
    // hold. A leave removes the first equal name.
    static TOnlinePlayers Replay(const QString& consoleText);
};
