#pragma once

#include "gui/content/ContentDialogs.h"

#include <QObject>
#include <QPointer>

class AddonListPanel;
class AddonManager;
class ICommandRunner;
class ModsPage;
class ServerController;
class TAccess;

// Wires the four add-on tabs of the "Mods && Plugins" page to the add-on manager: one add-on view,
// shown under the chosen kind's tab. The page's fifth tab is the server file browser's; Browse
// makes it current and asks the browser, through browseRequested, to show the add-on folder.
class AddonController : public QObject
{
    Q_OBJECT

public:
    // page is the "Mods && Plugins" page of the server view (whoever made it owns it).
    AddonController(ICommandRunner& runner, ServerController& servers, ModsPage& page, const TAccess& access,
                    QObject* parent = nullptr);
    ~AddonController() override;

    AddonManager& Addons() { return *m_addons; }
    ModsPage* Page() const;
    AddonListPanel* Panel() const;

signals:
    // Browse: the "Files" tab is current now; the browser is to show folder and stay inside it.
    void browseRequested(const QString& folder);

private:
    void OnServerTabChanged();
    void OnServerOpened();
    void OnViewShown(bool shown);
    void OnSessionsChanged();
    void OnAddonTab(int kind);
    // Opening the page: the "Plugins" tab, and its list read anew.
    void OpenPage();
    void Load();
    void ShowList();
    void Toggle(const QString& name, bool checked);
    void CloudDownload();
    void Delete();
    void Unzip();
    void Browse();
    bool ServerOpen() const;
    bool PageActive() const;

    ServerController& m_servers;
    ContentDialogs m_dialogs;
    AddonManager* m_addons = nullptr;
    QPointer<ModsPage> m_page;
    QPointer<AddonListPanel> m_panel;
    bool m_viewShown = false;
};
