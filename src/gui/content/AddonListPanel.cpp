/*
 * Builds the add-on view: a heading row with a running label, and a stacked widget that shows
 * either the check-box list with its button bar or the not-configured text. ShowList fills the
 * list from a TAddonList and picks the stack page by the list's Configured flag. ShowList, Clear
 * and SetChecked change check marks with m_filling set, so those changes are not sent out as
 * toggled. A tick by the user is sent as toggled, the bar buttons forward their clicks, and
 * ItemClickMenu enables Delete and Unzip only while an add-on is selected.
 */
#include "gui/content/AddonListPanel.h"

#include "core/content/AddonManager.h"
#include "gui/toolkit/SectionHeading.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// autoDefault is off so the button never becomes a default button that Enter would press; the
// minimum width of 96 keeps a short caption such as "Unzip" as wide as the others.
QPushButton* barButton(const char* caption, const QString& objectName, QWidget* parent)
{
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    button->setMinimumWidth(96);
    return button;
}

} // namespace

AddonListPanel::AddonListPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AddonListPanel"));

    m_heading = new SectionHeading(QString(), this);
    m_heading->setObjectName(QStringLiteral("AddonHeading"));
    // The label starts hidden; only SetRunning shows it, next to the heading.
    m_running = new QLabel(QString::fromLatin1(AddonManager::RunningLabel), this);
    m_running->setObjectName(QStringLiteral("AddonRunningLabel"));
    m_running->setStyleSheet(QStringLiteral("QLabel#AddonRunningLabel { color: #ffb454; }"));
    m_running->hide();
    auto* head = new QHBoxLayout;
    head->setSpacing(0);
    head->addWidget(m_heading);
    head->addWidget(m_running);
    head->addStretch(1);

    m_listPage = new QWidget(this);
    m_list = new QListWidget(m_listPage);
    m_list->setObjectName(QStringLiteral("AddonList"));
    // At most one add-on can be selected, which suits SelectedEntry: it reads only the first
    // selected item.
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setAlternatingRowColors(true);
    m_list->setUniformItemSizes(true);
    m_list->setStyleSheet(QStringLiteral("QListWidget#AddonList { border: 1px solid #3c3c3c; }"
                                         "QListWidget#AddonList::item { padding: 4px 2px; }"));
    // The style outlines an unticked box in a darker shade of the window colour, which the dark
    // theme would make invisible.
    QPalette palette = m_list->palette();
    palette.setColor(QPalette::Window, QColor(0x9a, 0x9a, 0x9a));
    m_list->setPalette(palette);

    // The bar and the list are both children of the list page, so the buttons disappear along with
    // the list when the stack shows the not-configured text.
    m_bar = new QWidget(m_listPage);
    m_bar->setObjectName(QStringLiteral("AddonButtonBar"));
    m_cloudDownload = barButton(CloudDownloadCaption, QStringLiteral("CloudDownloadButton"), m_bar);
    m_cloudDownload->setProperty("accent", true);
    m_delete = barButton(DeleteCaption, QStringLiteral("AddonDeleteButton"), m_bar);
    m_unzip = barButton(UnzipCaption, QStringLiteral("AddonUnzipButton"), m_bar);
    m_browse = barButton(BrowseCaption, QStringLiteral("AddonBrowseButton"), m_bar);
    auto* bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(m_cloudDownload);
    bar->addWidget(m_delete);
    bar->addWidget(m_unzip);
    bar->addStretch(1);
    bar->addWidget(m_browse);

    auto* listLayout = new QVBoxLayout(m_listPage);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(10);
    listLayout->addWidget(m_list, 1);
    listLayout->addWidget(m_bar);

    m_notConfigured = new QLabel(this);
    m_notConfigured->setObjectName(QStringLiteral("AddonNotConfiguredLabel"));
    m_notConfigured->setWordWrap(true);
    m_notConfigured->setAlignment(Qt::AlignCenter);
    // Plain text, so the kind's text is shown exactly as given and never read as rich text.
    m_notConfigured->setTextFormat(Qt::PlainText);
    m_notConfigured->setMargin(24);

    // The stack holds two pages, the list page and the not-configured label; ShowList and
    // ListShown choose between them by widget pointer, not by index.
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(m_listPage);
    m_stack->addWidget(m_notConfigured);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addLayout(head);
    layout->addWidget(m_stack, 1);

    // itemChanged also fires for check states set in code, so OnItemChanged ignores it while
    // m_filling is set.
    connect(m_list, &QListWidget::itemChanged, this, &AddonListPanel::OnItemChanged);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &AddonListPanel::ItemClickMenu);
    connect(m_cloudDownload, &QPushButton::clicked, this, &AddonListPanel::cloudDownloadClicked);
    connect(m_delete, &QPushButton::clicked, this, &AddonListPanel::deleteClicked);
    connect(m_unzip, &QPushButton::clicked, this, &AddonListPanel::unzipClicked);
    connect(m_browse, &QPushButton::clicked, this, &AddonListPanel::browseClicked);
    // The list is still empty here, so Delete and Unzip start disabled.
    ItemClickMenu();
}

void AddonListPanel::ShowList(const TAddonList& list, const QString& heading, const QString& notConfigured)
{
    // Each new item's setCheckState would raise itemChanged; m_filling keeps those from being sent
    // out as user toggles.
    m_filling = true;
    m_list->clear();
    for (const TAddonEntry& entry : list.Entries) {
        auto* item = new QListWidgetItem(entry.Name, m_list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(entry.Enabled ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
    m_heading->setText(heading);
    m_notConfigured->setText(notConfigured);
    // The heading and the text are set either way. For example, with Configured false the text
    // page is shown and the (possibly empty) list stays hidden behind it.
    m_stack->setCurrentWidget(list.Configured ? m_listPage : static_cast<QWidget*>(m_notConfigured));
    // Clearing the list also dropped the selection, so Delete and Unzip are enabled or disabled
    // afresh.
    ItemClickMenu();
}

void AddonListPanel::Clear()
{
    m_filling = true;
    m_list->clear();
    m_filling = false;
    ItemClickMenu();
}

void AddonListPanel::SetRunning(bool running)
{
    m_running->setVisible(running);
    m_bar->setEnabled(!running);
}

void AddonListPanel::SetChecked(const QString& name, bool checked)
{
    m_filling = true;
    // Every row whose text equals name is changed; if no row matches, nothing changes and nothing
    // is emitted.
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem* item = m_list->item(row);
        if (item->text() == name)
            item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
}

bool AddonListPanel::SelectedEntry(TAddonEntry& entry) const
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return false;
    // Only the first selected item is read; single selection allows no more than one.
    entry.Name = selected.first()->text();
    entry.Enabled = selected.first()->checkState() == Qt::Checked;
    return true;
}

bool AddonListPanel::ListShown() const
{
    return m_stack->currentWidget() == m_listPage;
}

void AddonListPanel::OnItemChanged(QListWidgetItem* item)
{
    // Changes made while filling come from the code, not from the user.
    if (m_filling)
        return;
    emit toggled(item->text(), item->checkState() == Qt::Checked);
}

void AddonListPanel::ItemClickMenu()
{
    // Called on every selection change, and after each refill or clear.
    const bool selected = !m_list->selectedItems().isEmpty();
    m_delete->setEnabled(selected);
    m_unzip->setEnabled(selected);
}
