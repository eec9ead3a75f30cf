#include "core/servers/ServerStatusFields.h"

// Turns a server state and its session's creation time into a status text, a start date and the
// start, stop, restart and terminate flags, with the date and time written in the given locale's
// formats.
ServerStatusFields ServerStatusFields::For(TServState state, const QDateTime& created, const QLocale& locale)
{
    ServerStatusFields fields;
    const QString notStarted = QString::fromLatin1(NotStarted);
    // Each case sets only the flags it enables. Restarting shows NotStarted like Stopped, while
    // Stopping still shows the running session's date.
    switch (state) {
    case TServState::Stopped:
        fields.m_statusText = QStringLiteral("Stopped");
        fields.m_startDate = notStarted;
        fields.m_canStart = true;
        break;
    case TServState::Started:
        fields.m_statusText = QStringLiteral("Running");
        fields.m_startDate = FormatStartDate(created, locale);
        fields.m_canStop = true;
        fields.m_canRestart = true;
        fields.m_canTerminate = true;
        break;
    case TServState::Stopping:
        fields.m_statusText = QStringLiteral("Stopping server...");
        fields.m_startDate = FormatStartDate(created, locale);
        fields.m_canTerminate = true;
        break;
    case TServState::Restarting:
        fields.m_statusText = QStringLiteral("Restarting server...");
        fields.m_startDate = notStarted;
        fields.m_canTerminate = true;
        break;
    }
    return fields;
}

QString ServerStatusFields::FormatStartDate(const QDateTime& created, const QLocale& locale)
{
    // A server without a session gets an empty date.
    if (!created.isValid())
        return QString();
    // The long time format carries the time-zone name ("t", outside quoted text) in most locales;
    // the start date is local time, so the name is left out.
    const QString longFormat = locale.timeFormat(QLocale::LongFormat);
    QString timeFormat;
    bool quoted = false;
    // A quote toggles quoting and is kept itself, and a t inside quotes is literal text. For
    // example, "h:mm:ss AP t" gives "h:mm:ss AP ", and simplified trims the space left behind.
    for (const QChar c : longFormat) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (quoted || c != QLatin1Char('t'))
            timeFormat += c;
    }
    timeFormat = timeFormat.simplified();
    return locale.toString(created.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(created.time(), timeFormat);
}
