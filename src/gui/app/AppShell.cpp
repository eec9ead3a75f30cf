/*
 * Creates and connects the program's parts in a fixed order: the command runner, the windows, the
 * timers and the login flow, then the remote files and each area's controller. Each Wire step uses
 * what the earlier ones made. Run drives the start-up sequence and the Qt event loop, and Shutdown
 * and Terminate end it. m_inEventLoop decides whether they must quit the loop themselves. The
 * destructor stops the timers' threads first, then deletes the controllers before the stores and
 * windows they were built on.
 */
#include "gui/app/AppShell.h"

#include "core/access/AccountStore.h"
#include "core/access/LoginState.h"
#include "core/app/LoginFlow.h"
#include "core/remotefs/RemoteFiles.h"
#include "core/transport/CommandRunner.h"
#include "gui/access/LoginController.h"
#include "gui/access/SecurityLoginWindow.h"
#include "gui/access/UsersController.h"
#include "gui/app/AppTimers.h"
#include "gui/app/MainWindow.h"
#include "gui/app/SideBar.h"
#include "gui/app/StartupSequence.h"
#include "gui/chat/ChatController.h"
#include "gui/content/AddonController.h"
#include "gui/content/ModsPage.h"
#include "gui/content/WorldController.h"
#include "gui/files/FileBrowserController.h"
#include "gui/files/FileBrowserPanel.h"
#include "gui/files/TransferWindow.h"
#include "gui/servers/ConfigEditorController.h"
#include "gui/servers/ManagementController.h"
#include "gui/servers/PlayerListsController.h"
#include "gui/servers/ServerController.h"
#include "gui/servers/ServerLifecycleController.h"
#include "gui/servers/ServerListPanel.h"
#include "gui/servers/ServersPage.h"
#include "gui/servers/ServerView.h"
#include "gui/servers/SoftwareController.h"
#include "gui/toolkit/ActionGuard.h"
#include "gui/toolkit/SplashStatus.h"
#include "gui/toolkit/SplashWindow.h"
#include "gui/toolkit/WaitWindow.h"
#include "gui/toolkit/WaitWindowController.h"
#include "gui/update/AboutPage.h"

#include <QApplication>
#include <QVBoxLayout>

AppShell::AppShell(QObject* parent) : QObject(parent)
{
    // The runner is a child of the shell, so Qt deletes it only after the destructor body has
    // deleted everything that uses it.
    m_runner = new TCommandRunner(this);
    // The windows of start-up, in their order.
    m_main = new MainWindow;
    m_wait = new WaitWindow;
    m_transfer = new TransferWindow(m_main);
    m_splash = new SplashWindow;
    // The splash becomes the target of splash status text. The destructor clears this before
    // deleting it.
    SplashStatusSinks::SetSplash(m_splash);

    m_timers = new AppTimers(m_main, m_runner, this);
    // Must run before the connections below that use m_logins, and before the Wire steps that read
    // its state and Admin.
    WireLogins();
    m_waitControl = new WaitWindowController(m_runner, m_wait, m_main, this);
    // Asks through the shell's current visibility function, so a later SetTransferWindow changes
    // its answer too. An empty function counts as not visible.
    m_waitControl->SetTransferVisible([this] { return m_transferVisible && m_transferVisible(); });
    SetTransferWindow(m_transfer, [this] { return m_transfer->TransferVisible(); });
    // Needs the runner and the transfer window, and must exist before the Wire steps dereference
    // m_files.
    m_files = std::make_unique<RemoteFiles>(*m_runner, m_transfer);

    connect(m_logins, &LoginFlow::forcedLogOffDone, m_waitControl, &WaitWindowController::KeepMainWindowDisabled);
    connect(m_main, &MainWindow::pageShown, m_timers, &AppTimers::PageChanged);
    // The About page's update check may end the program; signed in, that is the usual shutdown.
    connect(m_main->About(), &AboutPage::endProgramRequested, m_main, &QWidget::close);
    // The order matters. Most controllers take *m_servers, players need m_lifecycle, management
    // needs m_software, and content needs the page and browser that WireFiles made.
    WireServers();
    WireLifecycle();
    WireConfigEditor();
    WireAccounts();
    WireChat();
    WirePlayers();
    WireProvisioning();
    WireFiles();
    WireContent();
    m_main->SetCloseHandler([this] { Shutdown(); });
    m_main->SetActivateHandler([this] { FormActivate(); });
    // Closing is put off while the runner reports a command busy.
    m_main->SetCloseDeferral([this] { return m_runner->CommandBusy(); });
}

