#pragma once

#include "core/servers/TServer.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

// What the "Server status" group shows for a state: the status text, the start date and which of
// the Start, Stop, Restart and Terminate buttons are enabled.
class ServerStatusFields
{
public:
    static constexpr const char* NotStarted = "Not started";

    // created is the Created time of the server's session (ignored where the table shows
    // "Not started").
    static ServerStatusFields For(TServState state, const QDateTime& created, const QLocale& locale = QLocale());

    // The local short date and the time with seconds.
    static QString FormatStartDate(const QDateTime& created, const QLocale& locale = QLocale());

    QString StatusText() const { return m_statusText; }
    QString StartDate() const { return m_startDate; }
    bool CanStart() const { return m_canStart; }
    bool CanStop() const { return m_canStop; }
    bool CanRestart() const { return m_canRestart; }
    bool CanTerminate() const { return m_canTerminate; }

private:
    QString m_statusText;
    QString m_startDate;
    bool m_canStart = false;
    bool m_canStop = false;
    bool m_canRestart = false;
    bool m_canTerminate = false;
};
