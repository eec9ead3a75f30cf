#pragma once

#include "core/access/TServerAccess.h"
#include "core/platform/Result.h"
#include "core/servers/ILifecycleUi.h"

#include <QObject>
#include <QPointer>

#include <functional>

class ConsoleController;
class ConsolePage;
class ICommandRunner;
class OnlinePlayersPanel;
class QTabWidget;
class QTimer;
class RemoteFiles;
class ServerController;
class ServerLifecycle;

// Wires the start, stop, restart and terminate buttons of the "Server Information" page, the
// "Console" tab and the "Online Players" view to the lifecycle and the console, shows what their
// actions come to, and runs the console and online-players timers for the tab that is open.
class ServerLifecycleController : public QObject, public ILifecycleUi
{
    Q_OBJECT

public:
    static constexpr const char* OnlinePlayersCaption = "Online Players";

    ServerLifecycleController(ICommandRunner& runner, RemoteFiles& files, ServerController& servers,
                              QObject* parent = nullptr);
    ~ServerLifecycleController() override;

    ConsoleController& Console() { return *m_console; }
    ServerLifecycle& Lifecycle() { return *m_lifecycle; }
    ConsolePage* Page() const;
    OnlinePlayersPanel* OnlinePanel() const;
    QTabWidget* PlayersTabs() const;

    // The main window's ConsoleUpdate (1 s) and OnlineUpdate (3 s) timers. Their ticks pass the
    // runner's gate and refresh in the background.
    void SetTimers(QTimer* consoleUpdate, QTimer* onlineUpdate);
    // "KeepLogs" as read from the local settings.
    void SetKeepLogs(bool keep);
    // What opening the "Players && Bans" tab, or its "Online Players" sub-tab, refreshes; the
    // online players alone unless the player lists set their own refresh.
    void SetPlayersRefresh(std::function<void()> refresh) { m_playersRefresh = std::move(refresh); }

    // ILifecycleUi
    bool Confirm(const QString& title, const QString& text) override;
    void SubmitStatusPoll(std::function<void(bool polled)> done) override;
    void RefreshServerView() override;

signals:
    // The user ticked or unticked "Keep logs after shutdown"; the local settings keep it.
    void keepLogsChanged(bool keep);

private:
    void OnRun(const QString& text);
    void OnKeepLogs(bool keep);
    // The tab-change rules: what opening a tab refreshes, and which timer runs.
    void OnTabChanged();
    void OnPlayersSubTab();
    void OnViewShown(bool shown);
    void OnSessionsChanged();
    void OnConsoleTick();
    void OnOnlineTick();
    void UpdateOnlinePlayers();
    void RefreshPlayersTab();
    bool ServerOpen() const;
    bool TabActive(TServPageAccess tab) const;
    bool OnlineSubTabActive() const;

    ICommandRunner& m_runner;
    ServerController& m_servers;
    ConsoleController* m_console = nullptr;
    ServerLifecycle* m_lifecycle = nullptr;
    QPointer<ConsolePage> m_page;
    QPointer<QTabWidget> m_playersTabs;
    QPointer<OnlinePlayersPanel> m_online;
    QTimer* m_consoleTimer = nullptr;
    QTimer* m_onlineTimer = nullptr;
    bool m_viewShown = false;
    std::function<void()> m_playersRefresh;
};
