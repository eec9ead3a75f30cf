/*
 * Keeps an in-memory view of info.conf, limited to the servers the access lets the user view,
 * along with their icons and the host's tmux sessions. Loads fill Servers from the file text and
 * link each server to a session by ID. Writes go through SaveServers, which applies one
 * TServerChange to the file's current text inside SharedTextFile::Update and changes Servers only
 * after that succeeds. SessionIndex is a position in Sessions, so LinkSessions has to run after
 * either list changes before the index is read.
 */
#include "core/servers/ServerRegistry.h"

#include "core/remotefs/RemoteFiles.h"
#include "core/remotefs/SharedTextFile.h"
#include "core/servers/InfoConf.h"
#include "core/servers/ServerIcon.h"
#include "core/servers/SessionList.h"
#include "core/servers/StatusPollBatch.h"
#include "core/transport/CommandBatch.h"

#include <stdexcept>

ServerRegistry::ServerRegistry(ICommandRunner& runner, RemoteFiles& files) : m_runner(runner), m_files(files) {}

void ServerRegistry::LoadServers(const TAccess& access, const std::function<void(int, int)>& status)
{
    // No pre-fetched icon answer is passed, so fillServers fetches every icon itself.
    fillServers(access, m_files.LoadFileText(QString::fromLatin1(InfoConf::FilePath)), status, nullptr);
}

void ServerRegistry::fillServers(const TAccess& access, const QString& text,
                                 const std::function<void(int, int)>& status, const QString* allIcons)
{
    // Any index held from before the load, SelectedIndex included, no longer applies once the list
    // is rebuilt.
    Servers.clear();
    SelectedIndex = -1;
    // Kept so that servers added or changed later get Avalabile from the same rights.
    m_access = access;

    if (status) {
        // Text with two line ends gives lineCount 3 and the calls (0,2), (1,2), (2,2); progress is
        // reported before the parse, not per server.
        const int lineCount = int(text.count(QLatin1Char('\n'))) + 1;
        for (int i = 0; i < lineCount; ++i)
            status(i, lineCount - 1);
    }
    const InfoConf conf = InfoConf::Parse(text);
    QStringList folders;
    // Servers and folders are appended together, so folders[i] belongs to Servers[i]; lines the
    // user may not view are skipped.
    for (TServer server : conf.Servers()) {
        if (!access.ServerPermissions(server.UXID).ViewServer)
            continue;
        server.Avalabile = true;
        server.SessionIndex = -1;
        Servers.append(server);
        folders.append(server.Folder);
    }
    if (!allIcons) {
        const QVector<QByteArray> icons = LoadServerIcons(folders);
        for (int i = 0; i < Servers.size(); ++i)
            Servers[i].Image = icons[i];
    } else {
        // Only folders directly under ~/Servers are taken from the shared answer; deeper ones get
        // their own fetch below.
        const QVector<QByteArray> icons = ServerIcon::ParseFetchAnswer(*allIcons, folders);
        QStringList deeper;
        for (int i = 0; i < Servers.size(); ++i) {
            if (ServerIcon::IsTopFolder(folders[i]))
                Servers[i].Image = icons[i];
            else
                deeper.append(folders[i]);
        }
        if (!deeper.isEmpty()) {
            const QVector<QByteArray> more = LoadServerIcons(deeper);
            // at walks deeper in the order it was built: for folders a, x/y, b, p/q, deeper is
            // x/y, p/q, so Servers[1] gets more[0] and Servers[3] gets more[1].
            for (int i = 0, at = 0; i < Servers.size(); ++i) {
                if (!ServerIcon::IsTopFolder(folders[i]))
                    Servers[i].Image = more[at++];
            }
        }
    }
    // Runs last so each SessionIndex points into the Sessions that were current for this fill.
    LinkSessions();
}

void ServerRegistry::ReloadServers(const TAccess& access, const std::function<void(int, int)>& status)
{
    // The three reads do not depend on each other: one round trip.
    const QString confPath = QString::fromLatin1(InfoConf::FilePath);
    // Each Add returns the slot of its answer, used after Parse to pick out that command's result.
    CommandBatch batch;
    const int listing = batch.Add(QString::fromLatin1(SessionList::ListCommand));
    const int conf = batch.Add(RemoteFiles::FileTextCommand(confPath));
    const int icons = batch.Add(ServerIcon::FetchAllCommand());
    batch.Parse(m_runner.Run(batch.Command(), false));
    try {
        // Sessions are applied before fillServers, so the LinkSessions at its end sees the new
        // listing.
        ApplySessions(batch.Result(listing));
    } catch (const std::runtime_error&) {
        // The next status poll reports the listing; the reload still shows the servers.
        Sessions.clear();
    }
    const TCommandResult iconAnswer = batch.Result(icons);
    // A failed icon command still passes a non-null, empty answer, so fillServers stays on the
    // shared-answer path.
    const QString allIcons = iconAnswer.ok() ? iconAnswer.Output() : QString();
    fillServers(access, m_files.FileTextFromAnswer(confPath, batch.Result(conf)), status, &allIcons);
}

