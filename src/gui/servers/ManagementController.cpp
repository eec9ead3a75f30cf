/*
 * Wires the management page's buttons to the identity and provisioning actions and drives the
 * create-server flow. Each action runs inside ActionGuard::Run and its Result goes to
 * ActionGuard::Report. Changes to the open server refresh the views in place, while create, clone,
 * delete and a new picture reload the server list. The page is filled again from the registry's
 * selected server whenever a server is opened or the sessions change.
 */
#include "gui/servers/ManagementController.h"

#include "core/servers/ServerIdentity.h"
#include "core/servers/ServerProvisioning.h"
#include "core/servers/SoftwareLibrary.h"
#include "gui/servers/CreateServerDialog.h"
#include "gui/servers/ManagementPage.h"
#include "gui/servers/ServerController.h"
#include "gui/servers/ServerView.h"
#include "gui/servers/SoftwareController.h"
#include "gui/toolkit/ActionGuard.h"

#include <QPushButton>

ManagementController::ManagementController(ICommandRunner& runner, RemoteFiles& files, ServerController& servers,
                                           SoftwareController& software, Authenticator& admin, QObject* parent)
    : QObject(parent), m_servers(servers), m_software(software)
{
    // The same access object is given to both helpers.
    const TAccess& access = servers.Access();
    m_provisioning = std::make_unique<ServerProvisioning>(runner, servers.Registry(), access, admin, m_ui);
    m_identity = std::make_unique<ServerIdentity>(runner, files, servers.Registry(), access, m_ui);
    // The page has no parent here and is handed to the server view. It is held as a QPointer, so
    // ShowServer skips it once the widget is gone.
    m_page = new ManagementPage;
    servers.View()->SetPage(TServPageAccess::Management, m_page);

    // A new picture goes through ThenReload rather than Change, so the whole list is read again
    // afterwards.
    connect(m_page->LoadPictureButton(), &QPushButton::clicked, this,
            [this] { ThenReload([this] { return m_identity->LoadNewPicture(); }); });
    connect(m_page->ChangeNameButton(), &QPushButton::clicked, this,
            [this] { Change([this] { return m_identity->ChangeName(); }); });
    connect(m_page->ChangeIDButton(), &QPushButton::clicked, this,
            [this] { Change([this] { return m_identity->ChangeID(); }); });
    connect(m_page->ChangeFolderButton(), &QPushButton::clicked, this,
            [this] { Change([this] { return m_identity->ChangeFolder(); }); });
    connect(m_page->CloneButton(), &QPushButton::clicked, this,
            [this] { ThenReload([this] { return m_provisioning->Clone(true); }); });
    connect(m_page->CloneConfigButton(), &QPushButton::clicked, this,
            [this] { ThenReload([this] { return m_provisioning->Clone(false); }); });
    connect(m_page->DeleteButton(), &QPushButton::clicked, this,
            [this] { ThenReload([this] { return m_provisioning->Delete(); }); });
    connect(&servers, &ServerController::serverOpened, this, &ManagementController::ShowServer);
    connect(&servers, &ServerController::sessionsChanged, this, &ManagementController::ShowServer);
}

ManagementController::~ManagementController() = default;

ManagementPage* ManagementController::Page() const
{
    return m_page;
}

void ManagementController::SetDialogParent(QWidget* parent)
{
    m_dialogParent = parent;
    m_ui.SetParent(parent);
}

void ManagementController::ShowServer()
{
    const ServerRegistry& registry = m_servers.Registry();
    // SelectedIndex may be -1 or out of range when nothing is selected; in that case the page
    // keeps what it showed before.
    if (m_page && registry.SelectedIndex >= 0 && registry.SelectedIndex < registry.Servers.size())
        m_page->ShowServer(registry.Servers[registry.SelectedIndex]);
}

void ManagementController::Change(const std::function<Result<>()>& change)
{
    ActionGuard::Run([this, &change] {
        const Result<> changed = change();
        if (changed) {
            // Page rights follow the ID.
            m_servers.ApplyPageAccess();
            // The view refresh comes before this page is filled, and both happen only when the
            // change succeeded.
            m_servers.RefreshServerView();
            ShowServer();
        }
        ActionGuard::Report(changed);
    });
}

void ManagementController::ThenReload(const std::function<Result<>()>& action)
{
    ActionGuard::Run([this, &action] {
        const Result<> done = action();
        if (done)
            m_servers.ReloadServers();
        ActionGuard::Report(done);
    });
}

void ManagementController::CreateNewServer()
{
    ActionGuard::Run([this] {
        // The refusal is reported before returning, so the user sees why no dialog appeared.
        const Result<> allowed = m_provisioning->BeginCreate();
        ActionGuard::Report(allowed);
        if (!allowed)
            return;
        // The software list is read again on every create, so the dialog offers the library as it
        // is now.
        m_software.ReloadSoftware();
        const SoftwareLibrary& library = m_software.Library();
        // A load error stops the flow before the dialog and is reported under the library list's
        // title.
        if (!library.LoadError().isEmpty()) {
            ActionGuard::Report(
                Result<>::Failure(library.LoadError(), QString::fromLatin1(SoftwareLibrary::ListTitle)));
            return;
        }
        // The dialog runs modally on the stack; its parent is the window set through
        // SetDialogParent and may be null if none was set.
        CreateServerDialog dialog(library.Items(), m_dialogParent);
        if (dialog.exec() != QDialog::Accepted)
            return;
        // The four values are read only after the dialog was accepted, while it still exists.
        const Result<> created = m_provisioning->CreateServer(dialog.ServerName(), dialog.ServerID(),
                                                              dialog.FolderName(), dialog.Software());
        if (created)
            m_servers.ReloadServers();
        ActionGuard::Report(created);
    });
}
