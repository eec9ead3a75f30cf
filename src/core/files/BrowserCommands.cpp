#include "core/files/BrowserCommands.h"

#include "core/remotefs/ShellQuote.h"

namespace {

QString Status(int status)
{
    return QString::number(status);
}

// Ends the command with OutsideStatus unless the real path in var lies inside "$vt".
QString Inside(const QString& var)
{
    return "case \"$" + var + "/\" in \"$vt\"/*) ;; *) echo 'that place lies outside the folder' >&2; exit " +
           Status(BrowserCommands::OutsideStatus) + ";; esac";
}

// "$p"/'name': an item of the folder whose real path is in "$p".
QString Item(const QString& name)
{
    return "\"$p\"/" + QuoteValue(name);
}

QString ExistsTest(const QString& path)
{
    return "[ -e " + path + " ] || [ -L " + path + " ]";
}

// unzip and zipinfo take the archive's name as a wildcard: in brackets the three wildcard
// characters stand for themselves.
QString LiteralArchiveName(const QString& name)
{
    QString literal;
    for (const QChar c : name) {
        if (c == '*' || c == '?' || c == '[')
            literal += QString('[') + c + ']';
        else
            literal += c;
    }
    return literal;
}

const char* const ListingTail = "find \"$p/\" -mindepth 1 -maxdepth 1 -printf '%y/%f\\0'";

} // namespace

QString BrowserCommands::Confine(const QString& top, const QString& path, const QString& var, bool mustExist)
{
    return "vt=$(readlink -e -- " + QuotePath(top) + ") || { echo 'the folder does not exist' >&2; exit " +
           Status(GoneStatus) + "; }; " + var + "=$(readlink " + (mustExist ? "-e" : "-f") + " -- " + QuotePath(path) +
           ") || { echo 'no such file or folder' >&2; exit " + Status(GoneStatus) + "; }; " + Inside(var);
}

QString BrowserCommands::Check(const QString& top, const QString& path)
{
    return Confine(top, path, "vr", false);
}

QString BrowserCommands::Listing(const QString& top, const QString& folder)
{
    return "LC_ALL=C; export LC_ALL; " + Confine(top, folder, "p", true) +
           "; [ -d \"$p\" ] || { echo 'not a folder' >&2; exit " + Status(GoneStatus) + "; }; " + ListingTail;
}

const QStringList& BrowserCommands::QuickLocations()
{
    static const QStringList locations = {".", "world", "mods", "plugins", "world/datapacks"};
    return locations;
}

QString BrowserCommands::HomeListing(const QString& base)
{
    return "b=" + QuotePath(base) + "; for d in " + QuickLocations().join(' ') +
           "; do if [ -d \"$b/$d\" ]; then printf '%s\\0' \"$d\"; fi; done; exit 0";
}

QString BrowserCommands::WithListing(const QString& top, const QString& folder, const QString& action)
{
    // The action runs in a command substitution: its exit ends only that, and its error text is
    // kept for the output; the listing follows whatever it came to.
    return "LC_ALL=C; export LC_ALL\ne=$( {\n" + Confine(top, folder, "p", true) + "\n[ -d \"$p\" ] || exit " +
           Status(GoneStatus) + "\n" + action + "\n} 2>&1 >/dev/null ); s=$?\nprintf '%d\\0%s\\0' \"$s\" \"$e\"\n" +
           Listing(top, folder);
}

QString BrowserCommands::Delete(const QString& name, bool folder)
{
    // Without a trailing slash, so that a link is removed and never what it leads to.
    const QString item = Item(name);
    return ExistsTest(item) + " || exit " + Status(GoneStatus) + "\nrm " + (folder ? "-R " : "") + "-- " + item;
}

QString BrowserCommands::MakeFolder(const QString& name)
{
    return "mkdir -- " + Item(name);
}

QString BrowserCommands::MakeFile(const QString& name)
{
    // Never over an existing file (or a link, which could lead anywhere).
    const QString item = Item(name);
    return "if " + ExistsTest(item) + "; then exit " + Status(ExistsStatus) + "; fi\nset -C\n: > " + item;
}