int ServerRegistry::SearchServerID(const QString& id) const
{
    for (int i = 0; i < Servers.size(); ++i) {
        // The first match wins; -1 when no listed server has the ID.
        if (Servers[i].UXID == id)
            return i;
    }
    return -1;
}

int ServerRegistry::SearchServerFolder(const QString& folder) const
{
    for (int i = 0; i < Servers.size(); ++i) {
        if (Servers[i].Folder == folder)
            return i;
    }
    return -1;
}

TServer ServerRegistry::SelectedServer() const
{
    if (SelectedIndex < 0 || SelectedIndex >= Servers.size())
        return TServer();
    return Servers[SelectedIndex];
}

QString ServerRegistry::SoftwareDisplayName(const QString& software)
{
    // "paper_server.JAR" becomes "paper server" and then "Paper server"; ".jar" is removed
    // wherever it occurs, and only an ASCII lowercase first letter is capitalised.
    QString name = software;
    name.replace(QLatin1Char('_'), QLatin1Char(' '));
    name.remove(QStringLiteral(".jar"), Qt::CaseInsensitive);
    if (!name.isEmpty() && name[0] >= QLatin1Char('a') && name[0] <= QLatin1Char('z'))
        name[0] = name[0].toUpper();
    return name;
}

QByteArray ServerRegistry::LoadServerIcon(const QString& folder)
{
    return LoadServerIcons({folder}).value(0);
}

QVector<QByteArray> ServerRegistry::LoadServerIcons(const QStringList& folders)
{
    QVector<QByteArray> icons;
    icons.reserve(folders.size());
    // Folders go in chunks of FoldersPerCommand; with 5 per command, 12 folders take three
    // commands of 5, 5 and 2.
    for (int start = 0; start < folders.size(); start += ServerIcon::FoldersPerCommand) {
        const QStringList part = folders.mid(start, ServerIcon::FoldersPerCommand);
        QString answer;
        // A failed command leaves no partial output; the empty answer is still parsed for this
        // chunk.
        if (!m_runner.RunCommand(ServerIcon::FetchCommand(part), answer, false, false))
            answer.clear();
        icons += ServerIcon::ParseFetchAnswer(answer, part);
    }
    return icons;
}

QStringList ServerRegistry::ServerIDs() const
{
    QStringList ids;
    for (const TServer& server : Servers)
        ids.append(server.UXID);
    return ids;
}

// Only the four fields an entry defines are copied and Version is derived; other fields such as
// Image and SessionIndex keep their values.
void ServerRegistry::applyEntry(TServer& server, const TServer& entry)
{
    server.Name = entry.Name;
    server.UXID = entry.UXID;
    server.Folder = entry.Folder;
    server.Software = entry.Software;
    server.Version = SoftwareDisplayName(entry.Software);
}

