/*
 * Builds the server-software tab and keeps it in step with data passed in from outside. ShowServer
 * fills the two version labels, and ShowItems rebuilds the library list, its count caption and the
 * error line. The page never acts on its own: the reload, download and install controls only emit
 * signals, and install passes along the selected item's name. Install stays disabled until a click
 * selects an item, and each ShowItems or ClearSelection call disables it again, so a rebuilt list
 * keeps no stale selection.
 */
#include "gui/servers/SoftwarePage.h"

#include "core/servers/ServerRegistry.h"
#include "gui/servers/ElidedLabel.h"
#include "gui/servers/SoftwareListDelegate.h"
#include "gui/toolkit/SectionHeading.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A circular arrow (reload) or an arrow into a tray (download).
QIcon toolIcon(bool reload, const QColor& color)
{
    // The icon is drawn at 32x32 and shown at 20x20 through setIconSize, so it is always scaled
    // down for display.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (reload) {
        // Qt arc angles are in sixteenths of a degree. The arc starts at 70 degrees and sweeps
        // 290, which leaves a 70-degree gap at the upper right where the arrowhead sits.
        p.drawArc(QRectF(7, 7, 18, 18), 70 * 16, 290 * 16);
        QPainterPath arrow;
        arrow.moveTo(20.5, 3.5);
        arrow.lineTo(20.5, 12.5);
        arrow.lineTo(12.5, 8.5);
        arrow.closeSubpath();
        // The arrowhead is filled rather than stroked, so the pen is switched off and the brush
        // takes the colour.
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPath(arrow);
    } else {
        // Download: a vertical shaft and two strokes meeting at its foot form the arrow, and the
        // last three lines form an open tray below it.
        p.drawLine(QPointF(16, 5), QPointF(16, 19));
        p.drawLine(QPointF(10, 13.5), QPointF(16, 19.5));
        p.drawLine(QPointF(22, 13.5), QPointF(16, 19.5));
        p.drawLine(QPointF(7, 21), QPointF(7, 26));
        p.drawLine(QPointF(7, 26), QPointF(25, 26));
        p.drawLine(QPointF(25, 26), QPointF(25, 21));
    }
    return QIcon(pixmap);
}

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Every caption shares this object name, which sets captions apart from the value labels.
    label->setObjectName(QStringLiteral("MutedText"));
    return label;
}

QToolButton* toolButton(const QString& name, const QString& hint, bool reload, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    // parent must not be null, because its palette gives the icon colour. That colour is baked
    // into the pixmap here and does not follow later palette changes.
    button->setIcon(toolIcon(reload, parent->palette().color(QPalette::ButtonText)));
    button->setIconSize(QSize(20, 20));
    button->setFixedSize(34, 32);
    return button;
}

} // namespace

