#pragma once

#include "transport/ICommandRunner.h"
#include "TServer.h"

#include <QStringList>
#include <QVector>

#include <functional>

class RemoteFiles;
class TAccess;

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
    bool LoadServers(const TAccess& access, const std::function<void(int, int)>& status = {});
    int SearchServerID(const QString& id) const;
    int SearchServerFolder(const QString& folder) const;
    TServer SelectedServer() const;
    static QString SoftwareDisplayName(const QString& software);

    // Sessions and state.
    // Reads the session list anew; throws std::runtime_error when a creation time is not a number.
    void RefreshSessions();
    void LinkSessions();
    TServState GetState(int index) const;

private:
    ICommandRunner& m_runner;
    RemoteFiles& m_files;
};
