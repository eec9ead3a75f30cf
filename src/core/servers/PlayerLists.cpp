/*
 * Keeps the four player lists of the selected server, read from its folder through a command
 * runner. A list is changed either by typing a console command into the running server or by
 * rewriting its file directly. Read fetches all four files with one shell command. Before the
 * files it can send a console command and then wait for a file to change; after them it can
 * capture the console pane, which feeds the console text and the online-player replay. m_folder,
 * m_loaded and m_entries hold the last read, so a save can go through in one write while the file
 * is unchanged.
 */
#include "core/servers/PlayerLists.h"

#include "core/access/AccessGuards.h"
#include "core/remotefs/RemoteFiles.h"
#include "core/remotefs/ShellQuote.h"
#include "core/servers/ConsoleController.h"
#include "core/servers/IPlayerListsUi.h"
#include "core/servers/PlayerNameCheck.h"
#include "core/servers/ServerRegistry.h"
#include "core/servers/TmuxCommand.h"
#include "core/transport/ICommandRunner.h"

namespace {

using G = AccessGuard;

// The rows must stay in Slot order, because Info, FilePaths and Keep all index this table by slot.
// The command texts end in a space because the name is appended directly.
const std::array<TPlayerListInfo, PlayerLists::ListCount> ListTable = {{
    {TPlayerList::Whitelist, "Whitelisted", "whitelist.json", "name", nullptr, "whitelist add ", "whitelist remove ",
     "Add player", "Add to whitelist", "Enter the username to add to the whitelist.", G::ChangeWhitelist,
     G::ChangeWhitelist},
    {TPlayerList::Operators, "Server Operators", "ops.json", "name", nullptr, "op ", "deop ", "Add player",
     "Add server operator", "Enter the username to make an op.", G::ChangeOps, G::ChangeOps},
    {TPlayerList::BannedPlayers, "Banned Players", "banned-players.json", "name", "expires", "ban ", "pardon ",
     "Add player", "Ban a player", "Enter the username to ban them.", G::BanPlayer, G::UnbanPlayer},
    {TPlayerList::BannedIps, "Banned IPs", "banned-ips.json", "ip", "expires", "ban-ip ", "pardon-ip ", "Add IP",
     "Ban a IP", "Enter the IP to blacklist it.", G::BanIp, G::UnbanPlayer},
}};

QString text(const char* latin1)
{
    return QString::fromLatin1(latin1);
}

} // namespace

PlayerLists::PlayerLists(ICommandRunner& runner, RemoteFiles& files, ServerRegistry& registry,
                         ConsoleController& console, const TAccess& access, IPlayerListsUi& ui)
    : m_runner(runner), m_files(files), m_registry(registry), m_console(console), m_access(access), m_ui(ui)
{
}

const TPlayerListInfo& PlayerLists::Info(TPlayerList list)
{
    // This relies on Slot giving a value from 0 to ListCount - 1.
    return ListTable[std::size_t(Slot(list))];
}

QList<TPlayerList> PlayerLists::All()
{
    return {TPlayerList::Whitelist, TPlayerList::Operators, TPlayerList::BannedPlayers, TPlayerList::BannedIps};
}

QString PlayerLists::ShownText(TPlayerList list, const TPlayerEntry& entry)
{
    return entry.Field(text(Info(list).Field));
}

QString PlayerLists::SecondText(TPlayerList list, const TPlayerEntry& entry)
{
    // The whitelist and ops rows have no second field and give a null string. An entry without the
    // field gives NotFoundText.
    const char* second = Info(list).SecondField;
    if (!second)
        return QString();
    if (!entry.HasField(text(second)))
        return text(NotFoundText);
    const QString value = entry.Field(text(second));
    // Field returns a null string for a field that is not text. Making it empty but not null means
    // only a list without a second field ever yields null.
    return value.isNull() ? QStringLiteral("") : value;
}

const QList<TPlayerEntry>& PlayerLists::Entries(TPlayerList list) const
{
    return m_entries[std::size_t(Slot(list))];
}

