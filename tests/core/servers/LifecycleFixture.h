#pragma once

#include "core/access/TAccess.h"
#include "core/remotefs/RemoteFiles.h"
#include "core/servers/ConsoleController.h"
#include "core/servers/ILifecycleUi.h"
#include "core/servers/ServerLifecycle.h"
#include "core/servers/ServerRegistry.h"
#include "core/transport/ICommandRunner.h"
#include "CountingRunner.h"
#include "RecordingRunner.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QStringList>

#include <functional>

// The window side of the lifecycle for tests: answers the terminate question as told, runs the
// status poll given to it (answered at once, or held back when holdPolls is set) and notes the
// state of every server each time the view is refreshed.
class FakeLifecycleUi : public ILifecycleUi
{
public:
    explicit FakeLifecycleUi(ServerRegistry& registry) : m_registry(registry) {}

    bool answer = true;
    QList<QPair<QString, QString>> questions;
    int polls = 0;
    // The poll; by default the registry's status poll (sessions re-read and re-linked). A poll that
    // throws reports a listing that could not be read.
    std::function<void()> poll;
    // Polls whose answer has not come (yet): the runner drops them when the session goes.
    bool holdPolls = false;
    QList<std::function<void(bool)>> held;
    // "ID:state" of the open server at every refresh of the view, e.g. "lobby:Stopping".
    QStringList views;

    bool Confirm(const QString& title, const QString& text) override
    {
        questions.append({title, text});
        return answer;
    }

    void SubmitStatusPoll(std::function<void(bool polled)> done) override
    {
        ++polls;
        if (holdPolls) {
            held.append(done);
            return;
        }
        bool polled = true;
        try {
            if (poll)
                poll();
            else
                polled = m_registry.StatusPoll().ok();
        } catch (const std::exception&) {
            polled = false;
        }
        if (done)
            done(polled);
    }

    void RefreshServerView() override
    {
        const int index = m_registry.SelectedIndex;
        if (index >= 0 && index < m_registry.Servers.size())
            views.append(m_registry.Servers[index].UXID + ":" + StateName(m_registry.GetState(index)));
    }

    static QString StateName(TServState state)
    {
        switch (state) {
        case TServState::Stopped:
            return "Stopped";
        case TServState::Started:
            return "Started";
        case TServState::Stopping:
            return "Stopping";
        case TServState::Restarting:
            return "Restarting";
        }
        return QString();
    }

private:
    ServerRegistry& m_registry;
};

namespace lifecycle_fixture {

inline TServer server(const QString& name, const QString& id, const QString& folder)
{
    TServer s;
    s.Name = name;
    s.UXID = id;
    s.Folder = folder;
    return s;
}

// An account access whose every server has exactly these actions.
inline TAccess accessWith(TServAccessSet actions)
{
    TAccess access;
    access.Enabled = true;
    access.FDefaultAccess.ViewServer = true;
    access.FDefaultAccess.SettingsAccess = actions;
    return access;
}

inline TServAccessSet allActions()
{
    return TAccess::AllAccess().SettingsAccess;
}

class BusyRunner : public RecordingRunner
{
public:
    bool busy = false;
    bool CommandBusy() const override { return busy; }
};

// Everything a lifecycle action touches, with lobby (open in the view) and lobby2 registered.
struct Rig
{
    BusyRunner runner;
    RemoteFiles files{runner};
    ServerRegistry registry{runner, files};
    TAccess access;
    FakeLifecycleUi ui{registry};
    ConsoleController console{runner, registry, access};
    ServerLifecycle lifecycle{runner, files, registry, console, access, ui};

    explicit Rig(TServAccessSet actions = allActions(), bool running = true)
    {
        access = accessWith(actions);
        console.SetLifecycle(&lifecycle);
        lifecycle.SetPollInterval(5);
        registry.Servers = {server("Lobby", "lobby", "lobby"), server("Lobby 2", "lobby2", "lobby2")};
        registry.SelectedIndex = 0;
        setRunning(running);
        ui.poll = [] {};
    }

    void setRunning(bool running)
    {
        registry.Sessions.clear();
        registry.Servers[0].SessionIndex = -1;
        if (running) {
            registry.Sessions.append({"lobby", QDateTime::currentDateTime()});
            registry.Servers[0].SessionIndex = 0;
        }
    }

    Result<> act(const QString& action)
    {
        if (action == "start")
            return lifecycle.Start();
        if (action == "stop")
            return lifecycle.Stop();
        if (action == "restart")
            return lifecycle.Restart();
        if (action == "terminate")
            return lifecycle.Terminate();
        if (action.startsWith("run:"))
            return console.RunCommand(action.mid(4));
        qFatal("unknown action");
        return Result<>::Ignored();
    }
};

} // namespace lifecycle_fixture