AppShell::~AppShell()
{
    // The refresh thread first: it must not hand work to windows that are going away.
    m_timers->EndThreads(RefreshThread::SleepStepMs * RefreshThread::SleepSteps * 2);
    SplashStatusSinks::SetSplash(nullptr);
    // Controllers go first: m_users before the account store, and all of them before the files
    // they were built on.
    delete m_chat;
    delete m_world;
    delete m_addons;
    delete m_fileBrowser;
    delete m_configEditor;
    delete m_players;
    delete m_management;
    delete m_software;
    delete m_lifecycle;
    delete m_servers;
    delete m_users;
    m_accounts.reset();
    m_files.reset();
    delete m_splash;
    delete m_wait;
    // The main window goes last, because controllers were handed its pages, side bar and
    // preferences.
    delete m_main;
}

void AppShell::SetUpdateOptions(const UpdateCheckOptions& options)
{
    // Kept for UpdateOptions, and also passed to the About page's own check.
    m_updateOptions = options;
    m_main->About()->SetCheckOptions(options);
}

void AppShell::WireLogins()
{
    // The controller and the flow point at each other. The controller is made first, the flow gets
    // it, and then SetFlow closes the loop.
    m_loginUi = new LoginController(m_main, this);
    m_logins = new LoginFlow(*m_runner, LoginState::Instance(), *m_loginUi, this);
    m_loginUi->SetFlow(m_logins);
    LoginController::Hooks hooks;
    hooks.StopTimers = [this] { m_timers->StopTimers(); };
    hooks.ResumeTimers = [this] { m_timers->ResumeTimers(); };
    hooks.StartErrorChecker = [this] { m_timers->ErrorChecker()->start(); };
    hooks.StopErrorChecker = [this] { m_timers->ErrorChecker()->stop(); };
    hooks.ShowWelcome = [this](const QString& text) { m_main->Sidebar()->SetWelcome(text); };
    m_loginUi->SetHooks(std::move(hooks));
    // The main window keeps a pointer into the flow's state, which lives as long as m_logins.
    m_main->SetAccess(&m_logins->State().Access());
    // Administrator tasks ask for the security login, with its own session to the host.
    m_logins->Admin().SetPrompt([this] { return SecurityLoginWindow::Ask(m_logins->State().Settings(), m_main); });

    // A forced log-off seen by the runner is handed to the login flow.
    m_runner->SetForcedLogOffHandler([this] { m_logins->ForcedLogOff(); });
    connect(m_logins, &LoginFlow::terminateRequested, this, &AppShell::Terminate);
    connect(m_timers->ErrorChecker(), &QTimer::timeout, this,
            ActionGuard::Guarded([this] { m_logins->ErrorCheckerTimer(); }));
    connect(m_main, &MainWindow::logOffRequested, this, ActionGuard::Guarded([this] { m_logins->LogOffCommand(); }));
}

