#include "core/platform/IniFile.h"

#include "core/platform/AppDataFolder.h"

#include <QFile>

namespace {

bool isSectionLine(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'));
}

// "Key=Value" as Load reads it back: the value goes in double quotes when it would not come back
// unchanged bare (blanks at either end are trimmed, enclosing quotes taken off) or when the line
// would read as a section header. Only the outer pair of quotes is taken off, so nothing inside
// needs escaping.
QString keyLine(const QString& key, const QString& value)
{
    const QString bare = key + QLatin1Char('=') + value;
    const bool enclosed = value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'));
    if (value != value.trimmed() || enclosed || isSectionLine(bare))
        return key + QLatin1String("=\"") + value + QLatin1Char('"');
    return bare;
}

} // namespace

bool IniFile::Load()
{
    m_sections.clear();
    m_sections.append(Section());
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString raw = lines.at(i);
        if (raw.endsWith(QLatin1Char('\r')))
            raw.chop(1);
        if (i == lines.size() - 1 && raw.isEmpty())
            break; // the line feed that ends the file
        const QString text = raw.trimmed();
        if (isSectionLine(text)) {
            Section next;
            next.name = text.mid(1, text.size() - 2).trimmed();
            m_sections.append(next);
            continue;
        }
        Line line;
        line.raw = raw;
        const int eq = text.indexOf(QLatin1Char('='));
        if (eq > 0 && !text.startsWith(QLatin1Char(';'))) {
            line.key = text.left(eq).trimmed();
            line.value = text.mid(eq + 1).trimmed();
            // As the Windows reader does: a value in double quotes loses them.
            if (line.value.size() >= 2 && line.value.startsWith(QLatin1Char('"')) &&
                line.value.endsWith(QLatin1Char('"')))
                line.value = line.value.mid(1, line.value.size() - 2);
        }
        m_sections.last().lines.append(line);
    }
    return true;
}

bool IniFile::Save() const
{
    QString text;
    for (const Section& current : m_sections) {
        if (current.name.isEmpty() && current.lines.isEmpty())
            continue;
        if (!current.name.isEmpty())
            text += QLatin1Char('[') + current.name + QLatin1String("]\n");
        for (const Line& line : current.lines)
            text += line.raw + QLatin1Char('\n');
    }
    return AppData::WritePrivateFile(m_path, text.toUtf8());
}

const IniFile::Line* IniFile::find(const QString& section, const QString& key) const
{
    for (const Section& current : m_sections) {
        if (current.name.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        for (const Line& line : current.lines) {
            if (!line.key.isEmpty() && line.key.compare(key, Qt::CaseInsensitive) == 0)
                return &line;
        }
    }
    return nullptr;
}

IniFile::Section& IniFile::section(const QString& name)
{
    for (Section& current : m_sections) {
        if (!current.name.isEmpty() && current.name.compare(name, Qt::CaseInsensitive) == 0)
            return current;
    }
    Section added;
    added.name = name;
    m_sections.append(added);
    return m_sections.last();
}

bool IniFile::Contains(const QString& section, const QString& key) const
{
    return find(section, key) != nullptr;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& fallback) const
{
    const Line* line = find(section, key);
    return line ? line->value : fallback;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int fallback) const
{
    const Line* line = find(section, key);
    if (!line)
        return fallback;
    bool ok = false;
    const int value = line->value.toInt(&ok);
    return ok ? value : fallback;
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool fallback) const
{
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    // A value is one line: a line break would start a line of its own on the next read.
    QString oneLine = value;
    oneLine.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    Section& target = this->section(section);
    for (Line& line : target.lines) {
        if (!line.key.isEmpty() && line.key.compare(key, Qt::CaseInsensitive) == 0) {
            // An unchanged value keeps its line as it stands.
            if (line.value != oneLine) {
                line.value = oneLine;
                line.raw = keyLine(line.key, oneLine);
            }
            return;
        }
    }
    // New keys go after the last key of the section, before any trailing blank lines.
    int at = target.lines.size();
    while (at > 0 && target.lines.at(at - 1).key.isEmpty() && target.lines.at(at - 1).raw.trimmed().isEmpty())
        --at;
    Line line;
    line.key = key;
    line.value = oneLine;
    line.raw = keyLine(key, oneLine);
    target.lines.insert(at, line);
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}
