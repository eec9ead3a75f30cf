/*
 * Builds the shell scripts that create, re-software, rename, change the ID of and delete servers
 * under ~/Servers on the host, and parses what those scripts print. Each script is Prologue
 * followed by the given lines: the prologue resolves $B and defines helpers, then a block of
 * checks refuses through no (exit status 3, message on standard error) before anything changes.
 * Changes come as Prepare, Build and Undo scripts; Prepare prints the template and old script,
 * which ParseScriptSources reads, ServiceScriptBytes fills the template, Build applies the result
 * and Undo reverts it. Run turns a failed command into a Result carrying the host's message.
 */
#include "core/servers/ProvisionCommands.h"

#include "core/remotefs/SharedTextFile.h"
#include "core/remotefs/ShellQuote.h"
#include "core/servers/ServerNames.h"
#include "core/servers/ServiceScript.h"
#include "core/transport/ICommandRunner.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// The start of every command: the real path of ~/Servers and the checks the steps share.
//   no MESSAGE      refuses: the message on standard error, exit status 3
//   plain NAME      one name that may be a server folder (no "/", not ".", "..", Data, Services, Temp)
//   absent PATH     nothing at all there, not even a dangling link
//   own NAME        a real folder directly under ~/Servers, its real path being exactly that
//   running ID      the server's tmux session exists
const char* const Prologue =
    R"sh(B=$(cd ~/Servers 2>/dev/null && pwd -P) || { echo 'The folder ~/Servers cannot be opened on the host.' >&2; exit 1; }