void PlayerLists::Clear()
{
    // With no folder kept, a later save never matches m_folder, so it goes through Update instead
    // of writing against text that is no longer current.
    m_folder.clear();
    m_loaded.fill(TTextFile());
    m_entries.fill(QList<TPlayerEntry>());
}

QString PlayerLists::Refusal(AccessGuard guard) const
{
    return AccessGuards::Refusal(guard, m_access, m_registry.SelectedIndex, m_registry.ServerIDs());
}

bool PlayerLists::OpenServer(TServer& server) const
{
    // The selected server is copied out, and false is returned when the selection is not a valid
    // index.
    const int index = m_registry.SelectedIndex;
    if (index < 0 || index >= m_registry.Servers.size())
        return false;
    server = m_registry.Servers.at(index);
    return true;
}

QStringList PlayerLists::FilePaths(const QString& folder) const
{
    QStringList paths;
    for (const TPlayerListInfo& info : ListTable)
        paths.append("~/Servers/" + folder + "/" + text(info.FileName));
    return paths;
}

QString PlayerLists::FilePath(TPlayerList list) const
{
    TServer server;
    if (!OpenServer(server))
        return QString();
    return FilePaths(server.Folder).at(Slot(list));
}

void PlayerLists::Keep(const QString& folder, const QList<TTextFile>& files)
{
    m_folder = folder;
    for (int i = 0; i < ListCount; ++i) {
        // files.value(i) gives an empty TTextFile when fewer files came back, and its text parses
        // as an empty list.
        m_loaded[std::size_t(i)] = files.value(i);
        m_entries[std::size_t(i)] = PlayerListJson::Parse(m_loaded[std::size_t(i)].Text);
    }
}

Result<QList<TTextFile>> PlayerLists::Read(const QString& folder, const QString& send, int waitSlot,
                                           const QByteArray& stamp, const QString& captureId, TCommandResult* capture)
{
    using Files = Result<QList<TTextFile>>;
    const QStringList paths = FilePaths(folder);
    QString first;
    if (!send.isEmpty())
        first = send + "; ";
    // A waitSlot of -1 means no wait.
    if (waitSlot >= 0) {
        // The server rewrites its file a moment after it took the command: wait for the file to
        // differ from what was read before (or for the time to run out).
        first += "s=" + QuoteValue(QString::fromLatin1(stamp)) + "; p=" + QuotePath(paths.at(waitSlot)) +
                 "; for i in $(seq " + QString::number(ChangeWaitTenths) +
                 "); do c=$(md5sum 2>/dev/null < \"$p\") || c=" + text(RemoteFiles::MissingStamp) +
                 "; [ \"${c%% *}\" != \"$s\" ] && break; sleep 0.1; done; ";
    }
    QString read = SharedTextFile::ReadAllCommand(paths);
    if (!captureId.isEmpty())
        read += "; " + TmuxCommand::CapturePane(captureId);

    // Starting from Conflict makes the loop run at least once. The loop repeats only while
    // ParseReadAll reports a conflict, up to ReadTries times, and the last result is returned as
    // it is.
    Files files = Files::Conflict(QString());
    for (int attempt = 0; attempt < ReadTries && files.conflict(); ++attempt) {
        // Only the first try types into the console and waits; a try again only reads.
        const TCommandResult result = m_runner.Run(attempt == 0 ? first + read : read, false);
        // With the capture last, the exit status is the capture's: the files are there either way.
        const bool ran = result.Failure.isEmpty() && result.Signal.isEmpty();
        // Without a capture, a non-zero exit status fails the read. With one, only a failure to
        // run or a signal does.
        if (!ran || (captureId.isEmpty() && !result.ok()))
            return Files::Failure(result.ErrorText(), QStringLiteral("Could not read the player lists"));
        QByteArray rest;
        // rest is the output after the files, which is the pane capture. It is handed back as the
        // capture's own StdOut.
        files = SharedTextFile::ParseReadAll(result.StdOut, paths, &rest);
        if (capture) {
            *capture = result;
            capture->StdOut = rest;
        }
    }
    return files;
}

