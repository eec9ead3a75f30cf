#pragma once

#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// One entry of a player list as its file holds it: the JSON value and, for an object, the names of
// its fields in the file's order, so that writing the list keeps every entry as it was.
struct TPlayerEntry
{
    QJsonValue Value;
    QStringList Order;

    // An object with these text fields, in this order.
    static TPlayerEntry Make(const QList<QPair<QString, QString>>& fields);

    bool HasField(const QString& key) const;
    // The text of a field; empty when the entry has no such field or it is not text.
    QString Field(const QString& key) const;

    bool operator==(const TPlayerEntry& other) const { return Value == other.Value; }
    bool operator!=(const TPlayerEntry& other) const { return !(*this == other); }
};

// The JSON text of the player lists (whitelist.json, ops.json, banned-players.json, banned-ips.json):
// an array of objects.
class PlayerListJson
{
public:
    // The entries of a list file. Empty or blank text is an empty list; so is text that is not a
    // JSON array, and valid is then false.
    static QList<TPlayerEntry> Parse(const QString& text, bool* valid = nullptr);

    // The whole array, indented by 4 spaces per level, each object's fields in their order, ending
    // in a line feed. (Objects nested inside an entry come out with their fields sorted.)
    static QString Format(const QList<TPlayerEntry>& entries);
};
