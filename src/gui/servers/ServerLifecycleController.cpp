/*
 * Wires the lifecycle and console side of the server view. It creates the ConsoleController and
 * ServerLifecycle over the ServerController's registry, installs the Console page and the Players
 * tab (with the online players panel) into the view, and connects the Start, Stop, Restart and
 * Terminate buttons. The work that runs follows what is on screen: OnTabChanged refreshes the
 * console or the players tab and starts only the matching timer, and each tick polls only while a
 * server is open. OnSessionsChanged applies the console change that a status poll carried, or asks
 * for one. It passes itself to ServerLifecycle, and its Confirm, SubmitStatusPoll and
 * RefreshServerView forward to a dialog and to the ServerController.
 */
#include "gui/servers/ServerLifecycleController.h"

#include "core/platform/SilentAbort.h"
#include "core/servers/ConsoleController.h"
#include "core/servers/ServerLifecycle.h"
#include "core/servers/StatusPollBatch.h"
#include "core/transport/GatedTimer.h"
#include "core/transport/ICommandRunner.h"
#include "gui/servers/ConsolePage.h"
#include "gui/servers/OnlinePlayersPanel.h"
#include "gui/servers/ServerController.h"
#include "gui/servers/ServerInfoPage.h"
#include "gui/servers/ServerView.h"
#include "gui/toolkit/ActionGuard.h"
#include "gui/toolkit/MessageBox.h"

#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

ServerLifecycleController::ServerLifecycleController(ICommandRunner& runner, RemoteFiles& files,
                                                     ServerController& servers, QObject* parent)
    : QObject(parent), m_runner(runner), m_servers(servers)
{
    const TAccess& access = servers.Access();
    // The console is created first because ServerLifecycle takes it by reference. SetLifecycle
    // then links the two, and the ServerController receives the console so its polls can carry the
    // console change.
    m_console = new ConsoleController(runner, servers.Registry(), access, this);
    m_lifecycle = new ServerLifecycle(runner, files, servers.Registry(), *m_console, access, *this, this);
    m_console->SetLifecycle(m_lifecycle);
    servers.SetConsole(m_console);

    ServerView* view = servers.View();
    m_page = new ConsolePage;
    m_page->SetHistory(&m_console->History());
    view->SetPage(TServPageAccess::Console, m_page);

    // The "Players && Bans" tab holds its sub-tabs; the online players are the first of them.
    m_playersTabs = new QTabWidget;
    m_playersTabs->setObjectName(QStringLiteral("PlayersPage"));
    m_playersTabs->setDocumentMode(true);
    m_online = new OnlinePlayersPanel(m_playersTabs);
    m_playersTabs->addTab(m_online, QString::fromLatin1(OnlinePlayersCaption));
    view->SetPage(TServPageAccess::Players, m_playersTabs);

    ServerInfoPage* info = view->InfoPage();
    // Each button runs its action inside ActionGuard::Guarded and hands the action's result to
    // ActionGuard::Report.
    connect(info->StartButton(), &QPushButton::clicked, this,
            ActionGuard::Guarded([this] { ActionGuard::Report(m_lifecycle->Start()); }));
    connect(info->StopButton(), &QPushButton::clicked, this,
            ActionGuard::Guarded([this] { ActionGuard::Report(m_lifecycle->Stop()); }));
    connect(info->RestartButton(), &QToolButton::clicked, this,
            ActionGuard::Guarded([this] { ActionGuard::Report(m_lifecycle->Restart()); }));
    connect(info->TerminateButton(), &QToolButton::clicked, this,
            ActionGuard::Guarded([this] { ActionGuard::Report(m_lifecycle->Terminate()); }));

    connect(m_console, &ConsoleController::consoleReplaced, m_page.data(), &ConsolePage::ShowText);
    connect(m_console, &ConsoleController::commandAccepted, m_page.data(), &ConsolePage::ClearCommand);
    connect(m_page.data(), &ConsolePage::runRequested, this, &ServerLifecycleController::OnRun);
    connect(m_page.data(), &ConsolePage::keepLogsToggled, this, &ServerLifecycleController::OnKeepLogs);
    connect(m_playersTabs.data(), &QTabWidget::currentChanged, this, &ServerLifecycleController::OnPlayersSubTab);

    connect(view->Tabs(), &QTabWidget::currentChanged, this, &ServerLifecycleController::OnTabChanged);
    connect(&servers, &ServerController::serverViewShown, this, &ServerLifecycleController::OnViewShown);
    // Opening a server and reloading both reset the console's state.
    connect(&servers, &ServerController::serverOpened, m_console, &ConsoleController::Reset);
    connect(&servers, &ServerController::consoleStateReset, m_console, &ConsoleController::Reset);
    connect(&servers, &ServerController::sessionsChanged, this, &ServerLifecycleController::OnSessionsChanged);
}

ServerLifecycleController::~ServerLifecycleController() = default;

ConsolePage* ServerLifecycleController::Page() const
{
    return m_page;
}

OnlinePlayersPanel* ServerLifecycleController::OnlinePanel() const
{
    return m_online;
}

QTabWidget* ServerLifecycleController::PlayersTabs() const
{
    return m_playersTabs;
}

void ServerLifecycleController::SetTimers(QTimer* consoleUpdate, QTimer* onlineUpdate)
{
    // The timers can be started or stopped by OnTabChanged and OnViewShown only after this call;
    // both leave the timers alone while either one is unset.
    m_consoleTimer = consoleUpdate;
    m_onlineTimer = onlineUpdate;
    // A tick that fails switches its timer off until the tab is opened again.
    GatedTimer::Connect(
        m_consoleTimer, m_runner, [this] { OnConsoleTick(); }, true);
    GatedTimer::Connect(
        m_onlineTimer, m_runner, [this] { OnOnlineTick(); }, true);
}

