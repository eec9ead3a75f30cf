/*
 * Builds the exact ID and folder spellings that the dialogs accept, checks names, IDs, folders,
 * software items and stored entries, and derives a clone's entry from an existing one. Each check
 * returns empty text on success, otherwise a reason. The ID, folder and software checks defer to
 * InfoConf after their own rules, and CheckStored chains the ID and folder checks so that only the
 * first failure is reported, prefixed with the server's name.
 */
#include "core/servers/ServerNames.h"

#include "core/servers/InfoConf.h"

#include <QLocale>

namespace {

// True when any character is in the Unicode Other_Control category, such as a newline or NUL.
bool hasControl(const QString& text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

// Tries base followed by 1, 2, 3 and so on, and returns the first candidate the predicate reports
// as free; base "lobby" with "lobby1" taken gives "lobby2".
template <typename Taken>
QString numbered(const QString& base, Taken taken)
{
    for (int n = 1;; ++n) {
        const QString candidate = base + QString::number(n);
        if (!taken(candidate))
            return candidate;
    }
}

} // namespace

QString ServerNames::TypedID(const QString& text)
{
    QString id = text;
    id.replace(QLatin1Char(' '), QLatin1Char('-'));
    // Shifts only ASCII capitals by 32, so "Lobby One" becomes "lobby-one" while other letters
    // pass through unchanged.
    for (QChar& c : id) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return id;
}

QString ServerNames::TypedFolder(const QString& text)
{
    QString folder = text;
    folder.replace(QLatin1Char(' '), QLatin1Char('-'));
    return folder;
}

QString ServerNames::EnteredID(const QString& text)
{
    QString id = QLocale().toLower(text);
    id.replace(QLatin1Char(' '), QLatin1Char('-'));
    return id;
}

QString ServerNames::CheckName(const QString& name)
{
    // Tested before InfoConf so that an empty name gets this specific message.
    if (name.isEmpty())
        return QStringLiteral("A server name cannot be empty.");
    return InfoConf::CheckName(name);
}

QString ServerNames::CheckID(const QString& id)
{
    return InfoConf::CheckID(id);
}

bool ServerNames::Reserved(const QString& folder)
{
    return folder == QLatin1String("Data") || folder == QLatin1String("Services") || folder == QLatin1String("Temp");
}

QString ServerNames::CheckFolder(const QString& folder)
{
    QString error = InfoConf::CheckFolder(folder);
    // The reserved test runs only when InfoConf accepted the folder, so InfoConf's message is
    // never overwritten; the comparison is case-sensitive, so "data" is not reserved.
    if (error.isEmpty() && Reserved(folder))
        error = QStringLiteral("The folder name \"%1\" belongs to the ~/Servers tree itself; choose another one.")
                    .arg(folder);
    return error;
}

QString ServerNames::CheckSoftware(const QString& item)
{
    if (item.isEmpty())
        return QStringLiteral("No server software was chosen.");
    // Path separators, "." and ".." are refused here, before InfoConf ever sees the item.
    if (item.contains(QLatin1Char('/')) || item == QLatin1String(".") || item == QLatin1String("..") ||
        hasControl(item))
        return QStringLiteral("\"%1\" is not an item of the server software library.").arg(item);
    return InfoConf::CheckSoftware(item);
}

QString ServerNames::CheckStored(const TServer& server)
{
    QString error = CheckID(server.UXID);
    if (error.isEmpty())
        error = CheckFolder(server.Folder);
    if (error.isEmpty())
        return QString();
    return QStringLiteral("The server list holds a value for \"%1\" that cannot be used safely: %2 "
                          "Correct its line in ~/Servers/Data/info.conf first.")
        .arg(server.Name, error);
}

TServer ServerNames::CloneEntry(const TServer& source, const QVector<TServer>& servers)
{
    TServer clone;
    clone.Name = source.Name + QLatin1String(CloneSuffix);
    // ID and folder are numbered separately with exact comparison: with "lobby1" taken only as an
    // ID, source "lobby"/"lobby" gets ID "lobby2" and folder "lobby1".
    clone.UXID = numbered(source.UXID, [&](const QString& id) {
        for (const TServer& server : servers) {
            if (server.UXID == id)
                return true;
        }
        return false;
    });
    clone.Folder = numbered(source.Folder, [&](const QString& folder) {
        for (const TServer& server : servers) {
            if (server.Folder == folder)
                return true;
        }
        return false;
    });
    clone.Software = source.Software;
    clone.Version = source.Version;
    // The remaining fields are not copied from source, so they keep TServer's defaults apart from
    // this explicit -1.
    clone.SessionIndex = -1;
    return clone;
}
