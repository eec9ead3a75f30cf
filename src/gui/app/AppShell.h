#pragma once

#include "core/update/UpdateChecker.h"

#include <QObject>

#include <functional>
#include <memory>

class AccountStore;
class AddonController;
class AppTimers;
class ChatController;
class ConfigEditorController;
class FileBrowserController;
class LoginController;
class LoginFlow;
class MainWindow;
class PlayerListsController;
class ManagementController;
class ModsPage;
class RemoteFiles;
class ServerController;
class ServerLifecycleController;
class SoftwareController;
class SplashWindow;
class TCommandRunner;
class TransferWindow;
class UsersController;
class WaitWindow;
class WaitWindowController;
class WorldController;
class QWidget;

// Puts the program together: the command runner, the windows made at start-up (main window, wait
// window, splash), the timers and the login flow. Run is the whole life of the program: start-up,
// the event loop, and the shutdown when the main window closes.
class AppShell : public QObject
{
    Q_OBJECT

public:
    explicit AppShell(QObject* parent = nullptr);
    ~AppShell() override;

    // The start-up sequence, then the event loop; returns the exit code.
    int Run();

    MainWindow* Main() const { return m_main; }
    WaitWindow* Wait() const { return m_wait; }
    TransferWindow* Transfer() const { return m_transfer; }
    SplashWindow* Splash() const { return m_splash; }
    TCommandRunner* Runner() const { return m_runner; }
    // The host's files for the whole program, on the runner, with the transfer window's progress.
    RemoteFiles* Files() const { return m_files.get(); }
    // The host's accounts as last loaded (account logins, the users manager, the Users page).
    AccountStore* Accounts() const { return m_accounts.get(); }
    UsersController* Users() const { return m_users; }
    AppTimers* Timers() const { return m_timers; }
    // The login flow, and the windows it works through.
    LoginFlow* Logins() const { return m_logins; }
    LoginController* LoginUi() const { return m_loginUi; }
    WaitWindowController* WaitControl() const { return m_waitControl; }
    // The server list of the side bar, the server view and the registry behind them.
    ServerController* Servers() const { return m_servers; }
    // Start, stop, restart, terminate, the console and the online players of the open server.
    ServerLifecycleController* Lifecycle() const { return m_lifecycle; }
    // The "Config Editor" tab of the open server.
    ConfigEditorController* ConfigEditing() const { return m_configEditor; }
    // The user chat, its poll and indicator, and the online list of account logins.
    ChatController* Chat() const { return m_chat; }
    // The player lists, bans and heads of the "Players && Bans" tab.
    PlayerListsController* Players() const { return m_players; }
    // The "Server Software" tab and the software library.
    SoftwareController* Software() const { return m_software; }
    // "Create new server" and the "Server Management" tab.
    ManagementController* Management() const { return m_management; }
    // The "Mods && Plugins" tab and its "Files" tab, the server file browser.
    ModsPage* Mods() const { return m_modsPage; }
    FileBrowserController* FileBrowsing() const { return m_fileBrowser; }
    // The add-on tabs and the "World" tab of the open server.
    AddonController* Addons() const { return m_addons; }
    WorldController* World() const { return m_world; }

    // Another transfer window (the one made here is set at start): while it is visible the wait window stays away, and
    // activating the main window hands it the focus.
    void SetTransferWindow(QWidget* window, std::function<bool()> visible);

    // The shutdown sequence: timers and refresh thread stopped, settings written, logged off, the
    // session closed. Every step swallows its errors.
    void Shutdown();
    // Ends the program without writing the settings (the user quit the login window).
    void Terminate();

    bool Terminated() const { return m_terminated; }

    // Where the update check asks, at start-up and on the About page: the build configuration's
    // service unless a test points elsewhere.
    const UpdateCheckOptions& UpdateOptions() const { return m_updateOptions; }
    void SetUpdateOptions(const UpdateCheckOptions& options);

private:
    void FormActivate();
    // The login flow, its windows, and what it hands the rest of the program.
    void WireLogins();
    // The server list in the side bar, the server view, the reloads after login and the status poll.
    void WireServers();
    // The status buttons, the Console tab and the online players, with their timers and "KeepLogs".
    void WireLifecycle();
    // The "Config Editor" tab and "FriendlyConfig".
    void WireConfigEditor();
    // The host's accounts: the Users page and the users manager.
    void WireAccounts();
    // The chat page, MessageUpdater and ButtonCooldown, the new-message indicator, the online list.
    void WireChat();
    // The four player lists beside the online players, with the Ban and Kick buttons and the heads.
    void WirePlayers();
    // The software tab and library, "Create new server" and the "Server Management" tab.
    void WireProvisioning();
    // The "Mods && Plugins" tab strip and the file browser in its "Files" tab.
    void WireFiles();
    // The add-on tabs of "Mods && Plugins" (after WireFiles, whose page they share) and the "World" tab.
    void WireContent();

    TCommandRunner* m_runner = nullptr;
    MainWindow* m_main = nullptr;
    WaitWindow* m_wait = nullptr;
    TransferWindow* m_transfer = nullptr;
    SplashWindow* m_splash = nullptr;
    AppTimers* m_timers = nullptr;
    LoginController* m_loginUi = nullptr;
    LoginFlow* m_logins = nullptr;
    WaitWindowController* m_waitControl = nullptr;
    std::unique_ptr<RemoteFiles> m_files;
    std::unique_ptr<AccountStore> m_accounts;
    ServerController* m_servers = nullptr;
    ServerLifecycleController* m_lifecycle = nullptr;
    ConfigEditorController* m_configEditor = nullptr;
    UsersController* m_users = nullptr;
    ChatController* m_chat = nullptr;
    PlayerListsController* m_players = nullptr;
    SoftwareController* m_software = nullptr;
    ManagementController* m_management = nullptr;
    ModsPage* m_modsPage = nullptr;
    FileBrowserController* m_fileBrowser = nullptr;
    AddonController* m_addons = nullptr;
    WorldController* m_world = nullptr;
    QWidget* m_transferWindow = nullptr;
    std::function<bool()> m_transferVisible;
    bool m_inEventLoop = false;
    bool m_shutDown = false;
    bool m_terminated = false;
    UpdateCheckOptions m_updateOptions;
};