void AppShell::WireServers()
{
    // The server controller shares the login state's access by reference, so a later login is seen
    // without rewiring.
    m_servers = new ServerController(*m_runner, *m_files, m_logins->State().Access(), this);
    m_main->Sidebar()->ServerListLayout()->addWidget(m_servers->ListPanel());
    m_main->Servers()->SetServerView(m_servers->View());
    m_servers->SetTimerHooks([this] { m_timers->StopTimers(); }, [this] { m_timers->ResumeTimers(); });
    m_servers->SetLoadStatus([](const QString& text) { SplashStatus(text); });
    // Each poll tick submits a status poll; its error is handed back to the timers.
    m_timers->SetStatusPoll(
        [this] { m_servers->SubmitStatusPoll([this](const QString& error) { m_timers->StatusPollFailed(error); }); });
    connect(m_servers, &ServerController::serverViewShown, m_main->Servers(), &ServersPage::ShowServerView);
    connect(m_servers, &ServerController::serverPaneClosed, m_timers, &AppTimers::StopServerTimers);
    connect(m_logins, &LoginFlow::reloadServersRequested, m_servers,
            ActionGuard::Guarded([this] { m_servers->ReloadServers(); }));
}

void AppShell::WireLifecycle()
{
    m_lifecycle = new ServerLifecycleController(*m_runner, *m_files, *m_servers, this);
    m_lifecycle->SetTimers(m_timers->ConsoleUpdate(), m_timers->OnlineUpdate());
    // KeepLogs is kept in step both ways: loaded settings are pushed into the lifecycle
    // controller, and its changes are written back to the preferences.
    connect(m_main, &MainWindow::settingsLoaded, m_lifecycle,
            [this] { m_lifecycle->SetKeepLogs(m_main->Preferences().KeepLogs); });
    connect(m_lifecycle, &ServerLifecycleController::keepLogsChanged, m_main,
            [this](bool keep) { m_main->Preferences().KeepLogs = keep; });
}

void AppShell::WireConfigEditor()
{
    m_configEditor = new ConfigEditorController(*m_runner, *m_files, *m_servers, m_servers->Access(), this);
    connect(m_main, &MainWindow::settingsLoaded, m_configEditor,
            [this] { m_configEditor->SetFriendlyView(m_main->Preferences().FriendlyConfig); });
    connect(m_configEditor, &ConfigEditorController::friendlyViewChanged, m_main,
            [this](bool friendly) { m_main->Preferences().FriendlyConfig = friendly; });
}

void AppShell::WireAccounts()
{
    // The one account store, shared by the login flow for account logins and by the users
    // controller.
    m_accounts = std::make_unique<AccountStore>(*m_files);
    m_logins->SetAccounts(m_accounts.get());
    LoginState& state = m_logins->State();
    m_users = new UsersController(
        m_main->Users(), *m_accounts, state.Access(), state.Settings(),
        [this] { return m_servers->Registry().Servers; }, this);
    m_users->SetTimerHooks([this] { m_timers->StopTimers(); }, [this] { m_timers->ResumeTimers(); });
}

void AppShell::WireChat()
{
    m_chat = new ChatController(*m_runner, *m_files, m_logins->State(), m_main->Preferences(), m_main->Chat(),
                                m_main->Sidebar()->NewMessageMarker(), m_main, this);
    m_chat->SetTimers(m_timers->MessageUpdater(), m_timers->ButtonCooldown());
    // The chat controller is told only whether the chat page is the one now shown.
    connect(m_main, &MainWindow::pageShown, m_chat,
            [this](int index) { m_chat->PageChanged(index == MainWindow::PageChat); });
    // An error leaves the online list as it is; the login or log-off goes on.
    connect(m_logins, &LoginFlow::addOnlineRequested, m_chat, ActionGuard::Guarded([this] { m_chat->AddOnline(); }));
    connect(m_logins, &LoginFlow::removeOnlineRequested, m_chat,
            ActionGuard::Guarded([this] { m_chat->RemoveOnline(); }));
}

void AppShell::WirePlayers()
{
    m_players = new PlayerListsController(*m_runner, *m_files, *m_servers, *m_lifecycle, this);
}

void AppShell::WireProvisioning()
{
    // Software must come first, because management is given *m_software.
    m_software = new SoftwareController(*m_runner, *m_files, *m_servers, m_logins->Admin(), this);
    m_management = new ManagementController(*m_runner, *m_files, *m_servers, *m_software, m_logins->Admin(), this);
    m_management->SetDialogParent(m_main);
    connect(m_main, &MainWindow::createServerRequested, m_management, &ManagementController::CreateNewServer);
    connect(m_logins, &LoginFlow::reloadSoftwareRequested, m_software,
            ActionGuard::Guarded([this] { m_software->ReloadSoftware(); }));
}