no() { printf '%s\n' "$1" >&2; exit 3; }
plain() { case $1 in ''|.|..|*/*|Data|Services|Temp) return 1;; esac; return 0; }
absent() { [ ! -e "$1" ] && [ ! -L "$1" ]; }
own() { plain "$1" && [ -d "$B/$1" ] && [ ! -L "$B/$1" ] && [ "$(realpath -e -- "$B/$1")" = "$B/$1" ]; }
running() { tmux has-session -t "=$1" 2>/dev/null; }
item() {
  [ -d "$1" ] && return 0
  if [ -f "$1" ]; then
    case ${1##*/} in *.[jJ][aA][rR]) return 0;; esac
    printf '"%s" in the server software library is neither a server jar (.jar) nor a folder.\n' "${1##*/}" >&2; return 1
  fi
  printf 'The server software "%s" is not in the library ~/Servers/Data/Software.\n' "${1##*/}" >&2; return 1
}
put() {
  _t=$(mktemp "${1%/*}/.${1##*/}.velmora-XXXXXX") || return 1
  if printf '%s' "$2" | base64 -d > "$_t" &&
     if [ -n "$4" ]; then chmod -- "$4" "$_t"; else chmod --reference="$B/Data/Templates/template.sh" -- "$_t"; fi &&
     if [ "$3" = 1 ]; then mv -f -- "$_t" "$1"; else ln -- "$_t" "$1"; fi
  then rm -f -- "$_t"; return 0; fi
  rm -f -- "$_t"; return 1
}
inst() {
  item "$1" || return 1
  if [ -d "$1" ]; then
    _i=$1 _d=$2
    set -- "$_i"/*
    if absent "$1"; then printf 'The software folder "%s" is empty.\n' "${_i##*/}" >&2; return 1; fi
    _s=$(mktemp -d "$_d/.velmora-install-XXXXXX") || return 1
    if cp -R -- "$@" "$_s/" && cp -R -l --remove-destination -- "$_s/." "$_d/"; then rm -rf -- "$_s"; else rm -rf -- "$_s"; return 1; fi
    [ -e "$_i/server.jar" ] || rm -f -- "$_d/server.jar"
  else
    _t=$(mktemp "$2/.server.jar.velmora-XXXXXX") || return 1
    if cp -- "$1" "$_t" && chmod --reference="$1" -- "$_t" && mv -f -- "$_t" "$2/server.jar"; then return 0; fi
    rm -f -- "$_t"; return 1
  fi
}
clone() { _c=$1 _d=$2; set -- "$_c"/*; absent "$1" || cp -R -- "$@" "$_d/"; })sh";

// Produces one shell assignment; later lines read the value only inside double quotes ("$f"), so
// it is never split or globbed.
QString assign(const char* name, const QString& value)
{
    return QString::fromLatin1(name) + QLatin1Char('=') + QuoteValue(value);
}

// The bytes travel as base64 text, so any content, including newlines and quotes, passes as one
// quoted word; put decodes it with base64 -d.
QString base64Of(const QByteArray& bytes)
{
    return QuoteValue(QString::fromLatin1(bytes.toBase64()));
}

QString templateMissing()
{
    return QStringLiteral("[ -f \"$B/Data/Templates/template.sh\" ] || no \"The template file "
                          "~/Servers/Data/Templates/template.sh is missing on the host.\"");
}

// Prints the template as one base64 line, then, only when the script for $id exists, its octal
// mode and its base64 on two more lines. With the trailing newline, ParseScriptSources sees 2
// lines without an old script and 4 with one.
QString printScripts()
{
    return QStringLiteral(
        "base64 -w0 -- \"$B/Data/Templates/template.sh\" && echo || exit 1\n"
        "_o=\"$B/Services/$id.sh\"\n"
        "if [ -f \"$_o\" ]; then stat -c %a -- \"$_o\" && base64 -w0 -- \"$_o\" && echo || exit 1; fi");
}

// Why a name cannot be a server folder (the host's own check is coarser than ours).
QString folderRefusal(const QString& folder)
{
    // An empty error means our own checker accepts a name the host's plain refused; a generic
    // sentence is used then.
    const QString error = ServerNames::CheckFolder(folder);
    return error.isEmpty() ? QStringLiteral("\"%1\" cannot be a server folder.").arg(folder) : error;
}

QString runningRefusal(const TServer& server)
{
    return QStringLiteral("The server \"%1\" is running; stop it first.").arg(server.Name);
}

QString folderNotOwn(const QString& folder)
{
    return QStringLiteral("The folder ~/Servers/%1 is not a folder of its own directly under ~/Servers "
                          "(it is a link or something else); it was left alone.")
        .arg(folder);
}

QString folderTaken(const QString& folder)
{
    return QStringLiteral("A folder named \"%1\" already exists in ~/Servers on the host.").arg(folder);
}

QString scriptTaken(const QString& id)
{
    return QStringLiteral("A service script for the ID \"%1\" already exists on the host (~/Servers/Services/%1.sh).")
        .arg(id);
}

// The order of checks decides which message the user sees first: the name, the folder being free,
// the script being free, the templates, the software, then the clone source.
QStringList createChecks(const TServer& entry, const QString& cloneFrom)
{
    QStringList lines;
    lines << assign("f", entry.Folder) << assign("id", entry.UXID) << assign("sw", entry.Software);
    lines << "plain \"$f\" || no " + QuoteValue(folderRefusal(entry.Folder));
    lines << "absent \"$B/$f\" || no " + QuoteValue(folderTaken(entry.Folder));
    lines << "absent \"$B/Services/$id.sh\" || no " + QuoteValue(scriptTaken(entry.UXID));
    // All three templates are checked because CreateBuild copies eula.txt and start.sh, and put
    // takes the mode of template.sh.
    lines << QStringLiteral("for _x in template.sh eula.txt start.sh; do [ -f \"$B/Data/Templates/$_x\" ] || "
                            "no \"The template file ~/Servers/Data/Templates/$_x is missing on the host.\"; done");
    // item prints its own message, so only the status is set here.
    lines << QStringLiteral("item \"$B/Data/Software/$sw\" || exit 3");
    if (!cloneFrom.isEmpty()) {
        lines << assign("c", cloneFrom);
        lines << "own \"$c\" || no " + QuoteValue(folderNotOwn(cloneFrom));
    }
    return lines;
}

QStringList changeIDChecks(const TServer& server, const QString& newID)
{
    QStringList lines;
    lines << assign("id", server.UXID) << assign("n", newID);
    // The test is inverted with &&: it refuses when the tmux session exists.
    lines << "running \"$id\" && no " + QuoteValue(runningRefusal(server));
    lines << "absent \"$B/Services/$n.sh\" || no " + QuoteValue(scriptTaken(newID));
    lines << templateMissing();
    return lines;
}

QStringList changeFolderChecks(const TServer& server, const QString& newFolder)
{
    QStringList lines;
    lines << assign("id", server.UXID) << assign("o", server.Folder) << assign("n", newFolder);
    lines << "running \"$id\" && no " + QuoteValue(runningRefusal(server));
    // The old folder must exist before own checks that it is a real folder of its own.
    lines << "absent \"$B/$o\" && no " +
                 QuoteValue(QStringLiteral("The folder ~/Servers/%1 does not exist on the host.").arg(server.Folder));
    lines << "own \"$o\" || no " + QuoteValue(folderNotOwn(server.Folder));
    lines << "plain \"$n\" || no " + QuoteValue(folderRefusal(newFolder));
    lines << "absent \"$B/$n\" || no " + QuoteValue(folderTaken(newFolder));
    lines << templateMissing();
    return lines;
}

// Puts the old script back as it was (or removes the one written, when there was none).
QString restoreOld(const TScriptSources& old, bool replace)
{
    // Without an old script, undo only removes the one that was written.
    if (!old.HasOldScript)
        return QStringLiteral("rm -f -- \"$B/Services/$id.sh\" || r=1");
    // The mode comes from host output; only 3 or 4 octal digits reach chmod, anything else becomes
    // 755.
    static const QRegularExpression octal(QStringLiteral("^[0-7]{3,4}$"));
    const QString mode = octal.match(old.OldMode).hasMatch() ? old.OldMode : QStringLiteral("755");
    const QString put = "put \"$B/Services/$id.sh\" " + base64Of(old.OldScript) + (replace ? " 1 " : " 0 ") +
                        QuoteValue(mode) + " || r=1";
    // With replace false, put links through ln, which fails on an existing file, and the absent
    // test leaves a script that reappeared meanwhile untouched; with replace true it overwrites
    // through mv -f.
    return replace ? put : "if absent \"$B/Services/$id.sh\"; then " + put + "; fi";
}

} // namespace

QString ProvisionCommands::Script(const QStringList& lines)
{
    return QString::fromLatin1(Prologue) + QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
}

Result<QByteArray> ProvisionCommands::Run(ICommandRunner& runner, const QString& command, const QString& title)
{
    const TCommandResult result = runner.Run(command, false);
    if (result.ok())
        return result.StdOut;
    // Standard error is preferred, so a refusal from no reaches the user word for word; otherwise
    // the runner's general error text.
    QString reason = result.ErrorMessage().trimmed();
    if (reason.isEmpty())
        reason = result.ErrorText();
    return Result<QByteArray>::Failure(reason, title);
}

Result<QByteArray> ProvisionCommands::ServiceScriptBytes(const QByteArray& templateBytes, const QString& id,
                                                         const QString& folder, const QString& title)
{
    // The script is encoded back in the template's own encoding, so it ends up encoded the same
    // way as the template.
    const TTextFile pattern = SharedTextFile::Decode(templateBytes);
    // A script is never empty: it would start nothing.
    if (pattern.Text.trimmed().isEmpty())
        return Result<QByteArray>::Failure(QStringLiteral("The service script template %1 is empty.")
                                               .arg(QString::fromLatin1(ServiceScript::TemplatePath)),
                                           title);
    QString script;
    if (!ServiceScript::FillTemplate(pattern.Text, id, folder, script))
        return Result<QByteArray>::Failure(
            QStringLiteral("The service script template %1 holds a \"%\" other than %S and %%.")
                .arg(QString::fromLatin1(ServiceScript::TemplatePath)),
            title);
    const Result<QByteArray> bytes = SharedTextFile::Encode(script, pattern.Encoding);
    if (!bytes)
        return Result<QByteArray>::Failure(bytes.text(), title);
    return bytes;
}

// Each entry prints as its type letter, a slash and its name, ended by a NUL; hidden names are
// skipped, and -L makes a link report the type of its target.
QString ProvisionCommands::ListSoftware()
{
    // -L: a link to a jar or a folder counts as what it points at.
    return QStringLiteral("cd %1/ && find -L . -mindepth 1 -maxdepth 1 ! -name '.*' -printf '%y/%f\\0'")
        .arg(QuotePath(QString::fromLatin1(SoftwareFolder)));
}

QVector<TSoftwareItem> ProvisionCommands::ParseSoftwareList(const QByteArray& output)
{
    QVector<TSoftwareItem> items;
    // Splitting on NUL leaves a trailing empty piece, which the slash test drops; "f/paper.jar"
    // gives the name "paper.jar" as a file, "d/vanilla" a folder.
    for (const QByteArray& entry : output.split('\0')) {
        const int slash = entry.indexOf('/');
        if (slash != 1)
            continue;
        TSoftwareItem item;
        item.Name = QString::fromUtf8(entry.mid(2));
        item.Folder = entry.at(0) == 'd';
        if (item.Name.isEmpty() || item.Name.contains(QLatin1Char('\n')) || item.Name.contains(QLatin1Char('/')))
            continue;
        items.append(item);
    }
    // Names are ordered ignoring case, and ties break on exact code units, so "Paper" always comes
    // before "paper".
    std::sort(items.begin(), items.end(), [](const TSoftwareItem& a, const TSoftwareItem& b) {
        const int folded = a.Name.compare(b.Name, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a.Name < b.Name;
    });
    return items;
}

// inst copies a software folder through a staging folder and hard-links the copy into the server
// folder, removing server.jar when the software folder has none; a jar is copied to a temporary
// name and moved over server.jar.
QString ProvisionCommands::Install(const TServer& server, const QString& item)
{
    QStringList lines;
    lines << assign("id", server.UXID) << assign("f", server.Folder) << assign("sw", item);
    lines << "running \"$id\" && no " +
                 QuoteValue(QStringLiteral("Can't change server software while  server is running"));
    lines << "own \"$f\" || no " + QuoteValue(folderNotOwn(server.Folder));
    lines << QStringLiteral("inst \"$B/Data/Software/$sw\" \"$B/$f\"");
    return Script(lines);
}

QString ProvisionCommands::CreatePrepare(const TServer& entry, const QString& cloneFrom)
{
    QStringList lines = createChecks(entry, cloneFrom);
    // Prepare only reads; CreateBuild repeats every check, because the host can change between the
    // two commands.
    lines << QStringLiteral("base64 -w0 -- \"$B/Data/Templates/template.sh\" && echo");
    return Script(lines);
}

QString ProvisionCommands::CreateBuild(const TServer& entry, const QByteArray& script, const QString& cloneFrom)
{
    QStringList lines = createChecks(entry, cloneFrom);
    // mkdir claims the name: it fails when anything is there by now.
    lines << QStringLiteral("mkdir -- \"$B/$f\" || exit 1");
    // The steps are chained with &&, so the first failure skips the rest and the new folder is
    // removed. put with 0 '' links the script in through ln, so an existing script is never
    // overwritten, and takes the mode of template.sh.
    QString steps = QStringLiteral("cp -- \"$B/Data/Templates/eula.txt\" \"$B/Data/Templates/start.sh\" \"$B/$f/\" && "
                                   "inst \"$B/Data/Software/$sw\" \"$B/$f\"");
    if (!cloneFrom.isEmpty())
        steps += QStringLiteral(" && clone \"$B/$c\" \"$B/$f\"");
    steps += " && put \"$B/Services/$id.sh\" " + base64Of(script) + " 0 ''";
    lines << "if " + steps + "; then exit 0; fi";
    lines << QStringLiteral("rm -rf -- \"$B/$f\"; exit 1");
    return Script(lines);
}

QString ProvisionCommands::CreateUndo(const TServer& entry)
{
    QStringList lines;
    // r gathers failures, so every step runs and the exit status says whether any of them failed.
    lines << assign("f", entry.Folder) << assign("id", entry.UXID) << QStringLiteral("r=0");
    // own limits rm -rf to a real folder directly under $B.
    lines << QStringLiteral("if own \"$f\"; then rm -rf -- \"$B/$f\" || r=1; fi");
    lines << QStringLiteral("rm -f -- \"$B/Services/$id.sh\" || r=1");
    lines << QStringLiteral("exit $r");
    return Script(lines);
}

// Moves the folder and the script into a new directory under $B and prints its name; DeletePurge
// removes that directory later, and DeleteUndo moves both back.
QString ProvisionCommands::DeleteAside(const TServer& server)
{
    QStringList lines;
    lines << assign("id", server.UXID) << assign("f", server.Folder);
    lines << "plain \"$f\" || no " + QuoteValue(folderRefusal(server.Folder));
    lines << "running \"$id\" && no " + QuoteValue(runningRefusal(server));
    // A folder that is gone already leaves only the script to remove.
    lines << "absent \"$B/$f\" || own \"$f\" || no " + QuoteValue(folderNotOwn(server.Folder));
    lines << QStringLiteral("_s=\"$B/Services/$id.sh\"");
    lines << QStringLiteral("_a=$(mktemp -d \"$B/%1XXXXXX\") || exit 1").arg(QString::fromLatin1(DeletePrefix));
    lines << QStringLiteral(
        "if ! absent \"$B/$f\"; then mv -T -- \"$B/$f\" \"$_a/folder\" || { rmdir -- \"$_a\"; exit 1; }; fi");
    // When the script cannot be moved, the folder goes back and the empty directory is removed,
    // leaving the host as it was.
    lines << QStringLiteral(
        "if ! absent \"$_s\"; then mv -T -- \"$_s\" \"$_a/script\" || "
        "{ absent \"$_a/folder\" || mv -T -- \"$_a/folder\" \"$B/$f\"; rmdir -- \"$_a\"; exit 1; }; fi");
    // Only the last path component is printed; ParseDeleteAside accepts it only in the form mktemp
    // gives, else empty.
    lines << QStringLiteral("printf '%s\\n' \"${_a##*/}\"");
    return Script(lines);
}

