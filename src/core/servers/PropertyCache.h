#pragma once

#include <QPair>
#include <QString>
#include <QVector>

// The key=value pairs of a server.properties, as the "Server Information" page reads them.
class PropertyCache
{
public:
    static constexpr const char* NotFound = "Not Found";

    // Every line that is not empty and does not begin with "#" and holds a "=" gives a pair: the key
    // before its first "=", the value (later "=" included) after it.
    static PropertyCache LoadPropertyCache(const QString& text);

    // The value of the first pair with this key, or "Not Found".
    QString GetProperty(const QString& key) const;

    int Count() const { return m_pairs.size(); }

private:
    QVector<QPair<QString, QString>> m_pairs;
};