Result<> ServerRegistry::ApplyChange(InfoConf& conf, const TServerChange& change)
{
    const TServer& entry = change.Entry();
    const TServer& old = change.Old();
    QVector<TServer>& lines = conf.Servers();

    // Each kind works on the file's current lines, not on Servers, so lines other users wrote
    // meanwhile are taken into account.
    switch (change.ChangeKind()) {
    case TServerChange::Kind::Add: {
        const QString error = InfoConf::CheckEntry(entry);
        if (!error.isEmpty())
            return Result<>::Failure(error);
        // The ID and folder are refused when any line of the file has them, including lines this
        // user cannot view.
        if (conf.IndexOfID(entry.UXID) >= 0)
            return Result<>::Failure(
                QStringLiteral("The ID \"%1\" is already used by another server.").arg(entry.UXID));
        if (conf.IndexOfFolder(entry.Folder) >= 0)
            return Result<>::Failure(
                QStringLiteral("The folder \"%1\" is already used by another server.").arg(entry.Folder));
        TServer line;
        applyEntry(line, entry);
        lines.append(line);
        break;
    }
    case TServerChange::Kind::Remove: {
        // The line is found by the old ID and folder as they were when the change was made.
        const int index = conf.IndexOf(old.UXID, old.Folder);
        if (index < 0)
            return Result<>::Ignored(); // someone else removed it already
        lines.removeAt(index);
        break;
    }
    case TServerChange::Kind::Update: {
        const int index = conf.IndexOf(old.UXID, old.Folder);
        if (index < 0)
            return Result<>::Failure(
                QStringLiteral(
                    "The server \"%1\" is no longer in the server list. Reload the server list and try again.")
                    .arg(old.UXID));
        // Only what this program changed is checked and written; the rest stays as the file has it.
        TServer& line = lines[index];
        // A field equal to its old value is neither checked nor written, so a value another user
        // changed in the file is not overwritten.
        if (entry.Name != old.Name) {
            const QString error = InfoConf::CheckName(entry.Name);
            if (!error.isEmpty())
                return Result<>::Failure(error);
            line.Name = entry.Name;
        }
        if (entry.UXID != old.UXID) {
            const QString error = InfoConf::CheckID(entry.UXID);
            if (!error.isEmpty())
                return Result<>::Failure(error);
            if (conf.IndexOfID(entry.UXID, index) >= 0)
                return Result<>::Failure(
                    QStringLiteral("The ID \"%1\" is already used by another server.").arg(entry.UXID));
            line.UXID = entry.UXID;
        }
        if (entry.Folder != old.Folder) {
            const QString error = InfoConf::CheckFolder(entry.Folder);
            if (!error.isEmpty())
                return Result<>::Failure(error);
            if (conf.IndexOfFolder(entry.Folder, index) >= 0)
                return Result<>::Failure(
                    QStringLiteral("The folder \"%1\" is already used by another server.").arg(entry.Folder));
            line.Folder = entry.Folder;
        }
        if (entry.Software != old.Software) {
            const QString error = InfoConf::CheckSoftware(entry.Software);
            if (!error.isEmpty())
                return Result<>::Failure(error);
            line.Software = entry.Software;
        }
        break;
    }
    }
    return Result<>::Done();
}

Result<> ServerRegistry::SaveServers(const TServerChange& change)
{
    // Read, change and write back in one go on the host's side: the write goes through only while
    // the file still holds what was read, else the change is made again on what it holds now.
    bool read = false;
    bool refused = false;
    // Update may call the lambda again when the file changed between read and write; read and
    // refused then hold what the last call saw.
    SharedTextFile file(m_files);
    const Result<> saved =
        file.Update(QString::fromLatin1(InfoConf::FilePath), [&](const TTextFile& current) -> Result<QString> {
            read = true;
            InfoConf conf = InfoConf::Parse(current.Text);
            const Result<> applied = ApplyChange(conf, change);
            refused = !applied;
            if (!applied)
                return Result<QString>::From(applied);
            return conf.ToText();
        });
    // Ignored comes from a Remove whose line was already gone; it counts as done, so RemoveServer
    // still drops the server from memory.
    if (saved || saved.status() == TResultStatus::Ignored)
        return Result<>::Done();
    // A conflict or a refused change already carries its own message.
    if (saved.conflict() || refused)
        return saved;
    // A file that cannot be read is never replaced by what this program happens to hold.
    if (!read)
        return Result<>::Failure(QStringLiteral("The server list could not be read, so it was not changed."));
    return Result<>::Failure(QStringLiteral("The server list could not be written."));
}

Result<> ServerRegistry::AddServer(const TServer& entry)
{
    const Result<> result = SaveServers(TServerChange::Add(entry));
    if (!result)
        return result;
    TServer server;
    applyEntry(server, entry);
    server.Avalabile = m_access.ServerPermissions(server.UXID).ViewServer;
    // Appended at the end, so SelectedIndex still points at the same server.
    Servers.append(server);
    LinkSessions();
    return result;
}

Result<> ServerRegistry::RemoveServer(int index)
{
    if (index < 0 || index >= Servers.size())
        return Result<>::Failure(QStringLiteral("No such server."));
    const Result<> result = SaveServers(TServerChange::Remove(Servers[index]));
    if (!result)
        return result;
    // Shifting keeps SelectedIndex on the same server: with 3 open, removing 1 makes it 2;
    // removing the open server leaves none open.
    Servers.removeAt(index);
    if (SelectedIndex == index)
        SelectedIndex = -1;
    else if (SelectedIndex > index)
        --SelectedIndex;
    return result;
}

