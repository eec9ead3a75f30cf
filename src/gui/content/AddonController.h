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

// Wires the "Mods && Plugins" tab of the server view: its tab strip, the add-on view shown under
// each of the four add-on tabs, and the add-on manager behind them. The fifth tab holds the server
// file browser, which whoever builds it puts in place with SetFilesWidget and connects to
// filesTabChosen (the user chose "Files") and browseRequested (Browse on an add-on tab).
class AddonController : public QObject
{
    Q_OBJECT

public:
    AddonController(ICommandRunner& runner, ServerController& servers, const TAccess& access,
                    QObject* parent = nullptr);
    ~AddonController() override;

    AddonManager& Addons() { return *m_addons; }
    ModsPage* Page() const;
    AddonListPanel* Panel() const;

    // The view of the "Files" tab.
    void SetFilesWidget(QWidget* widget);

signals:
    // The user chose the "Files" tab: the browser opens on the server's home list.
    void filesTabChosen();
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