void ServerLifecycleController::SetKeepLogs(bool keep)
{
    m_console->SetKeepLogs(keep);
    if (m_page)
        m_page->SetKeepLogs(keep);
}

bool ServerLifecycleController::Confirm(const QString& title, const QString& text)
{
    // True only when the user answers Yes.
    return ShowDialog(title, text, TDialogKind::Question, TDialogButtons::YesNo) == mrYes;
}

void ServerLifecycleController::SubmitStatusPoll(std::function<void(bool polled)> done)
{
    // No failure callback is passed, so a failed poll shows only as done receiving false.
    m_servers.SubmitStatusPoll({}, std::move(done));
}

void ServerLifecycleController::RefreshServerView()
{
    m_servers.RefreshServerView();
}

void ServerLifecycleController::OnRun(const QString& text)
{
    ActionGuard::Run([this, text] { ActionGuard::Report(m_console->RunCommand(text)); });
}

void ServerLifecycleController::OnKeepLogs(bool keep)
{
    m_console->SetKeepLogs(keep);
    emit keepLogsChanged(keep);
}

bool ServerLifecycleController::ServerOpen() const
{
    const ServerRegistry& registry = m_servers.Registry();
    // A server counts as open only while the view is shown and SelectedIndex lies within the
    // registry's servers.
    return m_viewShown && registry.SelectedIndex >= 0 && registry.SelectedIndex < registry.Servers.size();
}

bool ServerLifecycleController::TabActive(TServPageAccess tab) const
{
    const ServerView* view = m_servers.View();
    return view && view->Tabs()->currentWidget() == view->Page(tab);
}

bool ServerLifecycleController::OnlineSubTabActive() const
{
    return m_playersTabs && m_playersTabs->currentWidget() == m_online;
}

void ServerLifecycleController::OnViewShown(bool shown)
{
    // Hiding the view stops both timers. Showing it runs OnTabChanged, which refreshes the current
    // tab and starts that tab's timer.
    m_viewShown = shown;
    if (shown)
        OnTabChanged();
    else if (m_consoleTimer && m_onlineTimer) {
        m_consoleTimer->stop();
        m_onlineTimer->stop();
    }
}

void ServerLifecycleController::OnTabChanged()
{
    if (!ServerOpen())
        return;
    ServerView* view = m_servers.View();
    const bool console = TabActive(TServPageAccess::Console);
    const bool players = TabActive(TServPageAccess::Players);
    // One repaint once the new tab is filled.
    view->setUpdatesEnabled(false);
    ActionGuard::Run([&] {
        if (console) {
            m_console->RefreshConsole();
        } else if (players) {
            {
                // One refresh for the tab, not a second one for its sub-tab.
                const QSignalBlocker blocker(m_playersTabs.data());
                m_playersTabs->setCurrentWidget(m_online);
            }
            RefreshPlayersTab();
        }
    });
    view->setUpdatesEnabled(true);
    // The timers follow the tab: the console timer runs only on the Console tab and the online
    // timer only on Players. Switching from Console to Players therefore stops the first timer and
    // starts the second.
    if (m_consoleTimer && m_onlineTimer) {
        if (console)
            m_consoleTimer->start();
        else
            m_consoleTimer->stop();
        if (players)
            m_onlineTimer->start();
        else
            m_onlineTimer->stop();
    }
}

void ServerLifecycleController::OnPlayersSubTab()
{
    // Refreshes only when the Players tab is current and the online sub-tab was picked. The signal
    // blocker in OnTabChanged keeps this from adding a second refresh when the tab itself opens.
    if (ServerOpen() && TabActive(TServPageAccess::Players) && OnlineSubTabActive())
        ActionGuard::Run([this] { RefreshPlayersTab(); });
}

void ServerLifecycleController::OnSessionsChanged()
{
    // Nothing happens unless the Console tab is shown for an open server.
    if (!ServerOpen() || !TabActive(TServPageAccess::Console))
        return;
    // The poll that saw the change brought the console's change along when it could.
    if (const StatusPollBatch* poll = m_servers.PollConsole())
        m_console->ApplyDelta(poll->ServerID(), poll->Console(), poll->Capture());
    else
        m_console->SubmitRefreshConsole();
}

void ServerLifecycleController::OnConsoleTick()
{
    // The check for the Console tab is left to OnTabChanged, which stops this timer on any other
    // tab.
    if (ServerOpen())
        m_console->SubmitRefreshConsole();
}

void ServerLifecycleController::OnOnlineTick()
{
    if (!ServerOpen() || !TabActive(TServPageAccess::Players) || !OnlineSubTabActive())
        return;
    // The panel may be destroyed before the answer comes; the QPointer copy lets the callback skip
    // it then.
    QPointer<OnlinePlayersPanel> online = m_online;
    m_console->SubmitOnlinePlayers([online](const TOnlinePlayers& players) {
        if (online)
            online->ShowPlayers(players);
    });
}

void ServerLifecycleController::RefreshPlayersTab()
{
    // When set, m_playersRefresh replaces the default, which fetches the online players and shows
    // them at once.
    if (m_playersRefresh)
        m_playersRefresh();
    else
        UpdateOnlinePlayers();
}

void ServerLifecycleController::UpdateOnlinePlayers()
{
    m_online->ShowPlayers(m_console->UpdateOnlinePlayers());
}