Result<> ServerRegistry::UpdateServer(int index, const TServer& entry)
{
    if (index < 0 || index >= Servers.size())
        return Result<>::Failure(QStringLiteral("No such server."));
    const Result<> result = SaveServers(TServerChange::Update(Servers[index], entry));
    if (!result)
        return result;
    TServer& server = Servers[index];
    applyEntry(server, entry);
    server.Avalabile = m_access.ServerPermissions(server.UXID).ViewServer;
    // The ID may have changed, so the session link is worked out again.
    LinkSessions();
    return result;
}

PropertyCache ServerRegistry::LoadPropertyCache(int index)
{
    // An index outside the list gives an empty cache without reading anything.
    if (index < 0 || index >= Servers.size())
        return PropertyCache();
    return PropertyCache::LoadPropertyCache(m_files.LoadFileText(Servers[index].GetPath() + "/server.properties"));
}

QString ServerRegistry::PropertiesCommand(const TServer& server)
{
    return RemoteFiles::FileTextCommand(server.GetPath() + "/server.properties");
}

PropertyCache ServerRegistry::PropertyCacheFromAnswer(int index, const TCommandResult& answer)
{
    if (index < 0 || index >= Servers.size())
        return PropertyCache();
    return PropertyCache::LoadPropertyCache(
        m_files.FileTextFromAnswer(Servers[index].GetPath() + "/server.properties", answer));
}

void ServerRegistry::RefreshSessions()
{
    ApplySessions(m_runner.Run(QString::fromLatin1(SessionList::ListCommand), true));
}

void ServerRegistry::ApplySessions(const TCommandResult& listing)
{
    // A failed listing means no sessions, and the stored listing is cleared so it reads as
    // unreadable.
    if (!listing.ok()) {
        // No tmux server on the host (or no answer at all): no sessions.
        Sessions.clear();
        m_lastListing.clear();
        return;
    }
    QString output = listing.Output();
    // Parse runs before anything is assigned, so if it throws, Sessions and m_lastListing keep
    // their old values.
    Sessions = SessionList::Parse(output);
    // Only the stored copy loses its line ends, while Parse saw the full output; "a\nb\n\n" is
    // stored as "a\nb".
    while (output.endsWith(QLatin1Char('\n')))
        output.chop(1);
    m_lastListing = output;
}

void ServerRegistry::LinkSessions()
{
    for (TServer& server : Servers) {
        server.SessionIndex = -1;
        // The first session whose ID equals the UXID wins; with none, SessionIndex stays -1.
        for (int i = 0; i < Sessions.size(); ++i) {
            if (Sessions[i].ID == server.UXID) {
                server.SessionIndex = i;
                break;
            }
        }
    }
}

TServState ServerRegistry::GetState(int index) const
{
    // An index outside the list reads as Stopped.
    if (index < 0 || index >= Servers.size())
        return TServState::Stopped;
    return GetState(Servers[index]);
}

TServState ServerRegistry::GetState(const TServer& server) const
{
    // Restarting is checked before Running, so a restart shows even while no session runs;
    // Stopping applies only while the session still runs.
    if (RestartingIDs.contains(server.UXID))
        return TServState::Restarting;
    if (!server.Running())
        return TServState::Stopped;
    if (StoppingIDs.contains(server.UXID))
        return TServState::Stopping;
    return TServState::Started;
}

QDateTime ServerRegistry::SessionCreated(int index) const
{
    if (index < 0 || index >= Servers.size())
        return QDateTime();
    const int session = Servers[index].SessionIndex;
    // SessionIndex is bounds-checked too, since Sessions may have changed without a relink.
    if (session < 0 || session >= Sessions.size())
        return QDateTime();
    return Sessions[session].Created;
}

Result<bool> ServerRegistry::StatusPoll()
{
    return ApplyStatusPoll(m_runner.Run(QString::fromLatin1(SessionList::ListCommand), true));
}

Result<bool> ServerRegistry::ApplyStatusPoll(const StatusPollBatch& poll)
{
    return ApplyStatusPoll(poll.Listing());
}

Result<bool> ServerRegistry::ApplyStatusPoll(const TCommandResult& listing)
{
    // A copy of the old list, used afterwards to tell whether anything changed.
    const QVector<TSession> before = Sessions;
    try {
        // If the parse throws, ApplySessions has left Sessions as it was, and the exception text
        // becomes the failure.
        ApplySessions(listing);
    } catch (const std::runtime_error& error) {
        return Result<bool>::Failure(QString::fromStdString(error.what()));
    }
    // Unchanged sessions return false without relinking, because each SessionIndex still points at
    // the same entry.
    if (Sessions == before)
        return false;
    LinkSessions();
    return true;
}