QString ProvisionCommands::ParseDeleteAside(const QByteArray& output)
{
    const QString name = QString::fromUtf8(output).trimmed();
    static const QRegularExpression valid(QStringLiteral("^\\.velmora-delete-[A-Za-z0-9]{6,}$"));
    return valid.match(name).hasMatch() ? name : QString();
}

QString ProvisionCommands::DeletePurge(const QString& aside)
{
    // The case statement refuses an empty value and any value with a slash after the prefix, so rm
    // -rf only reaches a direct child of $B whose name starts with the prefix.
    return Script({assign("_a", aside),
                   QStringLiteral("case $_a in %1*/*|'') exit 1;; %1*) rm -rf -- \"$B/$_a\";; *) exit 1;; esac")
                       .arg(QString::fromLatin1(DeletePrefix))});
}

QString ProvisionCommands::DeleteUndo(const TServer& server, const QString& aside)
{
    QStringList lines;
    lines << assign("id", server.UXID) << assign("f", server.Folder) << assign("_a", aside) << QStringLiteral("r=0");
    lines << QStringLiteral("_a=\"$B/$_a\"; _s=\"$B/Services/$id.sh\"");
    // Each item goes back only if its place is free; otherwise r=1 and it stays in the directory,
    // which is removed only when both moves succeeded.
    lines << QStringLiteral(
        "if ! absent \"$_a/folder\"; then { absent \"$B/$f\" && mv -T -- \"$_a/folder\" \"$B/$f\"; } || r=1; fi");
    lines << QStringLiteral(
        "if ! absent \"$_a/script\"; then { absent \"$_s\" && mv -T -- \"$_a/script\" \"$_s\"; } || r=1; fi");
    lines << QStringLiteral("[ $r = 0 ] && rmdir -- \"$_a\"; exit $r");
    return Script(lines);
}

