/*
 * Reads and writes the text of info.conf and checks an entry before it becomes a line. Parse
 * splits at line feeds only, keeps lines starting with "#" as comments, and turns each line with
 * at least four comma fields into a TServer, taking Version from the software name. ToText writes
 * the comments first and the servers after, so a comment that stood between server lines moves to
 * the top on a rewrite. The Index functions search the parsed servers, and the Check functions
 * return an error text or an empty one.
 */
#include "core/servers/InfoConf.h"

#include "core/servers/ServerRegistry.h"

namespace {

const QChar LineFeed('\n');
const QChar Comma(',');

bool hasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

} // namespace

InfoConf InfoConf::Parse(const QString& text)
{
    InfoConf conf;
    const QStringList lines = text.split(LineFeed);
    for (const QString& line : lines) {
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('#'))) {
            conf.m_comments.append(line);
            continue;
        }
        const QStringList fields = line.split(Comma);
        // Fields past the fourth are not read: "a,b,c,d,e" gives Software "d".
        if (fields.size() < 4)
            continue;
        TServer server;
        server.Name = fields[0];
        server.UXID = fields[1];
        server.Folder = fields[2];
        server.Software = fields[3];
        // Version is not stored in the file; it is derived from Software on each parse.
        server.Version = ServerRegistry::SoftwareDisplayName(server.Software);
        conf.m_servers.append(server);
    }
    return conf;
}

QString InfoConf::ServerLine(const TServer& server)
{
    // Nothing is checked here; a comma in a field would shift the fields when the line is read
    // back, which CheckEntry keeps out.
    return server.Name + Comma + server.UXID + Comma + server.Folder + Comma + server.Software;
}

QString InfoConf::ToText() const
{
    QString text;
    for (const QString& comment : m_comments)
        text += comment + LineFeed;
    for (const TServer& server : m_servers)
        text += ServerLine(server) + LineFeed;
    return text;
}

int InfoConf::IndexOf(const QString& id, const QString& folder) const
{
    int first = -1;
    for (int i = 0; i < m_servers.size(); ++i) {
        if (m_servers[i].UXID != id)
            continue;
        if (m_servers[i].Folder == folder)
            return i;
        if (first == -1)
            first = i;
    }
    return first;
}

int InfoConf::IndexOfID(const QString& id, int except) const
{
    for (int i = 0; i < m_servers.size(); ++i) {
        // except at its default -1 matches no index, so every line is searched.
        if (i != except && m_servers[i].UXID == id)
            return i;
    }
    return -1;
}

int InfoConf::IndexOfFolder(const QString& folder, int except) const
{
    for (int i = 0; i < m_servers.size(); ++i) {
        if (i != except && m_servers[i].Folder == folder)
            return i;
    }
    return -1;
}

QString InfoConf::CheckName(const QString& name)
{
    // Unlike an ID or a folder, an empty name passes.
    if (name.contains(Comma) || hasLineBreak(name))
        return QStringLiteral("A server name cannot contain a comma or a line break.");
    if (name.startsWith(QLatin1Char('#')))
        return QStringLiteral("A server name cannot begin with \"#\".");
    return QString();
}

QString InfoConf::CheckID(const QString& id)
{
    if (id.isEmpty())
        return QStringLiteral("A server ID cannot be empty.");
    if (id.contains(Comma) || hasLineBreak(id))
        return QStringLiteral("A server ID cannot contain a comma or a line break.");
    // The ID names the tmux session, the service script and access rules, and reaches shell commands:
    // tmux renames sessions holding ":" or ".", rules cannot hold a colon, and nothing a shell reads
    // specially may slip into a script.
    for (const QChar c : id) {
        // isLetter and isDigit accept Unicode letters and digits as well, not only ASCII ones.
        if (!c.isLetter() && !c.isDigit() && c != QLatin1Char('-') && c != QLatin1Char('_'))
            return QStringLiteral("A server ID can hold only letters, digits, \"-\" and \"_\".");
    }
    return QString();
}

QString InfoConf::CheckFolder(const QString& folder)
{
    if (folder.isEmpty())
        return QStringLiteral("A folder name cannot be empty.");
    if (folder.contains(Comma) || hasLineBreak(folder))
        return QStringLiteral("A folder name cannot contain a comma or a line break.");
    // "." and ".." would name ~/Servers itself or the folder above it rather than a folder under
    // it.
    if (folder.contains(QLatin1Char('/')) || folder == QLatin1String(".") || folder == QLatin1String(".."))
        return QStringLiteral("A folder name must be a single folder directly under ~/Servers.");
    // The folder reaches the service script and shell commands: nothing a shell reads specially.
    for (const QChar c : folder) {
        // Spaces are allowed; tabs and other Other_Control characters are not.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('$') || c == QLatin1Char('`') ||
            c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return QStringLiteral(
                "A folder name cannot contain quotes, \"$\", a backquote, a backslash or control characters.");
    }
    return QString();
}

QString InfoConf::CheckSoftware(const QString& software)
{
    // A carriage return read from the file stays part of Software and is written back as it was.
    if (software.contains(Comma) || software.contains(LineFeed))
        return QStringLiteral("A software name cannot contain a comma or a line break.");
    return QString();
}

QString InfoConf::CheckEntry(const TServer& server)
{
    // The fields are checked in the order name, ID, folder, software, and only the first error is
    // returned.
    for (const QString& error :
         {CheckName(server.Name), CheckID(server.UXID), CheckFolder(server.Folder), CheckSoftware(server.Software)}) {
        if (!error.isEmpty())
            return error;
    }
    return QString();
}
