/*
 * Turns the text printed by SessionList::ListCommand into TSession values, one for each line that
 * has a comma, with each creation time converted to local time.
 */
#include "core/servers/SessionList.h"

#include <QStringList>

#include <stdexcept>

QVector<TSession> SessionList::Parse(const QString& answer)
{
    QVector<TSession> sessions;
    const QStringList lines = answer.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.isEmpty())
            continue;
        const int comma = line.lastIndexOf(QLatin1Char(','));
        if (comma < 0)
            continue;
        const QString epoch = line.mid(comma + 1);
        bool ok = false;
        // For "a,b,42" the name is "a,b" and the seconds are 42. A value that does not fit a
        // 32-bit int throws instead of being skipped.
        const qint32 seconds = epoch.toInt(&ok, 10);
        if (!ok)
            throw std::runtime_error(QStringLiteral("'%1' is not a valid integer value").arg(epoch).toStdString());
        sessions.append({line.left(comma), FromEpoch(seconds)});
    }
    return sessions;
}

QDateTime SessionList::FromEpoch(qint32 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toLocalTime();
}
