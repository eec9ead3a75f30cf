#pragma once

#include <QList>
#include <QString>

// A small INI file in the Windows style: "[Section]" lines, then "Key=Value" lines. Section and key
// names match without regard to letter case and may hold blanks ("Chat Color"); integers are decimal
// and Booleans 1 or 0. Lines the program does not know (comments, other keys) are kept, and a key
// written for the first time is added at the end of its section, so the file keeps the order in
// which the program writes it. Lines that were read are written back as they stood; a value is
// written so that it reads back exactly (in double quotes where needed).
class IniFile
{
public:
    explicit IniFile(const QString& path) : m_path(path) {}

    // Reads the file; false when it does not exist or cannot be read (the contents are then empty).
    bool Load();
    // Writes the whole file at once (temporary file, then rename), readable by its owner only.
    bool Save() const;

    const QString& Path() const { return m_path; }
    bool Contains(const QString& section, const QString& key) const;

    QString ReadString(const QString& section, const QString& key, const QString& fallback) const;
    // A value that is not a decimal integer reads as fallback.
    int ReadInteger(const QString& section, const QString& key, int fallback) const;
    // An integer value; any value but 0 is true.
    bool ReadBool(const QString& section, const QString& key, bool fallback) const;

    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);

private:
    struct Line
    {
        QString key; // empty for a line that is not a key (comment, blank)
        QString value;
        QString raw; // the line as it is written
    };
    struct Section
    {
        QString name;
        QList<Line> lines;
    };

    const Line* find(const QString& section, const QString& key) const;
    Section& section(const QString& name);

    QString m_path;
    QList<Section> m_sections; // the first one, with an empty name, holds lines before any section
};
