/*
 * Builds the Configuration page: either a read-only banner or a bar with the Friendly-View check
 * box, Reload and Save, above a stack that holds either the scrollable friendly editor or a
 * two-column key/value grid. ShowProperties fills both views from the same properties. Edits come
 * out as signals: valueChanged from the friendly editor and gridValueChanged from the grid. The
 * controller answers with ShowGridValue or RefreshFriendly. m_filling silences the grid's
 * itemChanged while the page writes cells itself, so only the user's edits are reported.
 */
#include "gui/servers/ConfigEditorPage.h"

#include "core/servers/ConfigEditor.h"
#include "core/servers/ServerProperties.h"
#include "gui/servers/FriendlyConfigView.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int KeyColumn = 0;
constexpr int ValueColumn = 1;

} // namespace

ConfigEditorPage::ConfigEditorPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ConfigEditorPage"));

    m_banner = new QLabel(QString::fromLatin1(ConfigEditor::ReadOnlyBanner), this);
    m_banner->setObjectName(QStringLiteral("ReadOnlyBanner"));
    m_banner->setAlignment(Qt::AlignCenter);
    m_banner->setStyleSheet(QStringLiteral("QLabel#ReadOnlyBanner { background: #4a3a12; color: #ffd66b; "
                                           "border: 1px solid #7a5f1c; border-radius: 5px; padding: 8px; "
                                           "font-weight: 600; }"));
    m_banner->hide();

    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("ConfigEditorBar"));
    m_friendlyCheck = new QCheckBox(QString::fromLatin1(FriendlyViewCaption), m_bar);
    m_friendlyCheck->setObjectName(QStringLiteral("FriendlyViewCheckBox"));
    // The page starts checked with the friendly view current; SetFriendlyView later applies the
    // stored preference.
    m_friendlyCheck->setChecked(true);
    m_reload = new QPushButton(QStringLiteral("Reload"), m_bar);
    m_reload->setObjectName(QStringLiteral("ConfigReloadButton"));
    m_reload->setAutoDefault(false);
    m_save = new QPushButton(QStringLiteral("Save"), m_bar);
    m_save->setObjectName(QStringLiteral("ConfigSaveButton"));
    m_save->setProperty("accent", true);
    m_save->setAutoDefault(false);
    m_save->setMinimumWidth(88);
    // Save starts disabled and is enabled only through SetSaveEnabled.
    m_save->setEnabled(false);
    auto* bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(m_friendlyCheck);
    bar->addStretch(1);
    bar->addWidget(m_reload);
    bar->addWidget(m_save);

    m_friendly = new FriendlyConfigView;
    m_friendlyScroll = new QScrollArea(this);
    m_friendlyScroll->setObjectName(QStringLiteral("FriendlyEditorScroll"));
    m_friendlyScroll->setWidgetResizable(true);
    m_friendlyScroll->setFrameShape(QFrame::NoFrame);
    m_friendlyScroll->setWidget(m_friendly);

    m_grid = new QTableWidget(0, 2, this);
    m_grid->setObjectName(QStringLiteral("ConfigGrid"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Setting"), QStringLiteral("Value")});
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(26);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_grid->setStyleSheet(QStringLiteral("QHeaderView::section { padding: 4px 8px; background: #2a2a2a; border: none; "
                                         "border-right: 1px solid #3c3c3c; border-bottom: 1px solid #3c3c3c; "
                                         "font-weight: 600; }"));
    m_grid->horizontalHeader()->setSectionResizeMode(KeyColumn, QHeaderView::Interactive);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setColumnWidth(KeyColumn, 280);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setAlternatingRowColors(true);
    m_grid->setWordWrap(false);
    // Editing begins on a double click, F2, any typed key, or a click on a cell that is already
    // selected; only value cells can carry the editable flag.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);

    m_stack = new QStackedWidget(this);
    m_stack->addWidget(m_friendlyScroll);
    m_stack->addWidget(m_grid);
    m_stack->setCurrentWidget(m_friendlyScroll);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addWidget(m_banner);
    layout->addWidget(m_bar);
    layout->addWidget(m_stack, 1);

    connect(m_friendlyCheck, &QCheckBox::toggled, this, &ConfigEditorPage::OnFriendlyToggled);
    connect(m_save, &QPushButton::clicked, this, &ConfigEditorPage::saveRequested);
    connect(m_reload, &QPushButton::clicked, this, &ConfigEditorPage::reloadRequested);
    connect(m_grid, &QTableWidget::itemChanged, this, &ConfigEditorPage::OnGridItemChanged);
    connect(m_friendly, &FriendlyConfigView::valueChanged, this, &ConfigEditorPage::valueChanged);
}

void ConfigEditorPage::ShowProperties(const ServerProperties& properties, bool readOnly)
{
    // m_readOnly is kept for OnGridItemChanged, which drops edits while it is set.
    m_readOnly = readOnly;
    m_banner->setVisible(readOnly);
    m_bar->setVisible(!readOnly);
    m_friendly->setEnabled(!readOnly);

    // m_filling is set around the fill so the itemChanged signals raised by setItem are not
    // reported as the user's edits.
    m_filling = true;
    ClearConfigGrid();
    // One row per key, in the order the keys first stand in the file.
    m_grid->setRowCount(properties.Count());
    const Qt::ItemFlags keyFlags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // In read-only mode, value cells get the same flags as key cells, so neither column can be
    // edited.
    const Qt::ItemFlags valueFlags = readOnly ? keyFlags : keyFlags | Qt::ItemIsEditable;
    int row = 0;
    for (const ServerProperties::Setting& setting : properties.Settings()) {
        auto* key = new QTableWidgetItem(setting.Key);
        key->setFlags(keyFlags);
        auto* value = new QTableWidgetItem(setting.Value);
        value->setFlags(valueFlags);
        m_grid->setItem(row, KeyColumn, key);
        m_grid->setItem(row, ValueColumn, value);
        ++row;
    }
    m_filling = false;
    m_friendly->FillFriendlyEditor(properties);
    // A fresh fill has nothing to save; OnLoaded then sets Save from the editor's modified state.
    m_save->setEnabled(false);
}

void ConfigEditorPage::ClearConfigGrid()
{
    // A row count of 0 deletes every item but keeps the header labels.
    m_grid->setRowCount(0);
}

void ConfigEditorPage::RefreshFriendly(const ServerProperties& properties)
{
    m_friendly->FillFriendlyEditor(properties);
}

void ConfigEditorPage::ShowGridValue(const QString& key, const QString& value)
{
    // This is a linear search by key text. The first matching row is updated, and an unknown key
    // changes nothing. m_filling keeps the write from coming back as gridValueChanged and going
    // round through the controller into SetConfigValue again.
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        QTableWidgetItem* item = m_grid->item(row, KeyColumn);
        if (item && item->text() == key) {
            m_filling = true;
            m_grid->item(row, ValueColumn)->setText(value);
            m_filling = false;
            return;
        }
    }
}

