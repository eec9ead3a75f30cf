/*
 * Builds a two-page stacked widget, an authorisation page and the browser page, and starts on the
 * authorisation page. The panel runs no file action itself: it shows the listing and button states
 * it is handed through ShowListing and SetButtons, and turns what the user does into signals. All
 * of that input comes through one event filter, installed on the authorisation widgets, the path
 * line and the list. Left-button releases become click signals, and keys in the list become
 * delete, rename, open and type-to-select signals. Row numbers in entryOpened, SelectedIndex and
 * Select are positions in the items vector last passed to ShowListing, because the rows are added
 * in that order.
 */
#include "gui/files/FileBrowserPanel.h"

#include "core/access/AccessGuards.h"
#include "gui/files/BrowserIcons.h"
#include "gui/toolkit/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// An icon-only button for the title bar. With no caption, the hint is both its tooltip and its
// accessible name. NoFocus means a click does not take keyboard focus from the list, so the list's
// keys keep reaching the event filter.
QToolButton* toolButton(QWidget* parent, const QString& name, const QString& hint, BrowserIcons::Tool tool)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    button->setIcon(BrowserIcons::ToolIcon(tool));
    button->setIconSize(QSize(22, 22));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// A captioned button for the bottom bar. Like the tool buttons it never takes focus, so the list
// keeps its keys.
QPushButton* barButton(QWidget* parent, const QString& name, const QString& caption, BrowserIcons::Tool tool)
{
    auto* button = new QPushButton(BrowserIcons::ToolIcon(tool), caption, parent);
    button->setObjectName(name);
    button->setIconSize(QSize(18, 18));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

FileBrowserPanel::FileBrowserPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FileBrowserPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    // The Make functions set the member pointers that eventFilter compares against. Both pages
    // must be in the stack before ShowBrowser picks one of them.
    m_authorisation = MakeAuthorisationPanel();
    m_browser = MakeBrowserPanel();
    m_stack->addWidget(m_authorisation);
    m_stack->addWidget(m_browser);
    layout->addWidget(m_stack);
    // Starts locked; the browser page appears only through ShowBrowser(true).
    ShowBrowser(false);
}

QWidget* FileBrowserPanel::MakeAuthorisationPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("AuthorisationPanel"));
    // The whole authorisation page acts as one big button.
    panel->setCursor(Qt::PointingHandCursor);
    auto* layout = new QVBoxLayout(panel);
    layout->addStretch(2);
    m_authorisationIcon = new QLabel(panel);
    m_authorisationIcon->setObjectName(QStringLiteral("AuthorisationIcon"));
    m_authorisationIcon->setPixmap(BrowserIcons::LockPicture(64));
    m_authorisationIcon->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_authorisationIcon);
    m_authorisationText = new QLabel(QString::fromLatin1(AccessGuards::FileBrowserLockedText), panel);
    m_authorisationText->setObjectName(QStringLiteral("AuthorisationText"));
    m_authorisationText->setAlignment(Qt::AlignCenter);
    m_authorisationText->setWordWrap(true);
    layout->addWidget(m_authorisationText);
    layout->addStretch(3);
    // Each of the three gets the filter, so a release on the background, the icon or the text is
    // caught whichever of them receives it.
    for (QWidget* clickable :
         {panel, static_cast<QWidget*>(m_authorisationIcon), static_cast<QWidget*>(m_authorisationText)})
        clickable->installEventFilter(this);
    return panel;
}

