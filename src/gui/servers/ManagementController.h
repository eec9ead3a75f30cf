#pragma once

#include "core/platform/Result.h"
#include "gui/servers/ProvisionUi.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class Authenticator;
class ICommandRunner;
class ManagementPage;
class RemoteFiles;
class ServerController;
class ServerIdentity;
class ServerProvisioning;
class SoftwareController;

// Creating servers (the side bar's "Create new server" and its dialog) and the "Server Management"
// tab: the "Personalise" changes, "Clone Server", "Clone Server Config" and "Delete Server". Shows
// what each comes to and reloads the server list after a create, clone, delete or new picture.
class ManagementController : public QObject
{
    Q_OBJECT

public:
    ManagementController(ICommandRunner& runner, RemoteFiles& files, ServerController& servers,
                         SoftwareController& software, Authenticator& admin, QObject* parent = nullptr);
    ~ManagementController() override;

    ServerProvisioning& Provisioning() { return *m_provisioning; }
    ServerIdentity& Identity() { return *m_identity; }
    ManagementPage* Page() const;
    // The window the create dialog and the picture dialog belong to.
    void SetDialogParent(QWidget* parent);

    // "Create new server": the right and Authenticate, the software list read again, the dialog,
    // then the new server and a reload of the list.
    void CreateNewServer();

private:
    // A change of the open server: on success the header, information page, side bar and this
    // page show it.
    void Change(const std::function<Result<>()>& change);
    // An action after which the registry is read again when it was done.
    void ThenReload(const std::function<Result<>()>& action);
    void ShowServer();

    ServerController& m_servers;
    SoftwareController& m_software;
    ProvisionUi m_ui;
    std::unique_ptr<ServerProvisioning> m_provisioning;
    std::unique_ptr<ServerIdentity> m_identity;
    QPointer<ManagementPage> m_page;
    QPointer<QWidget> m_dialogParent;
};