SoftwarePage::SoftwarePage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SoftwarePage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(14);

    auto* installed = new QGroupBox(QStringLiteral("Installed software"), this);
    installed->setObjectName(QStringLiteral("InstalledSoftwareGroup"));
    auto* form = new QFormLayout(installed);
    form->setContentsMargins(16, 14, 16, 14);
    form->setHorizontalSpacing(18);
    form->setVerticalSpacing(8);
    // The value labels are created empty and are filled only by ShowServer.
    m_serverVersion = new ElidedLabel(installed);
    m_serverVersion->setObjectName(QStringLiteral("SoftwareServerVersion"));
    m_software = new ElidedLabel(installed);
    m_software->setObjectName(QStringLiteral("SoftwareVersion"));
    form->addRow(caption(QStringLiteral("Minecraft Server:"), installed), m_serverVersion);
    form->addRow(caption(QStringLiteral("Software Version:"), installed), m_software);
    layout->addWidget(installed);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new SectionHeading(QStringLiteral("Software library"), this));
    // The count caption starts empty; only ShowItems fills it.
    m_count = caption(QString(), this);
    m_count->setObjectName(QStringLiteral("SoftwareCount"));
    header->addWidget(m_count);
    // The stretch pushes the reload and download buttons to the right end of the header row.
    header->addStretch();
    m_reload = toolButton(QStringLiteral("ReloadSoftwareButton"), QString::fromLatin1(ReloadHint), true, this);
    m_download = toolButton(QStringLiteral("DownloadSoftwareButton"), QString::fromLatin1(DownloadHint), false, this);
    header->addWidget(m_reload);
    header->addWidget(m_download);
    layout->addLayout(header);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("SoftwareList"));
    // The delegate is parented to the list, so it is deleted with the list.
    m_list->setItemDelegate(new SoftwareListDelegate(m_list));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setMouseTracking(true);
    m_list->setFrameShape(QFrame::NoFrame);
    // Uniform sizes let the view use one row's size hint for every row, which fits the delegate's
    // fixed row height.
    m_list->setUniformItemSizes(true);
    // Stretch factor 1 gives the list all the spare height of the page.
    layout->addWidget(m_list, 1);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("SoftwareLoadError"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: #ff8a80;"));
    // The error line stays hidden until ShowItems receives a non-empty error.
    m_error->hide();
    layout->addWidget(m_error);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_install = new QPushButton(QStringLiteral("Install Software"), this);
    m_install->setObjectName(QStringLiteral("InstallSoftwareButton"));
    m_install->setProperty("accent", true);
    m_install->setEnabled(false);
    buttons->addWidget(m_install);
    layout->addLayout(buttons);

    // On each click the button is enabled only if an item is then selected and has a non-empty
    // name in NameRole.
    connect(m_list, &QListWidget::itemClicked, this, [this] { m_install->setEnabled(!SelectedItem().isEmpty()); });
    // The name is read when the button is pressed, so it reflects the selection at that moment.
    connect(m_install, &QPushButton::clicked, this, [this] { emit installRequested(SelectedItem()); });
    connect(m_reload, &QToolButton::clicked, this, &SoftwarePage::reloadRequested);
    connect(m_download, &QToolButton::clicked, this, &SoftwarePage::downloadRequested);
}

void SoftwarePage::ShowServer(const TServer& server)
{
    m_serverVersion->setText(server.Version);
    m_software->setText(server.Software);
}

void SoftwarePage::ShowItems(const QVector<TSoftwareItem>& items, const QString& error)
{
    // clear() deletes the old items; the new ones are then added in the order given.
    m_list->clear();
    for (const TSoftwareItem& entry : items) {
        // The visible text is ServerRegistry's display name. The raw name goes into NameRole,
        // which SelectedItem returns, and into the tooltip.
        auto* item = new QListWidgetItem(ServerRegistry::SoftwareDisplayName(entry.Name), m_list);
        item->setData(SoftwareListDelegate::NameRole, entry.Name);
        item->setData(SoftwareListDelegate::FolderRole, entry.Folder);
        item->setToolTip(entry.Name);
    }
    // For example, 0 gives "0 items", 1 gives "1 item" and 3 gives "3 items".
    m_count->setText(items.size() == 1 ? QStringLiteral("1 item") : QStringLiteral("%1 items").arg(items.size()));
    m_error->setText(error);
    // An empty error hides the line, so a successful reload removes an earlier message.
    m_error->setVisible(!error.isEmpty());
    // Each rebuilt list starts unselected, with install disabled.
    ClearSelection();
}

void SoftwarePage::ClearSelection()
{
    m_list->clearSelection();
    // Resetting the current item as well leaves no row marked as current after the selection is
    // cleared.
    m_list->setCurrentItem(nullptr);
    m_install->setEnabled(false);
}

QString SoftwarePage::SelectedItem() const
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    // Single selection means at most one item can be selected. Its NameRole data is returned, not
    // its display text.
    return selected.isEmpty() ? QString() : selected.first()->data(SoftwareListDelegate::NameRole).toString();
}
