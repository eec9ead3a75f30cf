/*
 * Reads and writes the player-list files as JSON arrays and keeps each object's fields in the
 * order the file had them. Parse lets Qt check and parse the text, then fieldOrders scans the raw
 * text again to recover each top-level object's key order, which is stored with its entry. Format
 * writes the array by hand through entryText: first the stored order, then any keys that are not
 * in it. Qt's own writer handles scalars and nested containers.
 */
#include "core/servers/PlayerListJson.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVector>

namespace {

const QString Indent = QStringLiteral("    ");

// A JSON string literal's text.
QString keyText(const QString& literal)
{
    // Wrapping the literal in brackets lets Qt decode its escapes, so a key written with \" in the
    // file matches the key Qt stored.
    const QJsonDocument document = QJsonDocument::fromJson(QStringLiteral("[%1]").arg(literal).toUtf8());
    return document.array().at(0).toString();
}

// The field names of each object directly inside the top-level array, in the order of the text, by
// the object's position in the array. Qt's objects keep their fields sorted, so the order is read
// from the text itself. The text is valid JSON.
QHash<int, QStringList> fieldOrders(const QString& text)
{
    // This scan runs only on text that Qt has already parsed, so it can assume the brackets and
    // quotes are balanced.
    QHash<int, QStringList> orders;
    QVector<QChar> open; // the containers the scan is inside, outermost first
    int element = 0;     // position in the top-level array
    bool expectKey = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"')) {
            const int start = i;
            // A backslash skips the next character, so an escaped quote does not end the string.
            // The loop stops with i on the closing quote.
            for (++i; i < text.size() && text.at(i) != QLatin1Char('"'); ++i) {
                if (text.at(i) == QLatin1Char('\\'))
                    ++i;
            }
            // Depth 2 with '{' innermost means an object that sits directly in the top-level
            // array. A string counts as a key only right after '{' or ','. A value string comes
            // after a key, which has already cleared expectKey.
            if (expectKey && open.size() == 2 && open.last() == QLatin1Char('{'))
                orders[element].append(keyText(text.mid(start, i - start + 1)));
            expectKey = false;
        } else if (c == QLatin1Char('{') || c == QLatin1Char('[')) {
            open.append(c);
            expectKey = c == QLatin1Char('{');
        } else if (c == QLatin1Char('}') || c == QLatin1Char(']')) {
            if (!open.isEmpty())
                open.removeLast();
            expectKey = false;
        } else if (c == QLatin1Char(',')) {
            // Only commas at depth 1 separate array elements. For [{"a":1},{"b":2}] the result is
            // {0: [a], 1: [b]}.
            if (open.size() == 1)
                ++element;
            // After a comma inside an object the next string is a key. Inside an array it is not.
            expectKey = !open.isEmpty() && open.last() == QLatin1Char('{');
        }
    }
    return orders;
}

// A value as JSON text; lines after the first of a nested object or array start with indent.
QString valueText(const QJsonValue& value, const QString& indent)
{
    QByteArray json;
    if (value.isObject()) {
        json = QJsonDocument(value.toObject()).toJson(QJsonDocument::Indented);
    } else if (value.isArray()) {
        json = QJsonDocument(value.toArray()).toJson(QJsonDocument::Indented);
    } else {
        // A scalar is written as a one-element array and the brackets are cut off, because a
        // QJsonDocument holds only an object or an array.
        json = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(json.mid(1, json.size() - 2)); // without [ and ]
    }
    // Trimming drops Qt's final line feed. The later lines get the indent so they line up under
    // the field they belong to.
    QString text = QString::fromUtf8(json).trimmed();
    text.replace(QLatin1Char('\n'), QLatin1Char('\n') + indent);
    return text;
}

QString entryText(const TPlayerEntry& entry)
{
    if (!entry.Value.isObject())
        return valueText(entry.Value, Indent);
    const QJsonObject object = entry.Value.toObject();
    if (object.isEmpty())
        return QStringLiteral("{}");
    // Keys from Order that the object still holds come first, each once. Any other keys follow in
    // Qt's sorted order, so no field is lost.
    QStringList keys;
    for (const QString& key : entry.Order) {
        if (object.contains(key) && !keys.contains(key))
            keys.append(key);
    }
    const QStringList all = object.keys();
    for (const QString& key : all) {
        if (!keys.contains(key))
            keys.append(key);
    }
    QStringList fields;
    // Fields sit two indents deep because the entry itself sits one deep. The key goes through
    // valueText so that it is quoted and escaped as JSON.
    for (const QString& key : keys)
        fields.append(Indent + Indent + valueText(key, Indent) + QStringLiteral(": ") +
                      valueText(object.value(key), Indent + Indent));
    return QStringLiteral("{\n") + fields.join(QStringLiteral(",\n")) + QStringLiteral("\n") + Indent +
           QStringLiteral("}");
}

} // namespace

TPlayerEntry TPlayerEntry::Make(const QList<QPair<QString, QString>>& fields)
{
    TPlayerEntry entry;
    QJsonObject object;
    for (const auto& field : fields) {
        // A repeated key overwrites the value but is recorded twice in Order. entryText writes it
        // only once.
        object.insert(field.first, field.second);
        entry.Order.append(field.first);
    }
    entry.Value = object;
    return entry;
}

bool TPlayerEntry::HasField(const QString& key) const
{
    // A non-object never has fields. Field then reads from an empty object and returns an empty
    // string.
    return Value.isObject() && Value.toObject().contains(key);
}

QString TPlayerEntry::Field(const QString& key) const
{
    return Value.toObject().value(key).toString();
}

QList<TPlayerEntry> PlayerListJson::Parse(const QString& text, bool* valid)
{
    if (valid)
        *valid = true;
    QString body = text;
    // A leading byte-order mark is dropped before the blank check and the parse. SavePlayerList
    // puts it back when it writes.
    if (body.startsWith(QChar(0xFEFF)))
        body.remove(0, 1);
    // Blank text is an empty list and counts as valid.
    if (body.trimmed().isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        if (valid)
            *valid = false;
        return {};
    }
    const QJsonArray array = document.array();
    // The positions in orders count top-level elements just as array indexes do, so
    // orders.value(i) belongs to element i.
    const QHash<int, QStringList> orders = fieldOrders(body);
    QList<TPlayerEntry> entries;
    entries.reserve(array.size());
    for (int i = 0; i < array.size(); ++i) {
        TPlayerEntry entry;
        entry.Value = array.at(i);
        if (entry.Value.isObject()) {
            const QJsonObject object = entry.Value.toObject();
            for (const QString& key : orders.value(i)) {
                // A key written twice in the text appears once in Order.
                if (object.contains(key) && !entry.Order.contains(key))
                    entry.Order.append(key);
            }
            const QStringList all = object.keys();
            for (const QString& key : all) {
                if (!entry.Order.contains(key))
                    entry.Order.append(key);
            }
        }
        entries.append(entry);
    }
    return entries;
}

QString PlayerListJson::Format(const QList<TPlayerEntry>& entries)
{
    // An empty list is written as "[]\n". Otherwise two entries give "[\n    {...},\n
    // {...}\n]\n".
    if (entries.isEmpty())
        return QStringLiteral("[]\n");
    QStringList items;
    for (const TPlayerEntry& entry : entries)
        items.append(Indent + entryText(entry));
    return QStringLiteral("[\n") + items.join(QStringLiteral(",\n")) + QStringLiteral("\n]\n");
}