QString ProvisionCommands::ChangeIDPrepare(const TServer& server, const QString& newID)
{
    // Runs the same checks as the build and then prints the template and the old script.
    return Script(changeIDChecks(server, newID) << printScripts());
}

QString ProvisionCommands::ChangeFolderPrepare(const TServer& server, const QString& newFolder)
{
    return Script(changeFolderChecks(server, newFolder) << printScripts());
}

bool ProvisionCommands::ParseScriptSources(const QByteArray& output, TScriptSources& sources)
{
    const QList<QByteArray> lines = output.split('\n');
    if (lines.size() < 2)
        return false;
    // Reset first, so output without an old script leaves HasOldScript false and the old fields
    // empty.
    sources = TScriptSources();
    sources.Template = QByteArray::fromBase64(lines.at(0));
    if (lines.size() >= 4) {
        sources.HasOldScript = true;
        sources.OldMode = QString::fromLatin1(lines.at(1).trimmed());
        sources.OldScript = QByteArray::fromBase64(lines.at(2));
    }
    return true;
}

QString ProvisionCommands::ChangeIDBuild(const TServer& server, const QString& newID, const QByteArray& script)
{
    QStringList lines = changeIDChecks(server, newID);
    // The new script is written first, through ln, which fails if $n.sh has appeared since; if the
    // old one then cannot be removed, the new one is taken away so only the old one remains.
    lines << "put \"$B/Services/$n.sh\" " + base64Of(script) + " 0 '' || exit 1";
    lines << QStringLiteral("_o=\"$B/Services/$id.sh\"");
    lines << QStringLiteral("absent \"$_o\" || rm -f -- \"$_o\" || { rm -f -- \"$B/Services/$n.sh\"; exit 1; }");
    return Script(lines);
}

