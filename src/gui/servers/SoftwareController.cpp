/*
 * Creates the software library with the shared runner, files, registry, access rules, admin and
 * m_ui, then puts a SoftwarePage into the "Server Software" tab. The page's install, reload and
 * download requests run the library's actions, and both opening the tab and serverOpened show the
 * open server on the page. Install and download run inside ActionGuard::Run and report their
 * Result through ActionGuard::Report.
 */
#include "gui/servers/SoftwareController.h"

#include "core/servers/SoftwareLibrary.h"
#include "gui/servers/ServerController.h"
#include "gui/servers/ServerView.h"
#include "gui/servers/SoftwarePage.h"
#include "gui/toolkit/ActionGuard.h"

#include <QTabWidget>

SoftwareController::SoftwareController(ICommandRunner& runner, RemoteFiles& files, ServerController& servers,
                                       Authenticator& admin, QObject* parent)
    : QObject(parent), m_servers(servers)
{
    m_library = std::make_unique<SoftwareLibrary>(runner, files, servers.Registry(), servers.Access(), admin, m_ui);
    m_page = new SoftwarePage;
    // Gives the library's UI the page as parent before any action can show something from it.
    m_ui.SetParent(m_page);
    // The page then lives in the view's tab widget; m_page is a QPointer, which becomes null if
    // the page is deleted, hence the checks below.
    servers.View()->SetPage(TServPageAccess::Software, m_page);

    connect(m_page.data(), &SoftwarePage::installRequested, this, &SoftwareController::OnInstall);
    connect(m_page.data(), &SoftwarePage::reloadRequested, this, ActionGuard::Guarded([this] { ReloadSoftware(); }));
    connect(m_page.data(), &SoftwarePage::downloadRequested, this, &SoftwareController::OnDownload);
    connect(servers.View()->Tabs(), &QTabWidget::currentChanged, this, &SoftwareController::OnTabChanged);
    connect(&servers, &ServerController::serverOpened, this, &SoftwareController::ShowServer);
}

SoftwareController::~SoftwareController() = default;

SoftwarePage* SoftwareController::Page() const
{
    return m_page;
}

void SoftwareController::ReloadSoftware()
{
    m_library->LoadSoftwareList();
    if (m_page)
        m_page->ShowItems(m_library->Items(), m_library->LoadError());
}

void SoftwareController::ShowServer()
{
    const ServerRegistry& registry = m_servers.Registry();
    // Shows nothing when no server is selected (-1) or the index lies beyond the registry.
    if (m_page && registry.SelectedIndex >= 0 && registry.SelectedIndex < registry.Servers.size())
        m_page->ShowServer(registry.Servers[registry.SelectedIndex]);
}

void SoftwareController::OnTabChanged()
{
    // Opening the tab starts without a chosen item; the list itself is not read again.
    ServerView* view = m_servers.View();
    // Runs only when the "Server Software" tab is the one that became current.
    if (m_page && view->Tabs()->currentWidget() == m_page) {
        m_page->ClearSelection();
        ShowServer();
    }
}

void SoftwareController::OnInstall(const QString& item)
{
    ActionGuard::Run([this, item] {
        const Result<> installed = m_library->InstallSoftware(item);
        // Only a successful install refreshes the server view and the page.
        if (installed) {
            m_servers.RefreshServerView();
            ShowServer();
        }
        ActionGuard::Report(installed);
    });
}

void SoftwareController::OnDownload()
{
    ActionGuard::Run([this] {
        const Result<> downloaded = m_library->ManualDownload();
        // The list is shown again after success and after a Failed status; any other status leaves
        // it as it is.
        if (downloaded || downloaded.status() == TResultStatus::Failed)
            m_page->ShowItems(m_library->Items(), m_library->LoadError());
        ActionGuard::Report(downloaded);
    });
}
