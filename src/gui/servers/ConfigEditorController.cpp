/*
 * Connects a ConfigEditor, which holds the settings file's values, with the ConfigEditorPage
 * placed on the server view's Configuration tab. Edits on the page go to the editor, and the
 * stored value is shown back on the page. The editor's signals refill the page after a load, and
 * the save button follows the editor's modified state. A save hands the written text to the server
 * controller. The file is loaded when the tab becomes current, or after a server is opened, when
 * the view is shown with this tab first; opening a server or hiding the view empties the editor.
 */
#include "gui/servers/ConfigEditorController.h"

#include "core/servers/ConfigEditor.h"
#include "core/servers/PropertyCache.h"
#include "gui/servers/ConfigEditorPage.h"
#include "gui/servers/ServerController.h"
#include "gui/servers/ServerInfoPage.h"
#include "gui/servers/ServerView.h"
#include "gui/toolkit/ActionGuard.h"
#include "gui/toolkit/MessageBox.h"

#include <QTabWidget>

ConfigEditorController::ConfigEditorController(ICommandRunner& runner, RemoteFiles& files, ServerController& servers,
                                               const TAccess& access, QObject* parent)
    : QObject(parent), m_servers(servers)
{
    // *this is given to the editor as its IConfigEditorUi, and Confirm below is that interface's
    // yes/no question.
    m_editor = new ConfigEditor(runner, files, servers.Registry(), access, *this, this);
    // m_page is a QPointer, so it reads as null once the page is deleted; SetFriendlyView and
    // TabActive test it.
    m_page = new ConfigEditorPage;
    servers.View()->SetPage(TServPageAccess::Configuration, m_page);

    connect(m_editor, &ConfigEditor::loaded, this, &ConfigEditorController::OnLoaded);
    connect(m_editor, &ConfigEditor::modifiedChanged, m_page.data(), &ConfigEditorPage::SetSaveEnabled);
    connect(m_editor, &ConfigEditor::saved, this, &ConfigEditorController::OnSaved);

    connect(m_page.data(), &ConfigEditorPage::valueChanged, this, &ConfigEditorController::OnValue);
    connect(m_page.data(), &ConfigEditorPage::gridValueChanged, this, &ConfigEditorController::OnGridValue);
    connect(m_page.data(), &ConfigEditorPage::saveRequested, this, &ConfigEditorController::Save);
    connect(m_page.data(), &ConfigEditorPage::reloadRequested, this, &ConfigEditorController::Load);
    connect(m_page.data(), &ConfigEditorPage::friendlyViewToggled, this, &ConfigEditorController::friendlyViewChanged);

    connect(servers.View()->Tabs(), &QTabWidget::currentChanged, this, &ConfigEditorController::OnTabChanged);
    connect(&servers, &ServerController::serverOpened, this, &ConfigEditorController::OnServerOpened);
    // A console state reset is handled like opening a server: the editor is emptied and marked
    // stale.
    connect(&servers, &ServerController::consoleStateReset, this, &ConfigEditorController::OnServerOpened);
    connect(&servers, &ServerController::serverViewShown, this, &ConfigEditorController::OnViewShown);
}

ConfigEditorController::~ConfigEditorController() = default;

ConfigEditorPage* ConfigEditorController::Page() const
{
    return m_page;
}

void ConfigEditorController::SetFriendlyView(bool friendly)
{
    if (m_page)
        m_page->SetFriendlyView(friendly);
}

bool ConfigEditorController::Confirm(const QString& title, const QString& text)
{
    return ShowDialog(title, text, TDialogKind::Question, TDialogButtons::YesNo) == mrYes;
}

bool ConfigEditorController::ServerOpen() const
{
    const ServerRegistry& registry = m_servers.Registry();
    // The view must be shown, and the selected index must lie within the registry's server list; a
    // negative index fails.
    return m_viewShown && registry.SelectedIndex >= 0 && registry.SelectedIndex < registry.Servers.size();
}

bool ConfigEditorController::TabActive() const
{
    const ServerView* view = m_servers.View();
    return view && m_page && view->Tabs()->currentWidget() == m_page;
}

void ConfigEditorController::OnTabChanged()
{
    // Opening the tab reads the file anew; unsaved changes of an earlier visit are dropped.
    if (ServerOpen() && TabActive())
        Load();
}

void ConfigEditorController::OnServerOpened()
{
    // Only marks the data out of date; the load waits for OnViewShown or a tab change.
    m_stale = true;
    m_editor->Clear();
}

void ConfigEditorController::OnViewShown(bool shown)
{
    m_viewShown = shown;
    if (!shown) {
        m_editor->Clear();
        return;
    }
    // Opening a server ends by activating the first shown tab. When that is this tab and it is the
    // current one already, no tab change follows: load now. Commands run here, before the opening
    // goes on; a deferred load could run inside the wait of the opening's own command.
    if (m_stale && ServerOpen() && TabActive() && FirstShownTab())
        Load();
}

bool ConfigEditorController::FirstShownTab() const
{
    const QTabWidget* tabs = m_servers.View()->Tabs();
    // Hidden tabs are skipped, and the first visible tab decides the result. A visible tab before
    // this page gives false, and so does having no visible tab at all.
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->isTabVisible(i))
            return tabs->widget(i) == m_page;
    }
    return false;
}

void ConfigEditorController::Load()
{
    // The flag is cleared before the load, so a failed load is not tried again by the next
    // OnViewShown; only another server opening sets it again.
    m_stale = false;
    // The page is not filled here; OnLoaded fills it on the editor's loaded signal.
    ActionGuard::Run([this] { ActionGuard::Report(m_editor->LoadConfigEditor()); });
}

void ConfigEditorController::Save()
{
    ActionGuard::Run([this] { ActionGuard::Report(m_editor->Save()); });
    // A save that did not go through keeps Save enabled for another try.
    m_page->SetSaveEnabled(m_editor->Modified());
}

void ConfigEditorController::OnLoaded()
{
    m_page->ShowProperties(m_editor->Properties(), m_editor->ReadOnly());
    m_page->SetSaveEnabled(m_editor->Modified());
}

void ConfigEditorController::OnSaved(const QString& text)
{
    // ShowServerInfo from what was written: the information page reads the same file.
    m_servers.ShowProperties(PropertyCache::LoadPropertyCache(text));
}

void ConfigEditorController::OnValue(const QString& key, const QString& value)
{
    // A value is shown back only if the editor accepted it, and what is shown is the editor's
    // stored value, not the typed text.
    if (m_editor->SetConfigValue(key, value))
        m_page->ShowGridValue(key, m_editor->Properties().Value(key));
}

void ConfigEditorController::OnGridValue(const QString& key, const QString& value)
{
    if (!m_editor->SetConfigValue(key, value))
        return;
    m_page->ShowGridValue(key, m_editor->Properties().Value(key));
    // A grid edit also refills the friendly controls, since they may show the same key; a friendly
    // edit (OnValue) updates only the grid row.
    m_page->RefreshFriendly(m_editor->Properties());
}
