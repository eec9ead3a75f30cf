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

// Reads " joined the game" and " left the game" in console text (plain text, no escapes).
class JoinLeaveReplay
{
public:
    static constexpr const char* JoinPhrase = " joined the game";
    static constexpr const char* LeavePhrase = " left the game";
    // How far before a phrase the space in front of the player's name may lie.
    static constexpr int NameLookBack = 20;

    // Line breaks are removed first, so the lines run together; phrases match in any letter case.
    // The name before a phrase is the text after the nearest space within NameLookBack characters;
    // a phrase without such a space is skipped. A leave removes the first equal name.
    static TOnlinePlayers Replay(const QString& consoleText);
};