void ConfigEditorPage::SetSaveEnabled(bool enabled)
{
    m_save->setEnabled(enabled);
}

void ConfigEditorPage::SetFriendlyView(bool friendly)
{
    // Blocking the check box's signals keeps toggled from reaching OnFriendlyToggled, so no
    // friendlyViewToggled is emitted for a value the program sets.
    const QSignalBlocker blocker(m_friendlyCheck);
    m_friendlyCheck->setChecked(friendly);
    ShowView(friendly);
}

bool ConfigEditorPage::FriendlyView() const
{
    return m_friendlyCheck->isChecked();
}

void ConfigEditorPage::OnFriendlyToggled(bool friendly)
{
    ShowView(friendly);
    // Only the user's toggles reach this point; the controller re-emits them as
    // friendlyViewChanged.
    emit friendlyViewToggled(friendly);
}

void ConfigEditorPage::ShowView(bool friendly)
{
    // The cast gives both branches of ?: the common type QWidget*.
    m_stack->setCurrentWidget(friendly ? static_cast<QWidget*>(m_friendlyScroll) : m_grid);
}

void ConfigEditorPage::OnGridItemChanged(QTableWidgetItem* item)
{
    // Ignored: the page's own writes (m_filling), any change while read-only, and any change
    // outside the value column.
    if (m_filling || m_readOnly || item->column() != ValueColumn)
        return;
    const QTableWidgetItem* key = m_grid->item(item->row(), KeyColumn);
    // The key is read from the same row; a row without a key item reports nothing.
    if (key)
        emit gridValueChanged(key->text(), item->text());
}
