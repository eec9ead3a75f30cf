/*
 * Builds a tab strip of five placeholder pages from two tables indexed by the Tab enum, and turns
 * tab changes into addonTabChosen or filesTabChosen. m_changing keeps changes made by SetTabPage,
 * or made while a change is being announced, from being announced again. m_quiet lets ShowFilesTab
 * switch to Files without sending filesTabChosen.
 */
#include "gui/content/ModsPage.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Both tables need TabCount entries in Tab order; the captions are padded with spaces.
const char* const Captions[ModsPage::TabCount] = {"  Plugins  ", "  Mods  ", "  Addons  ", "  Datapacks  ",
                                                  "  Files  "};
const char* const PageNames[ModsPage::TabCount] = {"PluginsTabPage", "ModsTabPage", "AddonsTabPage", "DatapacksTabPage",
                                                   "FilesTabPage"};

} // namespace

ModsPage::ModsPage(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("ModsTabs"));
    m_tabs->setDocumentMode(true);
    for (int i = 0; i < TabCount; ++i) {
        auto* page = new QWidget(m_tabs);
        page->setObjectName(QString::fromLatin1(PageNames[i]));
        m_tabs->addTab(page, QString::fromLatin1(Captions[i]));
    }
    layout->addWidget(m_tabs);
    connect(m_tabs, &QTabWidget::currentChanged, this, &ModsPage::OnCurrentChanged);
}

// An index outside 0 to TabCount-1 gives an empty caption.
QString ModsPage::TabCaption(int tab)
{
    return tab >= 0 && tab < TabCount ? QString::fromLatin1(Captions[tab]) : QString();
}

QWidget* ModsPage::TabPage(int tab) const
{
    return m_tabs->widget(tab);
}

void ModsPage::SetTabPage(int tab, QWidget* page)
{
    if (tab < 0 || tab >= TabCount)
        return;
    // Putting the page in place is no choice of the user's.
    const bool wasChanging = m_changing;
    m_changing = true;
    // Removing the current tab moves the current index elsewhere, so it is put back after the
    // insert.
    const bool current = m_tabs->currentIndex() == tab;
    QWidget* old = m_tabs->widget(tab);
    // A page with no object name takes over the placeholder's name, for example "ModsTabPage".
    if (page->objectName().isEmpty())
        page->setObjectName(old->objectName());
    m_tabs->removeTab(tab);
    m_tabs->insertTab(tab, page, QString::fromLatin1(Captions[tab]));
    if (current)
        m_tabs->setCurrentIndex(tab);
    // The old page is already out of the tab strip; Qt deletes it later from the event loop.
    old->deleteLater();
    // The previous value is restored rather than false, so a call made while a change is being
    // announced stays guarded.
    m_changing = wasChanging;
}

void ModsPage::ShowFilesTab(bool notify)
{
    m_quiet = !notify;
    // setCurrentIndex emits nothing when Files is already current, so the handler is called
    // directly.
    if (m_tabs->currentIndex() == FilesTab)
        OnCurrentChanged(FilesTab);
    else
        m_tabs->setCurrentIndex(FilesTab);
    m_quiet = false;
}

void ModsPage::OnCurrentChanged(int index)
{
    // A change made while one is being applied is not applied again.
    if (m_changing || index < 0)
        return;
    m_changing = true;
    if (index == FilesTab) {
        if (!m_quiet)
            emit filesTabChosen();
    } else {
        emit addonTabChosen(index);
    }
    m_changing = false;
}