QWidget* FileBrowserPanel::MakeBrowserPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("BrowserPanel"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(6);

    auto* top = new QHBoxLayout;
    top->setSpacing(2);
    auto* title = new QLabel(QString::fromLatin1(Title), panel);
    title->setObjectName(QStringLiteral("BrowserTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    // The title is 15% larger than the default font; for example, 10 pt becomes 11.5 pt.
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    title->setFont(bold);
    top->addWidget(title);
    top->addStretch(1);
    m_delete = toolButton(panel, "DeleteItemButton", "Delete Item", BrowserIcons::Delete);
    m_unzip = toolButton(panel, "UnzipFileButton", "Unzip file", BrowserIcons::Unzip);
    m_edit = toolButton(panel, "EditItemButton", "Edit Item", BrowserIcons::Edit);
    m_home = toolButton(panel, "HomeButton", "Home", BrowserIcons::Home);
    m_up = toolButton(panel, "DirectoryUpButton", "Directory up", BrowserIcons::Up);
    m_rename = toolButton(panel, "RenameItemButton", "Rename Item", BrowserIcons::Rename);
    m_copy = toolButton(panel, "CopyItemButton", "Copy Item", BrowserIcons::Copy);
    m_move = toolButton(panel, "MoveItemButton", "Move Item", BrowserIcons::Move);
    // The stretch before this loop pushes the buttons to the right end of the bar, in the order
    // listed here.
    for (QToolButton* button : {m_delete, m_unzip, m_edit, m_home, m_up, m_rename, m_copy, m_move})
        top->addWidget(button);
    layout->addLayout(top);

    m_pathLine = new QLabel(panel);
    m_pathLine->setObjectName(QStringLiteral("PathLine"));
    m_pathLine->setCursor(Qt::PointingHandCursor);
    m_pathLine->setToolTip(QStringLiteral("Click to copy the path"));
    // Plain text, so a path that contains markup characters is shown as it is.
    m_pathLine->setTextFormat(Qt::PlainText);
    QPalette muted = m_pathLine->palette();
    muted.setColor(QPalette::WindowText, Theme::MutedText());
    m_pathLine->setPalette(muted);
    m_pathLine->installEventFilter(this);
    layout->addWidget(m_pathLine);

    m_list = new QListWidget(panel);
    m_list->setObjectName(QStringLiteral("BrowserList"));
    m_list->setIconSize(QSize(24, 24));
    // Entries are never edited in place. F2 becomes renameKeyReleased instead.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setUniformItemSizes(true);
    m_list->setSpacing(1);
    m_list->installEventFilter(this);
    layout->addWidget(m_list, 1);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &FileBrowserPanel::selectionChanged);
    // A double click is reported as the row number, which matches the index in the listing last
    // shown.
    connect(m_list, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { emit entryOpened(m_list->row(item)); });

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(6);
    m_cloud = barButton(panel, "DownloadFromCloudButton", "Download from cloud", BrowserIcons::CloudDownload);
    m_download = barButton(panel, "DownloadButton", "Download", BrowserIcons::Download);
    m_upload = barButton(panel, "UploadButton", "Upload", BrowserIcons::Upload);
    m_createFolder = barButton(panel, "CreateFolderButton", "Create Folder", BrowserIcons::NewFolder);
    m_createFile = barButton(panel, "CreateFileButton", "Create File", BrowserIcons::NewFile);
    for (QPushButton* button : {m_cloud, m_download, m_upload, m_createFolder, m_createFile})
        bottom->addWidget(button);
    // The trailing stretch keeps the bottom buttons at the left.
    bottom->addStretch(1);
    layout->addLayout(bottom);
    return panel;
}

void FileBrowserPanel::ShowBrowser(bool shown)
{
    m_stack->setCurrentWidget(shown ? m_browser : m_authorisation);
}

bool FileBrowserPanel::BrowserShown() const
{
    return m_stack->currentWidget() == m_browser;
}

void FileBrowserPanel::SetHomeVisible(bool visible)
{
    m_home->setVisible(visible);
}

// Rebuilds the list from scratch, one row per entry, with the full path as the row's tooltip.
// Clearing also drops the selection, so a row that should stay selected must be set again with
// Select afterwards.
void FileBrowserPanel::ShowListing(const QVector<TListItem>& items, const QString& pathLine)
{
    m_list->clear();
    for (const TListItem& entry : items) {
        auto* item = new QListWidgetItem(BrowserIcons::ItemIcon(entry.ImageIndex), entry.Name, m_list);
        item->setToolTip(entry.Path);
    }
    m_pathLine->setText(pathLine);
}

// Home and Directory up are not part of TBrowserButtons. Home is only shown or hidden through
// SetHomeVisible, and Up is never disabled here.
void FileBrowserPanel::SetButtons(const TBrowserButtons& buttons)
{
    m_cloud->setEnabled(buttons.DownloadFromCloud);
    m_createFolder->setEnabled(buttons.CreateFolder);
    m_createFile->setEnabled(buttons.CreateFile);
    m_upload->setEnabled(buttons.Upload);
    m_rename->setEnabled(buttons.Rename);
    m_delete->setEnabled(buttons.Delete);
    m_download->setEnabled(buttons.Download);
    m_unzip->setEnabled(buttons.Unzip);
    m_edit->setEnabled(buttons.Edit);
    m_copy->setEnabled(buttons.Copy);
    m_move->setEnabled(buttons.Move);
}

int FileBrowserPanel::SelectedIndex() const
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    // With single selection there is at most one selected item; -1 means none.
    return selected.isEmpty() ? -1 : m_list->row(selected.first());
}

void FileBrowserPanel::Select(int index)
{
    // Out-of-range indexes, -1 among them, are ignored, so the current selection stays as it is.
    if (index < 0 || index >= m_list->count())
        return;
    m_list->setCurrentRow(index);
    m_list->scrollToItem(m_list->item(index));
}

bool FileBrowserPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Mouse releases are handled before the list check because the path line and the authorisation
    // widgets are not the list. Returning true consumes the click.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == m_pathLine) {
            emit pathLineClicked();
            return true;
        }
        if (watched == m_authorisation || watched == m_authorisationIcon || watched == m_authorisationText) {
            emit authorisationClicked();
            return true;
        }
    }
    if (watched != m_list)
        return QWidget::eventFilter(watched, event);

    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The list's own reactions to these keys (editing, opening on press, its own search) are
        // not ours: ours come on release or below.
        if (key->key() == Qt::Key_F2 || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
            key->key() == Qt::Key_Delete)
            return true;
        const QString text = key->text();
        // Printable text without Ctrl or Alt counts as typing. Shift still gets through, so "A"
        // and "_" arrive, and so does a space. Ctrl+C and similar shortcuts go on to the list.
        if (!text.isEmpty() && text.at(0).isPrint() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            emit characterTyped(text);
            return true;
        }
    } else if (event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        // While a key is held, the auto-repeated releases are skipped. Holding Delete or F2
        // therefore sends one signal, on the final real release.
        if (key->isAutoRepeat())
            return false;
        switch (key->key()) {
        case Qt::Key_Delete:
            emit deleteKeyReleased();
            return true;
        case Qt::Key_F2:
            emit renameKeyReleased();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter with no selection is still consumed, but nothing is opened.
            if (SelectedIndex() >= 0)
                emit entryOpened(SelectedIndex());
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
