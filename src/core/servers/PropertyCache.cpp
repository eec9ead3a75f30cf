#include "core/servers/PropertyCache.h"

#include <QStringList>

PropertyCache PropertyCache::LoadPropertyCache(const QString& text)
{
    PropertyCache cache;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // A value may hold "=" itself (a motd, a resource pack URL): only the first one splits.
        const int at = line.indexOf(QLatin1Char('='));
        if (at >= 0)
            cache.m_pairs.append({line.left(at), line.mid(at + 1)});
    }
    return cache;
}

QString PropertyCache::GetProperty(const QString& key) const
{
    for (const auto& pair : m_pairs) {
        if (pair.first == key)
            return pair.second;
    }
    return QString::fromLatin1(NotFound);
}
