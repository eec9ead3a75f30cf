/*
 * Creates the world manager and the World page, puts the page into the server view, and connects
 * the page's three buttons to manager actions through RunAction. It follows the server
 * controller's signals. When the view is shown with a server selected and the World tab current,
 * OpenPage loads the world info. Opening a server, a console reset or hiding the view clears the
 * manager and shows the cleared info. Session changes enable or disable Delete. Each action runs
 * under ActionGuard and shows the manager's info again before its result is reported.
 */
#include "gui/content/WorldController.h"

#include "core/content/WorldManager.h"
#include "gui/content/WorldPage.h"
#include "gui/servers/ServerController.h"
#include "gui/servers/ServerView.h"
#include "gui/toolkit/ActionGuard.h"

#include <QTabWidget>

WorldController::WorldController(ICommandRunner& runner, RemoteFiles& files, ServerController& servers,
                                 const TAccess& access, Authenticator& admin, QObject* parent)
    : QObject(parent), m_servers(servers)
{
    m_world = new WorldManager(runner, files, servers.Registry(), access, admin, m_dialogs);
    m_page = new WorldPage;
    // The manager's file dialogs open over the window that holds the page.
    m_dialogs.SetParent(m_page);
    servers.View()->SetPage(TServPageAccess::World, m_page);

    connect(m_page.data(), &WorldPage::deleteClicked, this,
            [this] { RunAction([this] { return m_world->DeleteWorld(m_page->DeletionIndex()); }); });
    connect(m_page.data(), &WorldPage::downloadClicked, this,
            [this] { RunAction([this] { return m_world->DownloadWorld(); }); });
    connect(m_page.data(), &WorldPage::uploadClicked, this,
            [this] { RunAction([this] { return m_world->UploadWorld(); }); });

    connect(servers.View()->Tabs(), &QTabWidget::currentChanged, this, &WorldController::OnServerTabChanged);
    connect(&servers, &ServerController::serverOpened, this, &WorldController::OnServerOpened);
    connect(&servers, &ServerController::consoleStateReset, this, &WorldController::OnServerOpened);
    connect(&servers, &ServerController::serverViewShown, this, &WorldController::OnViewShown);
    connect(&servers, &ServerController::sessionsChanged, this, &WorldController::OnSessionsChanged);
}

WorldController::~WorldController()
{
    delete m_world;
}

WorldPage* WorldController::Page() const
{
    return m_page;
}

bool WorldController::ServerOpen() const
{
    const ServerRegistry& registry = m_servers.Registry();
    // The view must be shown and a server selected; for example, SelectedIndex -1 gives false.
    return m_viewShown && registry.SelectedIndex >= 0 && registry.SelectedIndex < registry.Servers.size();
}

bool WorldController::PageActive() const
{
    const ServerView* view = m_servers.View();
    // False once the view or the page is gone.
    return view && m_page && view->Tabs()->currentWidget() == m_page;
}

void WorldController::OnServerTabChanged()
{
    if (ServerOpen() && PageActive())
        OpenPage();
}

void WorldController::OnServerOpened()
{
    m_world->Clear();
    if (m_page)
        ShowInfo();
}

void WorldController::OnViewShown(bool shown)
{
    m_viewShown = shown;
    // Hiding the view is handled like opening a new server: the world info is cleared.
    if (!shown)
        OnServerOpened();
    else if (ServerOpen() && PageActive())
        OpenPage();
}

void WorldController::OnSessionsChanged()
{
    if (ServerOpen() && m_page)
        m_page->SetRunning(m_servers.Registry().SelectedServer().Running());
}

void WorldController::OpenPage()
{
    m_page->ShowWorldFile();
    // The info is shown whether or not loading succeeded, and only then is the result reported.
    ActionGuard::Run([this] {
        const Result<> loaded = m_world->LoadWorldInfo();
        ShowInfo();
        ActionGuard::Report(loaded);
    });
}

void WorldController::ShowInfo()
{
    m_page->ShowInfo(m_world->Info());
    m_page->SetRunning(m_world->Info().Running);
}

void WorldController::RunAction(const std::function<Result<>()>& action)
{
    ActionGuard::Run([this, action] {
        const Result<> result = action();
        ShowInfo();
        ActionGuard::Report(result);
    });
}