QString BrowserCommands::Rename(const QString& name, const QString& newName)
{
    const QString target = Item(newName);
    return "if " + ExistsTest(target) + "; then exit " + Status(ExistsStatus) + "; fi\nmv -T -- " + Item(name) + " " +
           target;
}

QString BrowserCommands::CopyOrMove(const QString& name, bool folder, const QString& destination, bool move)
{
    const QString dest = QuotePath(destination);
    QStringList script;
    script << "[ -d " + dest + " ] || { echo 'the destination folder does not exist' >&2; exit " +
                  Status(MissingStatus) + "; }";
    script << "d=$(readlink -e -- " + dest + ") || exit " + Status(MissingStatus);
    script << Inside("d");
    script << "s=" + Item(name);
    script << ExistsTest("\"$s\"") + " || exit " + Status(GoneStatus);
    if (!move) {
        // A copy reads what the item leads to.
        script << "r=$(readlink -e -- \"$s\") || exit " + Status(GoneStatus);
        script << Inside("r");
    }
    script << "t=\"$d\"/" + QuoteValue(name);
    script << "if " + ExistsTest("\"$t\"") + "; then exit " + Status(ExistsStatus) + "; fi";
    if (move)
        script << "mv -T -- \"$s\" \"$t\"";
    else
        script << QString(folder ? "cp -R" : "cp") + " -- \"$s\" \"$t\"";
    return script.join('\n');
}

QString BrowserCommands::Unzip(const QString& name)
{
    const QString archive = "\"$p\"/" + QuoteValue(LiteralArchiveName(name));
    QStringList script;
    script << "r=$(readlink -e -- " + Item(name) + ") || exit " + Status(GoneStatus);
    script << Inside("r");
    script << "[ -f \"$r\" ] || exit " + Status(NotAFileStatus);
    // unzip makes the links an archive holds, and later writes through links it finds: neither may
    // lead out of the folder.
    script << "if zipinfo " + archive +
                  " 2>/dev/null | grep -q '^l'; then echo 'the archive holds symbolic links' "
                  ">&2; exit " +
                  Status(OutsideStatus) + "; fi";
    script << "find \"$p\" -type l -exec sh -c 'for l do r=$(readlink -f -- \"$l\") || exit 1; case \"$r/\" in "
              "\"$0\"/*) ;; *) exit 1;; esac; done' \"$vt\" {} + || { echo 'a link in the folder leads out of it' "
              ">&2; exit " +
                  Status(OutsideStatus) + "; }";
    // Existing files are replaced without asking (nobody could answer).
    script << "unzip -o -q " + archive + " -d \"$p\" < /dev/null >&2";
    return script.join('\n');
}

BrowserCommands::Output BrowserCommands::Parse(const QByteArray& output, bool withAction)
{
    Output result;
    QList<QByteArray> fields = output.split('\0');
    // Every field ends with a NUL: what follows the last one is empty.
    if (!fields.isEmpty() && fields.last().isEmpty())
        fields.removeLast();
    int next = 0;
    if (withAction) {
        if (fields.size() < 2)
            return result;
        bool ok = false;
        result.ActionStatus = fields.at(0).toInt(&ok);
        if (!ok)
            return result;
        result.ActionError = QString::fromUtf8(fields.at(1)).trimmed();
        next = 2;
    }
    for (int i = next; i < fields.size(); ++i) {
        const QByteArray& field = fields.at(i);
        const int slash = field.indexOf('/');
        if (slash < 0 || slash + 1 >= field.size())
            continue;
        const QString name = QString::fromUtf8(field.mid(slash + 1));
        if (field.left(slash) == "d")
            result.Folders << name;
        else if (!name.startsWith('.'))
            result.Files << name;
    }
    result.Parsed = true;
    return result;
}

QStringList BrowserCommands::ParseHome(const QByteArray& output)
{
    QStringList found;
    for (const QByteArray& field : output.split('\0')) {
        if (!field.isEmpty())
            found << QString::fromUtf8(field);
    }
    return found;
}
