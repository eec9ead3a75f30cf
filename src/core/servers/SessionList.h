#pragma once

#include "core/servers/TServer.h"

#include <QString>
#include <QVector>

// The host's tmux sessions, read from one listing command.
class SessionList
{
public:
    // Prints one line per session: its name, a comma and its creation time in seconds since 1970.
    static constexpr const char* ListCommand = "tmux list-s -F \"#{session_name},#{session_created}\"";

    // Reads the listing. Empty lines and lines without a comma carry no session. The creation time
    // follows the last comma, so a session name holding a comma is still read whole. Throws
    // std::runtime_error when a creation time is not a 32-bit decimal integer.
    static QVector<TSession> Parse(const QString& answer);

    // Seconds since 1970-01-01 00:00:00 UTC as a local date-time.
    static QDateTime FromEpoch(qint32 seconds);
};
