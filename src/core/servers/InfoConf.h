#pragma once

#include "core/servers/TServer.h"

#include <QString>
#include <QStringList>
#include <QVector>

// The text of ~/Servers/Data/info.conf: comment lines and one line per server,
// Name,ID,Folder,Software. Lines end at a line feed only; a carriage return before it stays part of
// Software. Empty lines and lines with fewer than four fields carry no server and are not kept.
class InfoConf
{
public:
    static constexpr const char* FilePath = "~/Servers/Data/info.conf";

    static InfoConf Parse(const QString& text);

    // Comment lines first, then one line per server, every line ended by a line feed.
    QString ToText() const;
    static QString ServerLine(const TServer& server);

    const QStringList& Comments() const { return m_comments; }
    const QVector<TServer>& Servers() const { return m_servers; }
    QVector<TServer>& Servers() { return m_servers; }

    // The line index holding this ID, preferring the one that also has folder when several share
    // the ID; -1 when none.
    int IndexOf(const QString& id, const QString& folder = QString()) const;
    // The first line other than except that has this ID (or folder); -1 when none.
    int IndexOfID(const QString& id, int except = -1) const;
    int IndexOfFolder(const QString& folder, int except = -1) const;

    // Whether a server can be written as a line: an empty text when it can, else why not. The name
    // may not hold a comma or a line break nor begin with "#" (the line would read as a comment); an
    // ID holds only letters, digits, "-" and "_"; a folder is one plain folder name directly under
    // ~/Servers without quotes, "$", backquotes, backslashes or control characters. These are the
    // one check of names, IDs and folders that every entry and every command on the host relies on.
    static QString CheckEntry(const TServer& server);
    static QString CheckName(const QString& name);
    static QString CheckID(const QString& id);
    static QString CheckFolder(const QString& folder);
    static QString CheckSoftware(const QString& software);

private:
    QStringList m_comments;
    QVector<TServer> m_servers;
};
