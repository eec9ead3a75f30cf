/*
 * Builds the World page with two sub-tabs. "World File" holds a form of value labels that start as
 * the Unknown text, a combo box of world parts with "Delete!", and the download and upload
 * buttons. "World Data Packs" holds a list that cannot be selected. The buttons forward their
 * clicks as signals. ShowInfo fills the labels from a TWorldInfo and treats an empty ServerID as
 * nothing read, SetRunning controls Delete, and Field finds any label by its object name.
 */
#include "gui/content/WorldPage.h"

#include "core/content/WorldManager.h"
#include "core/content/WorldParts.h"
#include "gui/toolkit/SectionHeading.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Plain text, so paths and names are shown as they are and not read as rich text; they can be
// selected with the mouse and copied.
QLabel* valueLabel(const QString& objectName, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// autoDefault is off so Enter never presses these buttons; the width of 120 keeps the captions
// lined up.
QPushButton* button(const QString& caption, const QString& objectName, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(objectName);
    b->setAutoDefault(false);
    b->setMinimumWidth(120);
    return b;
}

// The text shown for every value that has not been read.
QString unknown()
{
    return QString::fromLatin1(WorldManager::Unknown);
}

} // namespace

WorldPage::WorldPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("WorldPage"));
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("WorldTabs"));
    m_tabs->setDocumentMode(true);

    // "World File"
    auto* file = new QWidget(m_tabs);
    file->setObjectName(QStringLiteral("WorldFilePage"));
    auto* fields = new QGroupBox(file);
    fields->setObjectName(QStringLiteral("WorldFields"));
    auto* form = new QFormLayout(fields);
    form->setLabelAlignment(Qt::AlignLeft);
    form->setHorizontalSpacing(18);
    form->setVerticalSpacing(8);
    form->setContentsMargins(16, 14, 16, 14);
    // These five labels have members because ShowInfo rewrites them; they show Unknown until then.
    m_path = valueLabel(QStringLiteral("WorldPath"), unknown(), fields);
    m_worldSize = valueLabel(QStringLiteral("WorldSize"), unknown(), fields);
    m_overworldSize = valueLabel(QStringLiteral("OverworldSize"), unknown(), fields);
    m_netherSize = valueLabel(QStringLiteral("NetherSize"), unknown(), fields);
    m_endSize = valueLabel(QStringLiteral("EndSize"), unknown(), fields);
    // The name and seed labels are set once from WorldManager and ShowInfo never changes them;
    // they can be reached only through Field, as "WorldName" and "WorldSeed".
    form->addRow(QStringLiteral("World Name:"),
                 valueLabel(QStringLiteral("WorldName"), QString::fromLatin1(WorldManager::WorldName), fields));
    form->addRow(QStringLiteral("Path:"), m_path);
    form->addRow(QStringLiteral("Seed:"), valueLabel(QStringLiteral("WorldSeed"), WorldManager::Seed, fields));
    form->addRow(QStringLiteral("World Size:"), m_worldSize);
    form->addRow(QStringLiteral("Overworld Size:"), m_overworldSize);
    form->addRow(QStringLiteral("Nether Size:"), m_netherSize);
    form->addRow(QStringLiteral("End Size:"), m_endSize);

    m_parts = new QComboBox(file);
    m_parts->setObjectName(QStringLiteral("WorldPartBox"));
    // Rows follow the order of WorldParts::PartNames, and DeletionIndex returns the row number, so
    // the row is used as the part's index; Overworld is chosen at the start.
    m_parts->addItems(WorldParts::PartNames());
    m_parts->setCurrentIndex(WorldParts::Overworld);
    m_parts->setMinimumWidth(200);
    m_delete = button(QStringLiteral("Delete!"), QStringLiteral("WorldDeleteButton"), file);
    auto* deletion = new QHBoxLayout;
    deletion->addWidget(m_parts);
    deletion->addWidget(m_delete);
    deletion->addStretch(1);

    m_download = button(QStringLiteral("Download World"), QStringLiteral("DownloadWorldButton"), file);
    m_upload = button(QStringLiteral("Upload World"), QStringLiteral("UploadWorldButton"), file);
    auto* transfer = new QHBoxLayout;
    transfer->addWidget(m_download);
    transfer->addWidget(m_upload);
    transfer->addStretch(1);

    auto* fileLayout = new QVBoxLayout(file);
    fileLayout->setContentsMargins(12, 12, 12, 12);
    fileLayout->setSpacing(10);
    fileLayout->addWidget(fields);
    fileLayout->addSpacing(6);
    fileLayout->addWidget(new SectionHeading(QStringLiteral("Deletion"), file));
    fileLayout->addLayout(deletion);
    fileLayout->addSpacing(6);
    fileLayout->addWidget(new SectionHeading(QStringLiteral("World file"), file));
    fileLayout->addLayout(transfer);
    fileLayout->addStretch(1);
    // World File is added first, at index 0, which ShowWorldFile relies on.
    m_tabs->addTab(file, QString::fromLatin1(WorldFileCaption));

    // "World Data Packs"
    auto* packs = new QWidget(m_tabs);
    packs->setObjectName(QStringLiteral("WorldDataPacksPage"));
    m_dataPacks = new QListWidget(packs);
    m_dataPacks->setObjectName(QStringLiteral("WorldDataPackList"));
    // The data-pack list only displays names; nothing in it can be selected.
    m_dataPacks->setSelectionMode(QAbstractItemView::NoSelection);
    m_dataPacks->setStyleSheet(QStringLiteral("QListWidget#WorldDataPackList::item { padding: 4px 2px; }"));
    auto* packsLayout = new QVBoxLayout(packs);
    packsLayout->setContentsMargins(12, 12, 12, 12);
    packsLayout->setSpacing(10);
    auto* packsText = new QLabel(QString::fromLatin1(WorldManager::DataPacksText), packs);
    packsText->setObjectName(QStringLiteral("WorldDataPacksText"));
    packsLayout->addWidget(packsText);
    packsLayout->addWidget(m_dataPacks, 1);
    m_tabs->addTab(packs, QString::fromLatin1(DataPacksCaption));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs);

    connect(m_delete, &QPushButton::clicked, this, &WorldPage::deleteClicked);
    connect(m_download, &QPushButton::clicked, this, &WorldPage::downloadClicked);
    connect(m_upload, &QPushButton::clicked, this, &WorldPage::uploadClicked);
}

