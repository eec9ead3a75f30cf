#include "core/servers/PropertyCache.h"

#include <QStringList>

PropertyCache PropertyCache::LoadPropertyCache(const QString& text)
{
    PropertyCache cache;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList parts = line.split(QLatin1Char('='));
        if (parts.size() >= 2)
            cache.m_pairs.append({parts[0], parts[1]});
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