Result<> PlayerLists::Reload()
{
    TServer server;
    // With no server selected nothing is read, and the kept lists stay as they were.
    if (!OpenServer(server))
        return Result<>::Ignored();
    const Result<QList<TTextFile>> files = Read(server.Folder, QString(), -1, QByteArray(), QString(), nullptr);
    if (!files)
        return Result<>::From(files);
    Keep(server.Folder, files.value());
    return Result<>::Done();
}

Result<TOnlinePlayers> PlayerLists::ReloadWithCapture(const QString& send, int waitSlot, const QByteArray& stamp)
{
    TServer server;
    if (!OpenServer(server))
        return Result<TOnlinePlayers>::Ignored();
    // Only a running server has a pane to capture, and it is named by UXID.
    const QString captureId = server.Running() ? server.UXID : QString();
    TCommandResult capture;
    const Result<QList<TTextFile>> files = Read(server.Folder, send, waitSlot, stamp, captureId, &capture);
    if (!files)
        return Result<TOnlinePlayers>::From(files);
    Keep(server.Folder, files.value());
    // The files were reloaded, but a stopped server has no console to replay, so Running stays
    // false.
    if (captureId.isEmpty())
        return TOnlinePlayers();
    // The capture must reach the console first, so that the replay reads text that includes the
    // new output.
    m_console.ApplyCapture(capture);
    return JoinLeaveReplay::Replay(m_console.LastConsoleText());
}

Result<> PlayerLists::LoadPlayerLists()
{
    return Reload();
}

Result<TOnlinePlayers> PlayerLists::LoadWithOnlinePlayers()
{
    return ReloadWithCapture(QString(), -1, QByteArray());
}

Result<> PlayerLists::CheckTyped(TPlayerList list, const QString& typed)
{
    const TPlayerListInfo& info = Info(list);
    QString reason;
    // Entries of the banned-IPs list are checked as addresses; every other list is checked as
    // names. A refusal fails, and an unusual value goes ahead only if the user confirms.
    const TNameVerdict verdict = list == TPlayerList::BannedIps ? PlayerNameCheck::CheckAddress(typed, &reason)
                                                                : PlayerNameCheck::CheckName(typed, &reason);
    if (verdict == TNameVerdict::Refused)
        return Result<>::Failure(reason, text(info.AskTitle));
    if (verdict == TNameVerdict::Unusual && !m_ui.Confirm(text(info.AskTitle), reason))
        return Result<>::Cancelled();
    return Result<>::Done();
}

Result<> PlayerLists::AddPlayer(TPlayerList list, bool shiftHeld)
{
    const TPlayerListInfo& info = Info(list);
    const QString refusal = Refusal(info.AddGuard);
    if (!refusal.isEmpty())
        return Result<>::Refused(refusal);
    TServer server;
    if (!OpenServer(server))
        return Result<>::Ignored();
    QString typed;
    if (!m_ui.AskText(text(info.AskTitle), text(info.AskPrompt), typed))
        return Result<>::Cancelled();
    // Blanks around a pasted name are not part of it.
    typed = typed.trimmed();
    const Result<> checked = CheckTyped(list, typed);
    if (!checked)
        return checked;

    // The box was modal: take the server's state as it is now.
    if (!OpenServer(server))
        return Result<>::Ignored();
    // A stopped server, or Shift held, edits the file. A running server gets the console command
    // and writes the file itself.
    if (!server.Running() || shiftHeld) {
        TPlayerEntry entry;
        if (list == TPlayerList::BannedIps)
            entry = TPlayerEntry::Make({{QStringLiteral("ip"), typed}, {QStringLiteral("expires"), text(ForeverText)}});
        else if (list == TPlayerList::BannedPlayers)
            entry =
                TPlayerEntry::Make({{QStringLiteral("name"), typed}, {QStringLiteral("expires"), text(ForeverText)}});
        else
            entry = TPlayerEntry::Make({{QStringLiteral("name"), typed}});
        return SavePlayerList(list, server.Folder, [entry](QList<TPlayerEntry> current) {
            current.append(entry);
            return Result<QList<TPlayerEntry>>(current);
        });
    }
    // From keeps only the status, and the online players that SendCommand also returns are
    // dropped.
    return Result<>::From(SendCommand(list, server, text(info.AddCommand) + typed));
}

