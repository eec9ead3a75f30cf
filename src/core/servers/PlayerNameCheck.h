#pragma once

#include <QString>

// What a typed player name or address comes to before it reaches a list or the console.
enum class TNameVerdict
{
    Valid,   // a Java edition name (letters, digits and _, 1 to 16), or an IPv4 or IPv6 address
    Unusual, // usable, but not a Java edition name (other editions): the user is asked first
    Refused, // empty, or with a space or a control character; or not an address
};

// Checks of the names and addresses the player lists take. A name is typed into the server's
// console as one word, so a space would split it (the rest becomes a ban reason) and an empty name
// would reach the server and the file as it is.
class PlayerNameCheck
{
public:
    static constexpr int JavaNameLength = 16;

    // reason receives the sentence to show for Refused and the question to ask for Unusual.
    static TNameVerdict CheckName(const QString& name, QString* reason = nullptr);
    // Dotted IPv4 (no leading zeros) or IPv6 without a zone.
    static TNameVerdict CheckAddress(const QString& address, QString* reason = nullptr);

    static bool IsJavaName(const QString& name);
    static bool IsIpAddress(const QString& text);
};
