/*
 * Splits a server.properties text into its lines and a table holding one setting per distinct key,
 * and records for each key the last line that sets it. Text rebuilds the file from the stored
 * lines, so unchanged lines come back byte for byte. Only that recorded line receives the
 * setting's current value. SetConfigValue changes the table only, and its effect appears the next
 * time Text is called.
 */
#include "core/servers/ServerProperties.h"

namespace {

constexpr QChar ByteOrderMark(0xFEFF);

} // namespace

ServerProperties ServerProperties::Parse(const QString& text)
{
    ServerProperties properties;
    QString body = text;
    // Stripped so the first key does not begin with the mark; Text puts it back in front.
    if (body.startsWith(ByteOrderMark)) {
        properties.m_bom = QString(ByteOrderMark);
        body.remove(0, 1);
    }
    // A trailing newline leaves an empty last element, and Text rejoins with "\n", so "a=1\n"
    // round-trips exactly.
    const QStringList lines = body.split(QLatin1Char('\n'));
    properties.m_lines.reserve(lines.size());
    for (const QString& raw : lines) {
        Line line;
        line.Text = raw;
        // For "a=1\r\n" the value is "1"; the "\r" is kept as the ending and written back.
        if (line.Text.endsWith(QLatin1Char('\r'))) {
            line.Text.chop(1);
            line.Ending = QStringLiteral("\r");
        }
        const int equals = line.Text.indexOf(QLatin1Char('='));
        // Only a "#" in the first column marks a comment, and keys are not trimmed: " #x=1" is a
        // setting with key " #x", and "a = 1" has key "a ".
        if (!line.Text.isEmpty() && !line.Text.startsWith(QLatin1Char('#')) && equals >= 0) {
            const QString key = line.Text.left(equals);
            const QString value = line.Text.mid(equals + 1);
            int index = properties.IndexOf(key);
            if (index < 0) {
                index = properties.m_settings.size();
                properties.m_settings.append({key, value});
                properties.m_lastLine.append(-1);
            }
            // A key that comes again: its last line holds the value that counts.
            properties.m_settings[index].Value = value;
            // For "a=1\na=2" there is one setting with value "2" tied to the second line; the
            // first line is then written verbatim.
            properties.m_lastLine[index] = properties.m_lines.size();
            line.Setting = index;
        }
        properties.m_lines.append(line);
    }
    return properties;
}

QString ServerProperties::LineText(int line) const
{
    const Line& entry = m_lines.at(line);
    // Non-setting lines and earlier duplicates of a key are emitted exactly as read.
    if (entry.Setting < 0 || m_lastLine.at(entry.Setting) != line)
        return entry.Text + entry.Ending;
    const Setting& setting = m_settings.at(entry.Setting);
    return setting.Key + QLatin1Char('=') + setting.Value + entry.Ending;
}

QString ServerProperties::Text() const
{
    QString text = m_bom;
    for (int i = 0; i < m_lines.size(); ++i) {
        if (i > 0)
            text += QLatin1Char('\n');
        text += LineText(i);
    }
    return text;
}

QStringList ServerProperties::Keys() const
{
    QStringList keys;
    keys.reserve(m_settings.size());
    for (const Setting& setting : m_settings)
        keys.append(setting.Key);
    return keys;
}

int ServerProperties::IndexOf(const QString& key) const
{
    for (int i = 0; i < m_settings.size(); ++i) {
        if (m_settings.at(i).Key == key)
            return i;
    }
    return -1;
}

QString ServerProperties::Value(const QString& key) const
{
    const int index = IndexOf(key);
    return index < 0 ? QString() : m_settings.at(index).Value;
}

bool ServerProperties::SetConfigValue(const QString& key, const QString& value)
{
    const int index = IndexOf(key);
    if (index < 0)
        return false;
    // Only the value changes; a key missing from the file is never added.
    m_settings[index].Value = OneLine(value);
    return true;
}

QString ServerProperties::OneLine(const QString& value)
{
    if (!value.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\r')))
        return value;
    QString line = value;
    // Neither replacement creates the other's character, so their order is irrelevant: "x\r\ny"
    // becomes "x\\r\\ny".
    line.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    line.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return line;
}
