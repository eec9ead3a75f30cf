/*
 * Builds the shell text the world page sends to the host and reads back what Info prints. Info
 * writes three status words, five byte counts and then the data pack names, each ending with a
 * NUL. Parse maps these into a TWorldInfo, and SetSizes turns the raw folder sizes into
 * per-dimension sizes according to the layout. DeleteParts and ReplaceWorld are actions meant to
 * run ahead of Info in one command. ReplaceWorld expects the archive named by UploadArchive to be
 * in the server folder already.
 */
#include "core/content/WorldCommands.h"

#include "core/content/ContentCommand.h"
#include "core/remotefs/ShellQuote.h"
#include "core/servers/TmuxCommand.h"

#include <algorithm>

namespace {

// world/, world_nether/, world_the_end/, world/DIM-1/, world/DIM1/.
constexpr int SizeCount = 5;
// The three status words (running, layout, world) come before the five sizes, so a usable output
// has at least eight fields.
constexpr int FixedFields = 3 + SizeCount;

QString RunningTest(const QString& serverID)
{
    // The session test's error output is dropped, so only its exit status decides between running
    // and stopped.
    return TmuxCommand::HasSession(serverID) + " 2>/dev/null";
}

} // namespace

QString WorldCommands::ServerFolder(const QString& folder)
{
    return "~/Servers/" + folder;
}

// A missing folder still prints 0, so the sizes always take five fields. The find skips folders,
// links to folders and dot files. The final exit 0 keeps the data pack search from deciding the
// command's status.
QString WorldCommands::Info(const QString& serverID, const QString& serverFolder)
{
    // du -sb: the apparent size in bytes of everything below the folder.
    return "LC_ALL=C; export LC_ALL\nb=" + QuotePath(serverFolder) + "\nif " + RunningTest(serverID) +
           "; then printf 'running\\0'; else printf 'stopped\\0'; fi\n"
           "if [ -d \"$b/world_nether\" ]; then printf 'split\\0'; else printf 'vanilla\\0'; fi\n"
           "if [ -d \"$b/world\" ]; then printf 'world\\0'; else printf 'none\\0'; fi\n"
           "for d in world world_nether world_the_end world/DIM-1 world/DIM1; do "
           "z=$(du -sb -- \"$b/$d/\" 2>/dev/null | cut -f1); printf '%s\\0' \"${z:-0}\"; done\n"
           "if [ -d \"$b/world/datapacks\" ]; then find \"$b/world/datapacks/\" -mindepth 1 -maxdepth 1 ! -type d "
           "! -xtype d ! -name '.*' -printf '%f\\0' 2>/dev/null; fi\nexit 0";
}

QString WorldCommands::DeleteParts(const QString& serverID, const QString& serverFolder, const QStringList& folders)
{
    QStringList quoted;
    // folder is taken by value so that its trailing slashes can be chopped; for example,
    // world/DIM-1/ is quoted as world/DIM-1.
    for (QString folder : folders) {
        // A link in the world's place goes itself, never what it leads to.
        while (folder.endsWith('/'))
            folder.chop(1);
        quoted << QuoteValue(folder);
    }
    // The server folder is entered first so that the relative names apply, and a running server
    // ends the command before anything is removed. A name is removed only if it exists or is a
    // dangling link. r records a failed rm without stopping the loop, so the exit status is 1 if
    // any removal failed.
    return "cd -- " + QuotePath(serverFolder) + " || exit 1\nif " + RunningTest(serverID) +
           "; then echo 'the server is running: stop it before deleting world data' >&2; exit 1; fi\n"
           "r=0\nfor d in " +
           quoted.join(' ') + "; do if [ -e \"$d\" ] || [ -L \"$d\" ]; then rm -R -- \"$d\" || r=1; fi; done\nexit $r";
}

QString WorldCommands::UploadArchive(const QString& token)
{
    return QString::fromLatin1(UploadPrefix) + token + ".zip";
}

