#pragma once

#include "core/platform/Result.h"
#include "gui/content/ContentDialogs.h"

#include <QObject>
#include <QPointer>

#include <functional>

class Authenticator;
class ICommandRunner;
class RemoteFiles;
class ServerController;
class TAccess;
class WorldManager;
class WorldPage;

// Wires the "World" tab of the server view to the world manager: the world is measured whenever
// the tab is opened and after every deletion or upload; the buttons run the manager's actions.
class WorldController : public QObject
{
    Q_OBJECT

public:
    WorldController(ICommandRunner& runner, RemoteFiles& files, ServerController& servers, const TAccess& access,
                    Authenticator& admin, QObject* parent = nullptr);
    ~WorldController() override;

    WorldManager& World() { return *m_world; }
    WorldPage* Page() const;

private:
    void OnServerTabChanged();
    void OnServerOpened();
    void OnViewShown(bool shown);
    void OnSessionsChanged();
    void OpenPage();
    void ShowInfo();
    // Runs an action of the manager and shows the world as it is afterwards.
    void RunAction(const std::function<Result<>()>& action);
    bool ServerOpen() const;
    bool PageActive() const;

    ServerController& m_servers;
    ContentDialogs m_dialogs;
    WorldManager* m_world = nullptr;
    QPointer<WorldPage> m_page;
    bool m_viewShown = false;
};
