/*
 * Builds the server view: a header above a tab widget with one tab per page right, in the index
 * order of TServPageAccess, and a label shown instead of the tabs when no page is allowed. Each
 * tab but the first starts as an empty placeholder that a feature replaces through SetPage.
 * Captions, PageNames and the tab index all use int(TServPageAccess), so SetPage and
 * ApplyPageAccess depend on the tabs keeping this order.
 */
#include "gui/servers/ServerView.h"

#include "gui/servers/ServerHeader.h"
#include "gui/servers/ServerInfoPage.h"

#include <QFrame>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// In a Qt tab caption "&&" shows a single ampersand, since a lone "&" marks a mnemonic.
const char* const Captions[TServerAccess::PageCount] = {
    "Server Information", "Console", "Config Editor",   "Players && Bans",
    "Mods && Plugins",    "World",   "Server Software", "Server Management",
};

const char* const PageNames[TServerAccess::PageCount] = {
    "ServerInfoPage", "ConsolePage", "ConfigEditorPage", "PlayersPage",
    "ModsPage",       "WorldPage",   "SoftwarePage",     "ManagementPage",
};

} // namespace

ServerView::ServerView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ServerView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_header = new ServerHeader(this);
    layout->addWidget(m_header);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("ServerTabs"));
    m_tabs->setDocumentMode(true);
    m_infoPage = new ServerInfoPage(m_tabs);
    for (int i = 0; i < TServerAccess::PageCount; ++i) {
        // Tab 0 holds the info page; the rest get empty placeholders.
        QWidget* page = i == 0 ? m_infoPage : new QWidget(m_tabs);
        page->setObjectName(QString::fromLatin1(PageNames[i]));
        m_tabs->addTab(page, QString::fromLatin1(Captions[i]));
    }
    layout->addWidget(m_tabs, 1);

    // Shown instead of the tabs when the user's rule shows none of them.
    m_noPages = new QLabel(QStringLiteral("You have not been given any page of this server to view."), this);
    m_noPages->setObjectName(QStringLiteral("NoServerPagesLabel"));
    m_noPages->setAlignment(Qt::AlignCenter);
    m_noPages->hide();
    layout->addWidget(m_noPages, 1);
}

QString ServerView::TabCaption(TServPageAccess tab)
{
    return QString::fromLatin1(Captions[int(tab)]);
}

QWidget* ServerView::Page(TServPageAccess tab) const
{
    return m_tabs->widget(int(tab));
}

void ServerView::SetPage(TServPageAccess tab, QWidget* page)
{
    const int index = int(tab);
    // removeTab drops the tab's visibility and current status, so both are read first and restored
    // after the new page is inserted at the same index.
    const bool visible = m_tabs->isTabVisible(index);
    const bool current = m_tabs->currentIndex() == index;
    QWidget* old = m_tabs->widget(index);
    // A page without a name takes the one the replaced page had, so the tab's page keeps the name
    // from PageNames.
    if (page->objectName().isEmpty())
        page->setObjectName(old->objectName());
    m_tabs->removeTab(index);
    m_tabs->insertTab(index, page, QString::fromLatin1(Captions[index]));
    m_tabs->setTabVisible(index, visible);
    if (current)
        m_tabs->setCurrentIndex(index);
    // The info page is never deleted here, so InfoPage() stays valid; any other replaced page goes
    // through deleteLater, which deletes it once control returns to the event loop.
    if (old != m_infoPage)
        old->deleteLater();
}

void ServerView::ApplyPageAccess(const TServerAccess& rule)
{
    bool any = false;
    for (int i = 0; i < TServerAccess::PageCount; ++i) {
        const bool shown = rule.HasPage(TServPageAccess(i));
        m_tabs->setTabVisible(i, shown);
        any = any || shown;
    }
    // With no page allowed the whole tab widget is hidden and the label takes its place.
    m_tabs->setVisible(any);
    m_noPages->setVisible(!any);
}

bool ServerView::ActivateFirstShownTab()
{
    // Scans in tab index order, so the lowest shown index wins.
    for (int i = 0; i < m_tabs->count(); ++i) {
        if (m_tabs->isTabVisible(i)) {
            m_tabs->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}
