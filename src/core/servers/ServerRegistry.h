#pragma once

#include "core/access/TAccess.h"
#include "core/platform/Result.h"
#include "core/servers/PropertyCache.h"
#include "core/servers/TServer.h"
#include "core/servers/TServerChange.h"
#include "core/transport/ICommandRunner.h"

#include <QStringList>
#include <QVector>

#include <functional>

class InfoConf;
class RemoteFiles;
class StatusPollBatch;

// The servers of the host that the signed-in user may view, their tmux sessions and the
// in-memory lists of servers being stopped or restarted. info.conf is shared by every user of
// the host: writes merge this program's change into what the file holds now.
class ServerRegistry
{
public:
    ServerRegistry(ICommandRunner& runner, RemoteFiles& files);

    QVector<TServer> Servers;
    QVector<TSession> Sessions;
    QStringList StoppingIDs;
    QStringList RestartingIDs;
    int SelectedIndex = -1;

    // Registry (info.conf).
    // Reads info.conf and the icons of the servers access lets the user view, then links them to
    // the sessions. status is told (line, last line) for each line of the file. A missing or
    // unreadable info.conf gives an empty registry. No server is open afterwards.
    void LoadServers(const TAccess& access, const std::function<void(int, int)>& status = {});
    // RefreshSessions, then LoadServers, all in one command (the icons of every folder right under
    // ~/Servers come with it; a folder deeper down costs one more); a session listing that cannot
    // be read leaves no sessions. The GUI closes the server pane before it and resumes its timers
    // after it.
    void ReloadServers(const TAccess& access, const std::function<void(int, int)>& status = {});
    int SearchServerID(const QString& id) const;
    int SearchServerFolder(const QString& folder) const;
    // A copy of the open server; an empty entry when none is open.
    TServer SelectedServer() const;
    static QString SoftwareDisplayName(const QString& software);
    // PNG bytes of the folder's server-icon.png, or empty for the built-in default picture.
    QByteArray LoadServerIcon(const QString& folder);
    // The icons of many folders in one command per FoldersPerCommand folders (see ServerIcon).
    QVector<QByteArray> LoadServerIcons(const QStringList& folders);
    // The IDs in registry order, for the access checks by index.
    QStringList ServerIDs() const;

    // Writing info.conf: each call reads the file as it is now, applies one change to it (matching
    // lines by ID), writes it back atomically under the file's host-side lock, only while the file
    // is still as read (else it starts over), and, on success, updates the registry in memory.
    // Lines of servers this user cannot view and lines other users wrote meanwhile are kept. A name,
    // ID, folder or software that the file cannot hold is refused with the reason; a file that kept
    // changing gives the status Conflict.
    Result<> SaveServers(const TServerChange& change);
    Result<> AddServer(const TServer& entry);
    Result<> RemoveServer(int index);
    Result<> UpdateServer(int index, const TServer& entry);

    // server.properties of the server at index, as the information page reads it.
    PropertyCache LoadPropertyCache(int index);
    // The same in two halves, for a read that shares one command with others (StatusPollBatch):
    // the command that prints the file, and the properties from its answer.
    static QString PropertiesCommand(const TServer& server);
    PropertyCache PropertyCacheFromAnswer(int index, const TCommandResult& answer);

    // Sessions and state.
    // Reads the session list anew; throws std::runtime_error when a creation time is not a number,
    // and then leaves the list as it was.
    void RefreshSessions();
    // RefreshSessions from the answer of SessionList::ListCommand (which may have been queued).
    void ApplySessions(const TCommandResult& listing);
    // The standard output of the last listing read, without its last line end; empty when it
    // could not be read. The host compares its own with it (StatusPollBatch).
    const QString& LastListing() const { return m_lastListing; }
    void LinkSessions();
    TServState GetState(int index) const;
    TServState GetState(const TServer& server) const;
    // Created of the server's session; invalid when it has none.
    QDateTime SessionCreated(int index) const;

    // The periodic refresh: re-reads the sessions and re-links the registry when the sessions
    // differ in any way from the last reading (names, order or creation times). The value says
    // whether they did; a failure holds the message when the listing could not be read (the list
    // is then left as it was, and the caller pauses its polling).
    Result<bool> StatusPoll();
    // The same for the answer of SessionList::ListCommand, when the poll queued it.
    Result<bool> ApplyStatusPoll(const TCommandResult& listing);
    // The same for the answer of a StatusPollBatch.
    Result<bool> ApplyStatusPoll(const StatusPollBatch& poll);

private:
    // The servers of info.conf's text that access lets the user view, with their icons: from
    // allIcons (the answer of ServerIcon::FetchAllCommand) when given, else fetched.
    void fillServers(const TAccess& access, const QString& text, const std::function<void(int, int)>& status,
                     const QString* allIcons);
    // Applies change to the lines of info.conf as they are now. Ignored: nothing left to do.
    static Result<> ApplyChange(InfoConf& conf, const TServerChange& change);
    static void applyEntry(TServer& server, const TServer& entry);

    ICommandRunner& m_runner;
    RemoteFiles& m_files;
    TAccess m_access; // the access of the last load, for entries added or changed later
    QString m_lastListing;
};
