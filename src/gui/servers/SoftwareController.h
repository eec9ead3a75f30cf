#pragma once

#include "gui/servers/ProvisionUi.h"

#include <QObject>
#include <QPointer>

#include <memory>

class Authenticator;
class ICommandRunner;
class RemoteFiles;
class ServerController;
class SoftwareLibrary;
class SoftwarePage;

// Wires the "Server Software" tab to the software library: the list loaded after login and on
// demand, "Install Software" for the open server, the manual download of a new jar.
class SoftwareController : public QObject
{
    Q_OBJECT

public:
    SoftwareController(ICommandRunner& runner, RemoteFiles& files, ServerController& servers, Authenticator& admin,
                       QObject* parent = nullptr);
    ~SoftwareController() override;

    SoftwareLibrary& Library() { return *m_library; }
    SoftwarePage* Page() const;

    // Loads the software list and shows it (after login and from the reload button); a library that
    // cannot be read shows why in the tab.
    void ReloadSoftware();

private:
    void OnInstall(const QString& item);
    void OnDownload();
    void OnTabChanged();
    void ShowServer();

    ServerController& m_servers;
    ProvisionUi m_ui;
    std::unique_ptr<SoftwareLibrary> m_library;
    QPointer<SoftwarePage> m_page;
};