void WorldPage::ShowInfo(const TWorldInfo& info)
{
    // For example, cleared info with an empty ServerID shows Unknown for the path and for all four
    // sizes.
    const bool read = !info.ServerID.isEmpty();
    // Sizes become text through WorldManager::SizeText only when something was read.
    const auto size = [read](qint64 bytes) { return read ? WorldManager::SizeText(bytes) : unknown(); };
    m_path->setText(read ? info.Path : unknown());
    m_worldSize->setText(size(info.WorldSize));
    m_overworldSize->setText(size(info.OverworldSize));
    m_netherSize->setText(size(info.NetherSize));
    m_endSize->setText(size(info.EndSize));
    // The list is replaced by info.DataPacks every time, even when nothing was read.
    m_dataPacks->clear();
    m_dataPacks->addItems(info.DataPacks);
}

void WorldPage::SetRunning(bool running)
{
    // Only Delete depends on the running state; Download and Upload stay enabled.
    m_delete->setEnabled(!running);
}

void WorldPage::ShowWorldFile()
{
    // Index 0 is the World File sub-tab.
    m_tabs->setCurrentIndex(0);
}

int WorldPage::DeletionIndex() const
{
    // The row of the combo box, -1 if it had no rows.
    return m_parts->currentIndex();
}

QLabel* WorldPage::Field(const QString& name) const
{
    // Searches all descendants by object name, for example "WorldSize"; gives null when no label
    // has that name.
    return findChild<QLabel*>(name);
}