void AppShell::WireFiles()
{
    m_modsPage = new ModsPage;
    // The mods page fills the server view's Mods slot, and the file browser's panel fills its
    // Files tab.
    m_servers->View()->SetPage(TServPageAccess::Mods, m_modsPage);
    m_fileBrowser = new FileBrowserController(*m_files, m_servers->Registry(), this);
    m_modsPage->SetTabPage(ModsPage::FilesTab, m_fileBrowser->Panel());
    m_fileBrowser->SetEditorParent(m_main);
    m_fileBrowser->SetAuthenticate([this] { return m_logins->Authenticate(); });
    connect(m_modsPage, &ModsPage::filesTabChosen, m_fileBrowser, &FileBrowserController::OpenFileBrowser);
    connect(m_servers, &ServerController::serverOpened, m_fileBrowser, &FileBrowserController::Reset);
    // Closing the program does not drop an editor's unsaved changes without asking.
    m_main->SetCloseGuard([this] { return m_fileBrowser->CloseEditors(); });
}

void AppShell::WireContent()
{
    // The "Mods && Plugins" page is the file browser's too (WireFiles made it).
    m_addons = new AddonController(*m_runner, *m_servers, *m_modsPage, m_servers->Access(), this);
    connect(m_addons, &AddonController::browseRequested, m_fileBrowser, &FileBrowserController::BrowseFolder);
    m_world = new WorldController(*m_runner, *m_files, *m_servers, m_servers->Access(), m_logins->Admin(), this);
}

void AppShell::SetTransferWindow(QWidget* window, std::function<bool()> visible)
{
    m_transferWindow = window;
    m_transferVisible = std::move(visible);
}

int AppShell::Run()
{
    StartupSequence startup(*this);
    // A failed start-up, or a Terminate during it, ends with code 0 without entering the event
    // loop.
    if (!startup.Run() || m_terminated) {
        Terminate();
        return 0;
    }
    // Tells Shutdown and Terminate whether they must quit the loop themselves.
    m_inEventLoop = true;
    const int code = QApplication::exec();
    m_inEventLoop = false;
    return code;
}

void AppShell::FormActivate()
{
    // The wait window gets the focus first. The transfer window gets it only when set, given a
    // visibility function, and visible.
    if (m_wait->isVisible())
        m_wait->activateWindow();
    else if (m_transferWindow && m_transferVisible && m_transferVisible())
        m_transferWindow->activateWindow();
}

void AppShell::Shutdown()
{
    // Runs at most once. Terminate also sets m_shutDown, so a later close does nothing.
    if (m_shutDown)
        return;
    m_shutDown = true;
    try {
        m_timers->StopTimers();
        // Waits up to 6000 for the threads, in the same unit as the destructor's wait.
        m_timers->EndThreads(6000);
    } catch (...) {
    }
    try {
        m_main->FormData(false);
    } catch (...) {
    }
    // Logged off even when the settings could not be written: the online list must not keep us.
    try {
        m_logins->LogOff();
    } catch (...) {
    }
    try {
        m_logins->CloseSession();
    } catch (...) {
    }
    // Quits only a running loop; before it starts, Run's own return ends the program.
    if (m_inEventLoop)
        QCoreApplication::quit();
}

void AppShell::Terminate()
{
    // Unlike Shutdown, this writes no settings and does not log off. Only the session close
    // catches its errors.
    m_terminated = true;
    m_shutDown = true;
    m_timers->StopTimers();
    m_timers->EndThreads(6000);
    try {
        m_logins->CloseSession();
    } catch (...) {
    }
    // Before the event loop runs, Run returns by itself; quitting then would end modal loops.
    if (m_inEventLoop)
        QCoreApplication::quit();
}
