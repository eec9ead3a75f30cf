#pragma once

#include "core/access/TServerAccess.h"

#include <QWidget>

class QLabel;
class QTabWidget;
class ServerHeader;
class ServerInfoPage;

// The open server: its header over the eight tabs of the server view, in the order of the page
// rights ("Server Information", "Console", "Config Editor", "Players && Bans", "Mods && Plugins",
// "World", "Server Software", "Server Management").
class ServerView : public QWidget
{
    Q_OBJECT

public:
    explicit ServerView(QWidget* parent = nullptr);

    ServerHeader* Header() const { return m_header; }
    ServerInfoPage* InfoPage() const { return m_infoPage; }
    QTabWidget* Tabs() const { return m_tabs; }

    // The page of one tab; the tabs' own features put their pages in place with SetPage.
    QWidget* Page(TServPageAccess tab) const;
    void SetPage(TServPageAccess tab, QWidget* page);

    // Shows the tabs whose page bit the rule has and hides the others.
    void ApplyPageAccess(const TServerAccess& rule);
    // Activates the first tab that is shown; false when none is.
    bool ActivateFirstShownTab();

    static QString TabCaption(TServPageAccess tab);

private:
    ServerHeader* m_header = nullptr;
    ServerInfoPage* m_infoPage = nullptr;
    QTabWidget* m_tabs = nullptr;
    QLabel* m_noPages = nullptr;
};
