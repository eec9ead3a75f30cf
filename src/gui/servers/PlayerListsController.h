#pragma once

#include "core/servers/IPlayerListsUi.h"
#include "core/servers/PlayerLists.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <memory>

class HeadCache;
class ICommandRunner;
class OnlinePlayersPanel;
class PlayerListPage;
class RemoteFiles;
class ServerController;
class ServerLifecycleController;

// Wires the "Players && Bans" tab: the four list sub-tabs beside "Online Players", their add and
// delete buttons, the Ban and Kick buttons of the online players, the player heads, and the one
// command that refreshes the lists and the online players when the tab opens.
class PlayerListsController : public QObject, public IPlayerListsUi
{
    Q_OBJECT

public:
    PlayerListsController(ICommandRunner& runner, RemoteFiles& files, ServerController& servers,
                          ServerLifecycleController& lifecycle, QObject* parent = nullptr);
    ~PlayerListsController() override;

    PlayerLists& Lists() { return *m_lists; }
    HeadCache& Heads() { return *m_heads; }
    PlayerListPage* Page(TPlayerList list) const;

    // The lists and, while the server runs, the online players, in one command.
    void RefreshTab();

    // IPlayerListsUi
    bool AskText(const QString& title, const QString& prompt, QString& value) override;
    bool Confirm(const QString& title, const QString& text) override;

private:
    void OnAdd(TPlayerList list, bool shiftHeld);
    void OnListReleased(TPlayerList list, int row, int button, Qt::KeyboardModifiers modifiers);
    void OnOnlineReleased(int row, int button);
    void OnServerOpened();
    void ShowLists();
    void ShowOnline(const Result<TOnlinePlayers>& players);

    ServerLifecycleController& m_lifecycle;
    std::unique_ptr<PlayerLists> m_lists;
    HeadCache* m_heads = nullptr;
    std::array<QPointer<PlayerListPage>, PlayerLists::ListCount> m_pages;
    QPointer<OnlinePlayersPanel> m_online;
};