Result<> PlayerLists::CheckRemoveRight(TPlayerList list) const
{
    const QString refusal = Refusal(Info(list).RemoveGuard);
    return refusal.isEmpty() ? Result<>::Done() : Result<>::Refused(refusal);
}

Result<> PlayerLists::RemovePlayer(TPlayerList list, int row, bool shiftHeld)
{
    const Result<> allowed = CheckRemoveRight(list);
    if (!allowed)
        return allowed;
    TServer server;
    const QList<TPlayerEntry>& entries = Entries(list);
    if (!OpenServer(server) || row < 0 || row >= entries.size())
        return Result<>::Ignored();
    // The entry is copied because entries refers into m_entries, which SavePlayerList replaces
    // after a write.
    const TPlayerEntry target = entries.at(row);

    if (!server.Running() || shiftHeld) {
        const Result<> removed = SavePlayerList(list, server.Folder, [target, row](QList<TPlayerEntry> current) {
            // The same entry, where it was or, if the file changed meanwhile, where it is now.
            const int at = row < current.size() && current.at(row) == target ? row : current.indexOf(target);
            if (at < 0)
                return Result<QList<TPlayerEntry>>::Ignored();
            current.removeAt(at);
            return Result<QList<TPlayerEntry>>(current);
        });
        // Someone removed it already: show the list as it is now.
        if (removed.status() == TResultStatus::Ignored)
            return LoadPlayerLists();
        return removed;
    }

    const TPlayerListInfo& info = Info(list);
    const QString key = target.Field(text(info.Field));
    const TNameVerdict verdict =
        list == TPlayerList::BannedIps ? PlayerNameCheck::CheckAddress(key) : PlayerNameCheck::CheckName(key);
    // The console command types the key as it stands, so a key that the check refuses cannot be
    // sent. The message points to the Shift path, which edits the file directly.
    if (verdict == TNameVerdict::Refused)
        return Result<>::Failure(
            QStringLiteral("\"%1\" cannot be typed into the console as one name. Hold Shift while you press "
                           "Delete to remove the entry from %2 instead.")
                .arg(key, text(info.FileName)),
            QStringLiteral("Could not remove the entry"));
    return Result<>::From(SendCommand(list, server, text(info.RemoveCommand) + key));
}