QString WorldCommands::ReplaceWorld(const QString& serverFolder, const QString& token, bool replace)
{
    // The unpack folder and the old-world folder carry the same prefix as the archive, so the
    // day-old cleanup below reaches them too.
    const QString folder = QuoteValue("./" + QString::fromLatin1(UploadPrefix) + token);
    QStringList script;
    script << "cd -- " + QuotePath(serverFolder) + " || exit 1";
    // Leftovers of uploads that were killed outright (no trap runs then) go after a day.
    script << "find . -maxdepth 1 -name '" + QString::fromLatin1(UploadPrefix) +
                  "*' -mmin +1440 -exec rm -rf -- {} + 2>/dev/null";
    script << "a=" + QuoteValue("./" + UploadArchive(token)) + "; n=" + folder +
                  "; o=" + QuoteValue("./" + QString::fromLatin1(UploadPrefix) + token + "-old");
    // Every exit removes the unpack folder and the archive; after a successful swap $n no longer
    // exists, so only the archive goes.
    script << "trap 'rm -rf -- \"$n\"; rm -f -- \"$a\"' EXIT";
    // Signals become exit 1, so the EXIT trap still cleans up.
    script << "trap 'exit 1' HUP INT PIPE TERM";
    script << "[ -f \"$a\" ] || { echo 'the uploaded archive is not on the host' >&2; exit 1; }";
    script << "mkdir -- \"$n\" || exit 1";
    // unzip's messages go to standard error, where ContentCommand collects the action's error
    // text.
    script << "unzip -o -q \"$a\" -d \"$n\" >&2 || { echo 'the archive could not be unpacked completely' >&2; exit 1; "
              "}";
    // Archives made without permissions of their own must not give the server a world it cannot read.
    script << "chmod -R u+rwX -- \"$n\" || exit 1";
    script << "if [ -e world ] || [ -L world ]; then";
    // Without replace, a world found at this point ends the script before the swap, and the EXIT
    // trap removes the unpacked copy.
    if (!replace)
        script << "echo 'a world was made on the host meanwhile; it was left as it was' >&2; exit 1";
    // Nothing may stop the program between the two moves: the world is never left out of its place.
    script << "trap '' HUP INT PIPE TERM";
    script << "mv -T -- world \"$o\" || exit 1";
    // If the new world cannot be moved in, the old one is moved back before the script fails.
    script << "mv -T -- \"$n\" world || { mv -T -- \"$o\" world; exit 1; }";
    script << "trap 'exit 1' HUP INT PIPE TERM";
    // A distinct status tells the caller that the swap succeeded even though $o remains.
    script << "rm -rf -- \"$o\" || { echo 'the old world could not be removed completely' >&2; exit " +
                  QString::number(LeftoverStatus) + "; }";
    script << "else";
    script << "mv -T -- \"$n\" world";
    script << "fi";
    return script.join('\n');
}

void WorldCommands::SetSizes(TWorldInfo& info, qint64 world, qint64 worldNether, qint64 worldTheEnd, qint64 dimNether,
                             qint64 dimEnd)
{
    if (info.Split) {
        info.OverworldSize = world;
        info.NetherSize = worldNether;
        info.EndSize = worldTheEnd;
    } else {
        info.NetherSize = dimNether;
        info.EndSize = dimEnd;
        // In the vanilla layout DIM-1 and DIM1 lie inside world/, so their sizes are subtracted.
        // Example: world 1000, DIM-1 300 and DIM1 200 give an overworld of 500 and a total of
        // 1000. The max keeps the overworld at 0 when the parts measure more than the whole.
        info.OverworldSize = std::max<qint64>(0, world - (dimNether + dimEnd));
    }
    info.WorldSize = info.OverworldSize + info.NetherSize + info.EndSize;
}

WorldCommands::Output WorldCommands::Parse(const QByteArray& output, bool withAction)
{
    Output result;
    const ContentCommand::Answer answer = ContentCommand::Split(output, withAction);
    // Output too short for the fixed fields leaves Parsed false, and the caller then treats the
    // listing as failed.
    if (!answer.Parsed || answer.Fields.size() < FixedFields)
        return result;
    result.ActionStatus = answer.ActionStatus;
    result.ActionError = answer.ActionError;
    const QList<QByteArray>& fields = answer.Fields;
    TWorldInfo& info = result.Info;
    info.Running = fields.at(0) == "running";
    info.Split = fields.at(1) == "split";
    info.WorldExists = fields.at(2) == "world";
    qint64 sizes[SizeCount];
    for (int i = 0; i < SizeCount; ++i) {
        bool ok = false;
        sizes[i] = fields.at(3 + i).toLongLong(&ok);
        // A folder that cannot be measured counts as empty.
        if (!ok || sizes[i] < 0)
            sizes[i] = 0;
    }
    SetSizes(info, sizes[0], sizes[1], sizes[2], sizes[3], sizes[4]);
    // Every field after the fixed ones is a data pack name; the names are sorted bytewise and
    // empty ones are dropped.
    QList<QByteArray> packs = fields.mid(FixedFields);
    std::sort(packs.begin(), packs.end());
    for (const QByteArray& pack : packs) {
        if (!pack.isEmpty())
            info.DataPacks << QString::fromUtf8(pack);
    }
    result.Parsed = true;
    return result;
}
