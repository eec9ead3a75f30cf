/*
 * Builds the shell commands of the add-on page and reads the listing's NUL-ended answer. Listing
 * prints the server's state word and the folder's state word, then the names in the enabled folder
 * and in the disabled folder, with each group ended by a "/" field. Parse walks those fields in
 * the same order. Toggle and Delete check on the host that the file is still there before they
 * move or remove it.
 */
#include "core/content/AddonCommands.h"

#include "core/content/AddonKinds.h"
#include "core/content/ContentCommand.h"
#include "core/remotefs/ShellQuote.h"
#include "core/servers/TmuxCommand.h"

#include <algorithm>

namespace {

// Printed by Listing and compared in Parse, where any other word means false.
constexpr char Running[] = "running";
constexpr char Configured[] = "configured";
// Ends the names of one folder: no name can hold a "/".
constexpr char FolderEnd[] = "/";

QString Exists(const QString& path)
{
    // -L also counts a link whose target is gone, which -e alone would not.
    return "{ [ -e " + path + " ] || [ -L " + path + " ]; }";
}

} // namespace

// "running\0configured\0a.jar\0/\0/\0" is a running server whose enabled folder holds a.jar and
// whose disabled folder is empty or missing; a find failure still prints the folder end, and only
// the exit status shows it.
QString AddonCommands::Listing(const QString& serverID, const QString& enabledFolder)
{
    // Names are listed as they are (NUL-ended, byte order); "$f/" lists the folder a link leads to.
    return "LC_ALL=C; export LC_ALL\n"
           "if " +
           TmuxCommand::HasSession(serverID) +
           " 2>/dev/null; then printf 'running\\0'; else printf 'stopped\\0'; fi\n" + "a=" + QuotePath(enabledFolder) +
           "; b=" + QuotePath(enabledFolder + AddonKinds::DisabledSuffix) +
           "\nif [ -d \"$a\" ]; then printf 'configured\\0'; else printf 'missing\\0'; fi\nr=0\n"
           "for f in \"$a\" \"$b\"; do if [ -d \"$f\" ]; then find \"$f/\" -mindepth 1 -maxdepth 1 ! -type d "
           "! -xtype d ! -name '.*' -printf '%f\\0' || r=1; fi; printf '/\\0'; done\nexit $r";
}

QString AddonCommands::Toggle(const QString& fromFolder, const QString& toFolder, const QString& name)
{
    const QString source = QuotePath(fromFolder + "/" + name);
    const QString folder = QuotePath(toFolder);
    const QString target = QuotePath(toFolder + "/" + name);
    // The source is checked before mkdir, so a vanished file creates no folder; "--" keeps a name
    // that starts with "-" from being read as an option.
    return Exists(source) + " || { echo 'the file is no longer there (someone may have moved it)' >&2; exit 1; }\n" +
           "[ -d " + folder + " ] || mkdir -- " + folder + " || exit 1\n" + "if " + Exists(target) +
           "; then echo 'a file of the same name is in the other folder already' >&2; exit 1; fi\n" + "mv -- " +
           source + " " + target;
}

QString AddonCommands::Delete(const QString& path)
{
    const QString file = QuotePath(path);
    return Exists(file) + " || { echo 'the file is no longer there (someone may have moved it)' >&2; exit 1; }\n" +
           "rm -- " + file;
}

AddonCommands::Output AddonCommands::Parse(const QByteArray& output, bool withAction)
{
    Output result;
    const ContentCommand::Answer answer = ContentCommand::Split(output, withAction);
    if (!answer.Parsed || answer.Fields.size() < 4)
        return result;
    result.ActionStatus = answer.ActionStatus;
    result.ActionError = answer.ActionError;
    const QList<QByteArray>& fields = answer.Fields;
    result.List.Running = fields.at(0) == Running;
    result.List.Configured = fields.at(1) == Configured;

    QList<QByteArray> enabled;
    QList<QByteArray> disabled;
    int folder = 0;
    // Reading stops at the second folder end, and any fields after it are ignored.
    for (int i = 2; i < fields.size() && folder < 2; ++i) {
        const QByteArray& field = fields.at(i);
        if (field == FolderEnd)
            ++folder;
        else if (!field.isEmpty())
            (folder == 0 ? enabled : disabled).append(field);
    }
    // Fewer than two folder ends means the answer was cut short, and the result stays unparsed.
    if (folder < 2)
        return result;
    // Enabled "b","a" and disabled "c" give c (off), b (on), a (on).
    std::sort(enabled.begin(), enabled.end());
    std::sort(disabled.begin(), disabled.end());
    // Each name goes on top of the list as it is read: disabled first, each group reversed.
    for (auto it = disabled.crbegin(); it != disabled.crend(); ++it)
        result.List.Entries.append({QString::fromUtf8(*it), false});
    for (auto it = enabled.crbegin(); it != enabled.crend(); ++it)
        result.List.Entries.append({QString::fromUtf8(*it), true});
    result.Parsed = true;
    return result;
}
