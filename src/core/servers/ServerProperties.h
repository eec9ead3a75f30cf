#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// A server.properties as the Config Editor edits it: the settings (one per distinct key, in the
// order the keys first stand in the file) over the file's own lines, so that the file is written
// back in its own order with only the changed values replaced.
//
// A line that is empty or begins with "#" is not a setting, nor is a line without "=". Every other
// line is a setting: the key is the text before the first "=", the value everything after it, both
// verbatim (escapes such as "\:" and "\=" stay as they are). A carriage return that ends a line
// belongs to the line ending, not to the value.
class ServerProperties
{
public:
    struct Setting
    {
        QString Key;
        QString Value;
    };

    static ServerProperties Parse(const QString& text);

    // The file with the current values: every line as it was read, except that the last line of
    // each key carries the setting's value. Without changes this is the text that was parsed.
    QString Text() const;

    const QVector<Setting>& Settings() const { return m_settings; }
    int Count() const { return m_settings.size(); }
    bool IsEmpty() const { return m_settings.isEmpty(); }
    QStringList Keys() const;
    bool HasKey(const QString& key) const { return IndexOf(key) >= 0; }
    // The value of key; empty when it has none.
    QString Value(const QString& key) const;
    int IndexOf(const QString& key) const;

    // Sets the value of an existing key (a key the file does not hold is not added: false).
    // Line breaks in value are written as the escapes "\n" and "\r", so that a value stays on its line.
    bool SetConfigValue(const QString& key, const QString& value);

    // value with its line breaks escaped.
    static QString OneLine(const QString& value);

private:
    struct Line
    {
        QString Text;     // as read, without its line ending
        QString Ending;   // "\r" when the line ended in a carriage return, else empty
        int Setting = -1; // index into m_settings, -1 for a line that is not a setting
    };

    QString LineText(int line) const;

    QString m_bom; // a byte-order mark in front of the first line
    QVector<Line> m_lines;
    QVector<Setting> m_settings;
    QVector<int> m_lastLine; // per setting: the line whose value the file takes
};