Result<> PlayerLists::SavePlayerList(TPlayerList list, const QString& folder, const Change& change)
{
    const TPlayerListInfo& info = Info(list);
    const std::size_t slot = std::size_t(Slot(list));
    const QString path = FilePaths(folder).at(int(slot));
    const QString title = QStringLiteral("Could not save ") + text(info.FileName);

    TTextFile written;
    bool refused = false;
    // The file's new text: its entries with the change made, each keeping its own fields.
    const SharedTextFile::Change rewrite = [&](const TTextFile& file) -> Result<QString> {
        bool valid = true;
        const QList<TPlayerEntry> current = PlayerListJson::Parse(file.Text, &valid);
        if (!valid) {
            refused = true;
            return Result<QString>::Failure(
                QStringLiteral("%1 does not hold a JSON list, so it was left as it is; nothing was changed.")
                    .arg(text(info.FileName)),
                title);
        }
        const Result<QList<TPlayerEntry>> changed = change(current);
        if (!changed) {
            refused = true;
            return Result<QString>::From(changed);
        }
        written = file;
        written.Text = PlayerListJson::Format(changed.value());
        // The byte-order mark that Parse dropped is restored, so the file keeps its form.
        if (file.Text.startsWith(QChar(0xFEFF)))
            written.Text.prepend(QChar(0xFEFF));
        return written.Text;
    };

    SharedTextFile shared(m_files);
    Result<> saved = Result<>::Conflict(QString());
    // One command while the file is as it was loaded; else the change is merged into what it holds now.
    if (folder == m_folder) {
        const Result<QString> first = rewrite(m_loaded[slot]);
        if (first)
            saved = shared.Write(path, first.value(), m_loaded[slot]);
        // Any refusal came from the loaded copy, which may be outdated. It is cleared so that it
        // cannot mark a later write failure as refused; Update sets it again if its own run
        // refuses.
        refused = false;
    }
    if (saved.conflict())
        saved = shared.Update(path, rewrite);
    if (!saved) {
        // A write failure gets the path added. Refusals, Ignored and the other statuses are passed
        // on as they are.
        if (saved.status() == TResultStatus::Failed && !refused)
            return Result<>::Failure(QStringLiteral("%1 could not be written: %2").arg(path, saved.text()), title);
        return saved;
    }

    // The stamp is taken from the encoded text as written, so the next save can write against it
    // without reading the file again. If encoding fails, it is the stamp of empty bytes.
    const Result<QByteArray> bytes = SharedTextFile::Encode(written.Text, written.Encoding);
    written.Stamp = RemoteFiles::Stamp(bytes.valueOr(QByteArray()));
    written.Exists = true;
    // The cache is updated only when it belongs to this folder.
    if (folder == m_folder) {
        m_loaded[slot] = written;
        m_entries[slot] = PlayerListJson::Parse(written.Text);
    }
    return Result<>::Done();
}

Result<TOnlinePlayers> PlayerLists::SendCommand(TPlayerList list, const TServer& server, const QString& command)
{
    // One command: typed into the console, a wait for the server to rewrite the list's file, the
    // four files and the console as they are then.
    const int slot = Slot(list);
    // The stamp is known only when this server's folder is the one loaded. Without a stamp, or
    // without a console command, there is nothing to wait on (-1).
    const QByteArray stamp = server.Folder == m_folder ? m_loaded[std::size_t(slot)].Stamp : QByteArray();
    const QString send = m_console.SendToSessionCommand(server.SessionIndex, command);
    return ReloadWithCapture(send, send.isEmpty() || stamp.isEmpty() ? -1 : slot, stamp);
}

Result<TOnlinePlayers> PlayerLists::OnlineAction(AccessGuard guard, const QString& command, const QString& name)
{
    const QString refusal = Refusal(guard);
    if (!refusal.isEmpty())
        return Result<TOnlinePlayers>::Refused(refusal);
    TServer server;
    if (!OpenServer(server) || !server.Running())
        return Result<TOnlinePlayers>::Ignored();
    QString reason;
    // The name is typed into the console, so a refused name is never sent.
    if (PlayerNameCheck::CheckName(name, &reason) == TNameVerdict::Refused)
        return Result<TOnlinePlayers>::Failure(reason, QStringLiteral("Could not send the command"));
    // A kick changes no list: nothing to wait for.
    const TPlayerList list = TPlayerList::BannedPlayers;
    if (guard == AccessGuard::KickPlayer) {
        const QString send = m_console.SendToSessionCommand(server.SessionIndex, command + name);
        return ReloadWithCapture(send, -1, QByteArray());
    }
    // A ban rewrites banned-players.json, so the read waits on that file.
    return SendCommand(list, server, command + name);
}

Result<TOnlinePlayers> PlayerLists::BanOnlinePlayer(const QString& name)
{
    // The trailing space separates the command from the name appended by OnlineAction.
    return OnlineAction(AccessGuard::BanOnlinePlayer, QStringLiteral("ban "), name);
}

Result<TOnlinePlayers> PlayerLists::KickPlayer(const QString& name)
{
    return OnlineAction(AccessGuard::KickPlayer, QStringLiteral("kick "), name);
}