QString ProvisionCommands::ChangeIDUndo(const TServer& server, const QString& newID, const TScriptSources& old)
{
    QStringList lines;
    lines << assign("id", server.UXID) << assign("n", newID) << QStringLiteral("r=0");
    // The old script is put back only where nothing now stands.
    lines << restoreOld(old, false);
    lines << QStringLiteral("rm -f -- \"$B/Services/$n.sh\" || r=1");
    lines << QStringLiteral("exit $r");
    return Script(lines);
}

QString ProvisionCommands::ChangeFolderBuild(const TServer& server, const QString& newFolder, const QByteArray& script)
{
    QStringList lines = changeFolderChecks(server, newFolder);
    // The folder is renamed first; if rewriting the script fails, it is renamed back. put with 1
    // replaces the existing script.
    lines << QStringLiteral("mv -T -- \"$B/$o\" \"$B/$n\" || exit 1");
    lines << "put \"$B/Services/$id.sh\" " + base64Of(script) + " 1 '' || { mv -T -- \"$B/$n\" \"$B/$o\"; exit 1; }";
    return Script(lines);
}

QString ProvisionCommands::ChangeFolderUndo(const TServer& server, const QString& newFolder, const TScriptSources& old)
{
    QStringList lines;
    lines << assign("id", server.UXID) << assign("o", server.Folder) << assign("n", newFolder) << QStringLiteral("r=0");
    // The folder is moved back only if the new name is a folder of its own and the old name is
    // free; otherwise r=1.
    lines << QStringLiteral(
        "if own \"$n\" && absent \"$B/$o\"; then mv -T -- \"$B/$n\" \"$B/$o\" || r=1; else r=1; fi");
    // The script is overwritten with its old content and mode, since the build replaced it in
    // place.
    lines << restoreOld(old, true);
    lines << QStringLiteral("exit $r");
    return Script(lines);
}
