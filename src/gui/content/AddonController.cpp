#include "gui/content/AddonController.h"

#include "core/content/AddonKinds.h"
#include "core/content/AddonManager.h"
#include "gui/content/AddonListPanel.h"
#include "gui/content/ModsPage.h"
#include "gui/servers/ServerController.h"
#include "gui/servers/ServerView.h"
#include "gui/toolkit/ActionGuard.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The page under one add-on tab; the one add-on view moves into the tab that is chosen.
QWidget* addonTabPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    return page;
}

} // namespace

AddonController::AddonController(ICommandRunner& runner, ServerController& servers, ModsPage& page,
                                 const TAccess& access, QObject* parent)
    : QObject(parent), m_servers(servers), m_page(&page)
{
    m_addons = new AddonManager(runner, servers.Registry(), access, m_dialogs);
    m_dialogs.SetParent(m_page);
    for (int kind = 0; kind < AddonKinds::Count; ++kind)
        m_page->SetTabPage(kind, addonTabPage());
    m_panel = new AddonListPanel;
    m_page->TabPage(AddonKinds::Plugins)->layout()->addWidget(m_panel);

    connect(m_page.data(), &ModsPage::addonTabChosen, this, &AddonController::OnAddonTab);
    AddonListPanel* panel = m_panel;
    connect(panel, &AddonListPanel::toggled, this, &AddonController::Toggle);
    connect(panel, &AddonListPanel::cloudDownloadClicked, this, &AddonController::CloudDownload);
    connect(panel, &AddonListPanel::deleteClicked, this, &AddonController::Delete);
    connect(panel, &AddonListPanel::unzipClicked, this, &AddonController::Unzip);
    connect(panel, &AddonListPanel::browseClicked, this, &AddonController::Browse);

    connect(servers.View()->Tabs(), &QTabWidget::currentChanged, this, &AddonController::OnServerTabChanged);
    connect(&servers, &ServerController::serverOpened, this, &AddonController::OnServerOpened);
    connect(&servers, &ServerController::consoleStateReset, this, &AddonController::OnServerOpened);
    connect(&servers, &ServerController::serverViewShown, this, &AddonController::OnViewShown);
    connect(&servers, &ServerController::sessionsChanged, this, &AddonController::OnSessionsChanged);
}

AddonController::~AddonController()
{
    delete m_addons;
}

ModsPage* AddonController::Page() const
{
    return m_page;
}

AddonListPanel* AddonController::Panel() const
{
    return m_panel;
}

bool AddonController::ServerOpen() const
{
    const ServerRegistry& registry = m_servers.Registry();
    return m_viewShown && registry.SelectedIndex >= 0 && registry.SelectedIndex < registry.Servers.size();
}

bool AddonController::PageActive() const
{
    const ServerView* view = m_servers.View();
    return view && m_page && view->Tabs()->currentWidget() == m_page;
}

void AddonController::OnServerTabChanged()
{
    if (ServerOpen() && PageActive())
        OpenPage();
}

void AddonController::OnServerOpened()
{
    // Nothing of the last server stays.
    m_addons->Clear();
    if (m_panel)
        m_panel->Clear();
}

void AddonController::OnViewShown(bool shown)
{
    m_viewShown = shown;
    if (!shown) {
        OnServerOpened();
        return;
    }
    // Opening a server activates its first shown tab; when that is this one and it was current
    // already, no tab change follows.
    if (ServerOpen() && PageActive())
        OpenPage();
}

void AddonController::OnSessionsChanged()
{
    // The status poll found the server started or stopped: the button bar follows.
    if (!ServerOpen() || !m_panel)
        return;
    m_panel->SetRunning(m_servers.Registry().SelectedServer().Running());
}

void AddonController::OpenPage()
{
    if (m_page->Tabs()->currentIndex() != AddonKinds::Plugins)
        m_page->Tabs()->setCurrentIndex(AddonKinds::Plugins); // the tab change reads the list
    else
        OnAddonTab(AddonKinds::Plugins);
}

void AddonController::OnAddonTab(int kind)
{
    if (!AddonKinds::Valid(kind))
        return;
    m_addons->SetTab(kind);
    m_page->TabPage(kind)->layout()->addWidget(m_panel);
    if (ServerOpen())
        Load();
}

void AddonController::Load()
{
    m_panel->Clear();
    ActionGuard::Run([this] {
        const Result<> loaded = m_addons->LoadAddonList();
        ShowList();
        ActionGuard::Report(loaded);
    });
}

void AddonController::ShowList()
{
    const int kind = m_addons->Tab();
    m_panel->ShowList(m_addons->List(), AddonKinds::Heading(kind), AddonKinds::NotConfiguredText(kind));
    m_panel->SetRunning(m_addons->List().Running);
}

void AddonController::Toggle(const QString& name, bool checked)
{
    ActionGuard::Run([this, name, checked] {
        const Result<> toggled = m_addons->Toggle(name, checked);
        // The mark shows what the host has: a move that did not happen is undone on screen too.
        if (!toggled.ok())
            m_panel->SetChecked(name, !checked);
        ActionGuard::Report(toggled);
    });
}

void AddonController::CloudDownload()
{
    ActionGuard::Run([this] {
        const Result<> downloaded = m_addons->CloudDownload();
        if (downloaded.ok() || downloaded.status() == TResultStatus::Failed)
            ShowList();
        ActionGuard::Report(downloaded);
    });
}

void AddonController::Delete()
{
    TAddonEntry entry;
    if (!m_panel->SelectedEntry(entry))
        return;
    ActionGuard::Run([this, entry] {
        const Result<> deleted = m_addons->Delete(entry.Name, entry.Enabled);
        if (deleted.ok() || deleted.status() == TResultStatus::Failed)
            ShowList();
        ActionGuard::Report(deleted);
    });
}

void AddonController::Unzip()
{
    TAddonEntry entry;
    if (!m_panel->SelectedEntry(entry))
        return;
    ActionGuard::Run([this, entry] {
        const Result<> unzipped = m_addons->Unzip(entry.Name, entry.Enabled);
        // A name that is no ".zip" is refused before the host is asked; the list stays as it is.
        if (unzipped.ok() ||
            (unzipped.status() == TResultStatus::Failed && unzipped.kind() != TDialogKind::Information))
            ShowList();
        ActionGuard::Report(unzipped);
    });
}

void AddonController::Browse()
{
    ActionGuard::Run([this] {
        const Result<QString> folder = m_addons->Browse();
        ActionGuard::Report(folder);
        if (!folder.ok())
            return;
        // The browser opens on the add-on folder itself, not on the server's home list.
        m_page->ShowFilesTab(false);
        emit browseRequested(folder.value());
    });
}
