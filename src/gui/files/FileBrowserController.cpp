/*
 * Ties the file browser panel to a FileBrowser model (m_browser) and to text editor windows. The
 * constructor connects panel buttons and signals to action methods, mostly through
 * ActionGuard::Run. Most actions check that the listing is not the home list and that an entry is
 * selected, ask the user through dialogs, then call one FileBrowser method returning a Result;
 * Finish redraws the panel from m_browser's items and path line and reports that Result. Editors
 * opened here are held as QPointers so deleted ones drop out.
 */
#include "gui/files/FileBrowserController.h"

#include "core/platform/SilentAbort.h"
#include "core/remotefs/RemoteFiles.h"
#include "core/servers/ServerRegistry.h"
#include "gui/files/FileBrowserPanel.h"
#include "gui/files/TextEditorWindow.h"
#include "gui/toolkit/ActionGuard.h"
#include "gui/toolkit/FileDialogs.h"
#include "gui/toolkit/InputBox.h"
#include "gui/toolkit/MessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

FileBrowserController::FileBrowserController(RemoteFiles& files, const ServerRegistry& registry, QObject* parent)
    : QObject(parent), m_browser(files), m_files(files), m_registry(registry)
{
    m_panel = new FileBrowserPanel;
    FileBrowserPanel* panel = m_panel;

    // wire accepts any button type: remove_pointer_t of the pointer's type names its class, so
    // QPushButton and QToolButton clicked signals are found alike, and a click calls the given
    // member function through ActionGuard::Run.
    const auto wire = [this](auto* button, void (FileBrowserController::*action)()) {
        connect(button, &std::remove_pointer_t<decltype(button)>::clicked, this,
                [this, action] { ActionGuard::Run([this, action] { (this->*action)(); }); });
    };
    wire(panel->DeleteItemButton(), &FileBrowserController::DeleteItem);
    wire(panel->UnzipFileButton(), &FileBrowserController::UnzipFile);
    wire(panel->EditItemButton(), &FileBrowserController::EditItem);
    wire(panel->HomeButton(), &FileBrowserController::Home);
    wire(panel->DirectoryUpButton(), &FileBrowserController::DirectoryUp);
    wire(panel->RenameItemButton(), &FileBrowserController::RenameItem);
    wire(panel->CopyItemButton(), &FileBrowserController::CopyItem);
    wire(panel->MoveItemButton(), &FileBrowserController::MoveItem);
    wire(panel->DownloadFromCloudButton(), &FileBrowserController::DownloadFromCloud);
    wire(panel->DownloadButton(), &FileBrowserController::Download);
    wire(panel->UploadButton(), &FileBrowserController::Upload);
    wire(panel->CreateFolderButton(), &FileBrowserController::CreateFolder);
    wire(panel->CreateFileButton(), &FileBrowserController::CreateFile);

    connect(panel, &FileBrowserPanel::authorisationClicked, this,
            [this] { ActionGuard::Run([this] { AuthorisationClick(); }); });
    connect(panel, &FileBrowserPanel::pathLineClicked, this, &FileBrowserController::CopyPath);
    connect(panel, &FileBrowserPanel::selectionChanged, this, &FileBrowserController::UpdateBrowserButtons);
    connect(panel, &FileBrowserPanel::entryOpened, this,
            [this](int index) { ActionGuard::Run([this, index] { OpenEntry(index); }); });
    connect(panel, &FileBrowserPanel::characterTyped, this, &FileBrowserController::TypeToSelect);
    // Keys work outside the home list and with an entry selected.
    connect(panel, &FileBrowserPanel::deleteKeyReleased, this, [this] {
        if (!m_browser.AtHome() && Selected() >= 0)
            ActionGuard::Run([this] { DeleteItem(); });
    });
    connect(panel, &FileBrowserPanel::renameKeyReleased, this, [this] {
        if (!m_browser.AtHome() && Selected() >= 0)
            ActionGuard::Run([this] { RenameItem(); });
    });
    // Fills the panel once at construction from whatever m_browser already holds.
    Refresh();
}

FileBrowserController::~FileBrowserController()
{
    // The panel belongs to the page it was put on; one that never was goes with the controller.
    if (m_panel && !m_panel->parent())
        delete m_panel;
}

FileBrowserPanel* FileBrowserController::Panel() const
{
    return m_panel;
}

QList<TextEditorWindow*> FileBrowserController::Editors() const
{
    QList<TextEditorWindow*> open;
    // Editors that have been deleted leave null QPointers, which are skipped.
    for (const QPointer<TextEditorWindow>& editor : m_editors) {
        if (editor)
            open << editor;
    }
    return open;
}

bool FileBrowserController::CloseEditors()
{
    for (TextEditorWindow* editor : Editors()) {
        // Stops at the first editor whose close() returns false, leaving later ones open.
        if (!editor->close())
            return false;
    }
    return true;
}

QString FileBrowserController::ServerPath() const
{
    const TServer server = m_registry.SelectedServer();
    // A selected server with no folder gives an empty path rather than GetPath()'s result.
    return server.Folder.isEmpty() ? QString() : server.GetPath();
}

int FileBrowserController::Selected() const
{
    // -1 when there is no panel, which every action reads as no selection.
    return m_panel ? m_panel->SelectedIndex() : -1;
}

// ---- Showing ----

void FileBrowserController::Refresh()
{
    if (!m_panel)
        return;
    m_panel->ShowListing(m_browser.BrowserItems, m_browser.PathLine());
    UpdateBrowserButtons();
}

void FileBrowserController::Finish(const ResultBase& result)
{
    // Redraws first, so the listing already shows the outcome when the result is reported.
    Refresh();
    ActionGuard::Report(result);
}

void FileBrowserController::UpdateBrowserButtons()
{
    // The browser decides which buttons fit the current folder and selection.
    if (m_panel)
        m_panel->SetButtons(m_browser.UpdateBrowserButtons(Selected()));
}

// ---- Ways in ----

void FileBrowserController::OpenFileBrowser()
{
    // Starts at the home list with the browser part hidden.
    m_panel->SetHomeVisible(true);
    m_panel->ShowBrowser(false);
    ActionGuard::Run([this] { Finish(m_browser.OpenFileBrowser(ServerPath())); });
}

void FileBrowserController::BrowseFolder(const QString& folder)
{
    // Opens one folder directly, with the home list hidden and the browser shown.
    m_panel->SetHomeVisible(false);
    m_panel->ShowBrowser(true);
    ActionGuard::Run([this, folder] { Finish(m_browser.OpenFolder(ServerPath(), folder)); });
}

void FileBrowserController::Reset()
{
    // Clears m_browser's state by hand back to HomePath with nothing listed, then shows the empty
    // home view.
    m_browser.BrowserBase.clear();
    m_browser.BrowserTop.clear();
    m_browser.BrowserPath = FileBrowser::HomePath;
    m_browser.BrowserItems.clear();
    m_browser.FileCount = 0;
    m_browser.FolderCount = 0;
    m_panel->ShowBrowser(false);
    m_panel->SetHomeVisible(true);
    Refresh();
}

void FileBrowserController::AuthorisationClick()
{
    // The server changed since the tab was opened: its home list first.
    if (m_browser.BrowserBase.isEmpty())
        Finish(m_browser.OpenFileBrowser(ServerPath()));
    // With no m_authenticate set this counts as cancelled; the browser part is shown only when
    // access is granted.
    const Result<> granted = m_authenticate ? m_authenticate() : Result<>::Cancelled();
    ActionGuard::Report(granted);
    if (granted.ok())
        m_panel->ShowBrowser(true);
}

// ---- Navigation ----

void FileBrowserController::Home()
{
    Finish(m_browser.Home());
}

void FileBrowserController::DirectoryUp()
{
    Finish(m_browser.DirectoryUp());
}

void FileBrowserController::OpenEntry(int index)
{
    // Ignores an index outside the listing, such as -1.
    if (index < 0 || index >= m_browser.BrowserItems.size())
        return;
    const TListItem item = m_browser.BrowserItems.at(index);
    if (item.IsFolder) {
        Finish(m_browser.NavigatePath(item.Path));
        return;
    }
    // A file opens only if its name is one the editor takes; others do nothing. It is selected
    // first because EditItem reads the selection, not this index.
    if (FileBrowser::OpensInEditor(item.Name)) {
        m_panel->Select(index);
        EditItem();
    }
}

void FileBrowserController::TypeToSelect(const QString& typed)
{
    // NextMatch gets the typed text and current selection; a negative answer leaves the selection
    // as it is.
    const int next = m_browser.NextMatch(typed, Selected());
    if (next >= 0)
        m_panel->Select(next);
}

void FileBrowserController::CopyPath()
{
    QApplication::clipboard()->setText(m_browser.BrowserPath);
}

// ---- Actions ----

void FileBrowserController::DeleteItem()
{
    const int index = Selected();
    if (m_browser.AtHome() || index < 0)
        return;
    const QString name = m_browser.BrowserItems.at(index).Name;
    // The item is deleted only on an explicit Yes.
    if (ShowDialog(QStringLiteral("Are you sure?"), FileBrowser::DeletePrompt(name), TDialogKind::Question,
                   TDialogButtons::YesNo) != mrYes)
        return;
    Finish(m_browser.DeleteItem(index));
}

void FileBrowserController::CreateFolder()
{
    if (m_browser.AtHome())
        return;
    QString name;
    if (!InputBox::Ask(QStringLiteral("Create Folder"), QStringLiteral("Type a name for your directory"), name))
        return;
    Finish(m_browser.CreateFolder(name));
}

void FileBrowserController::CreateFile()
{
    if (m_browser.AtHome())
        return;
    QString name;
    if (!InputBox::Ask(QStringLiteral("Create File"), QStringLiteral("Type a name for your file"), name))
        return;
    // Built from the current folder and the typed name before CreateFile, for the editor opened
    // afterwards.
    const QString path = m_browser.BrowserPath + name;
    const Result<> created = m_browser.CreateFile(name);
    Finish(created);
    // The editor is offered only after the file was made.
    if (!created.ok())
        return;
    if (ShowDialog(QStringLiteral("Open text editor?"),
                   QStringLiteral("Would you like to open the editor and edit this file?"), TDialogKind::Question,
                   TDialogButtons::YesNo) != mrYes)
        return;
    TextEditorWindow* editor = NewEditor(path, name);
    editor->OpenCreated();
    editor->show();
}

TextEditorWindow* FileBrowserController::NewEditor(const QString& path, const QString& name)
{
    // Editors belong to m_editorParent when set, else to the panel's top-level window, and are
    // centred on it.
    QWidget* parent = m_editorParent ? m_editorParent.data() : m_panel->window();
    auto* editor = new TextEditorWindow(m_files, path, name, m_browser.BrowserTop, parent);
    editor->CentreOn(parent);
    // Drops pointers to deleted editors so the list does not grow with every editor opened.
    m_editors.removeAll(nullptr);
    m_editors << editor;
    return editor;
}

void FileBrowserController::EditItem()
{
    const int index = Selected();
    if (m_browser.AtHome() || index < 0 || m_browser.BrowserItems.at(index).IsFolder)
        return;
    const TListItem item = m_browser.BrowserItems.at(index);
    TextEditorWindow* editor = NewEditor(item.Path, item.Name);
    Result<TEditorLoad> loaded = Result<TEditorLoad>::Cancelled();
    // If LoadFile throws, the editor made above is deleted before the exception goes on, so no
    // hidden window is left behind.
    try {
        loaded = editor->LoadFile();
    } catch (...) {
        delete editor;
        throw;
    }
    // A failed load or any content other than Text discards the editor; a successful load of such
    // content then offers a download instead.
    if (!loaded.ok() || loaded.value().Content != TEditorLoad::Text) {
        delete editor;
        ActionGuard::Report(loaded);
        if (loaded.ok())
            OfferDownload(index, loaded.value());
        return;
    }
    editor->show();
    editor->raise();
    editor->activateWindow();
}

void FileBrowserController::OfferDownload(int index, const TEditorLoad& load)
{
    const QString name = m_browser.BrowserItems.at(index).Name;
    // TooLarge names the file's size and EditorFile::MaxEditBytes, both through FormatByteSize;
    // any other content is called not a text file.
    const QString why = load.Content == TEditorLoad::TooLarge
                            ? QStringLiteral("\"%1\" is %2, too large for the text editor (it opens files up to %3).")
                                  .arg(name, RemoteFiles::FormatByteSize(load.Size),
                                       RemoteFiles::FormatByteSize(EditorFile::MaxEditBytes))
                            : QStringLiteral("\"%1\" is not a text file.").arg(name);
    if (ShowDialog(QStringLiteral("Cannot edit this file"), why + QStringLiteral(" Download it instead?"),
                   TDialogKind::Question, TDialogButtons::YesNo) != mrYes)
        return;
    // Download works on the selection, so the index is selected first.
    m_panel->Select(index);
    Download();
}

void FileBrowserController::Upload()
{
    if (m_browser.AtHome())
        return;
    const QStringList files = FileDialogs::OpenFileNames(m_panel, QStringLiteral("Upload file"), QString());
    if (files.isEmpty())
        return;
    // One failed file does not stop the others; a refusal does, after the listing is shown.
    Result<> refused = Result<>::Done();
    for (const QString& file : files) {
        const Result<> uploaded = m_browser.UploadFile(file);
        if (uploaded.refused()) {
            refused = uploaded;
            break;
        }
        ActionGuard::Report(uploaded);
    }
    // The listing is reloaded and shown even after a refusal; the refusal is reported before any
    // failure to reload.
    const Result<> listed = m_browser.LoadListing();
    Refresh();
    ActionGuard::Report(refused);
    ActionGuard::Report(listed);
}

void FileBrowserController::DownloadFromCloud()
{
    if (m_browser.AtHome())
        return;
    QString url;
    // Cancel or an empty URL stops here.
    if (!InputBox::Ask(QStringLiteral("Download from URL"), QStringLiteral("Enter the file URL to download."), url) ||
        url.isEmpty())
        return;
    // The name box starts with a name proposed from the URL, which the user may change; cancel or
    // an empty name stops.
    QString name = FileBrowser::ProposedName(url);
    if (!InputBox::Ask(QStringLiteral("File Name"), QStringLiteral("Enter the file name for the downloaded file"),
                       name) ||
        name.isEmpty())
        return;
    Finish(m_browser.DownloadFromCloud(url, name));
}

void FileBrowserController::Download()
{
    const int index = Selected();
    if (m_browser.AtHome() || index < 0)
        return;
    const TListItem item = m_browser.BrowserItems.at(index);
    QString local;
    if (item.IsFolder) {
        // A folder is saved as a zip, the dialog suggesting its name plus ".zip"; the chosen path
        // is then passed through FileBrowser::ZipName.
        local = FileDialogs::SaveFileName(m_panel, QStringLiteral("Download Folder"),
                                          QStringLiteral("Zip archives (*.zip)"), item.Name + ".zip");
        if (local.isEmpty())
            return;
        local = FileBrowser::ZipName(local);
    } else {
        local = FileDialogs::SaveFileName(m_panel, QStringLiteral("Download File"), QString(), item.Name);
        if (local.isEmpty())
            return;
    }
    // Reported without Finish, so the panel is not redrawn after a download.
    ActionGuard::Report(m_browser.DownloadItem(index, local));
}

void FileBrowserController::UnzipFile()
{
    const int index = Selected();
    if (m_browser.AtHome() || index < 0)
        return;
    Finish(m_browser.UnzipItem(index));
}

void FileBrowserController::RenameItem()
{
    const int index = Selected();
    if (m_browser.AtHome() || index < 0)
        return;
    const QString name = m_browser.BrowserItems.at(index).Name;
    QString newName = name;
    // The box starts with the current name; cancel or an empty name stops.
    if (!InputBox::Ask(QStringLiteral("Rename item"), FileBrowser::RenamePrompt(name), newName) || newName.isEmpty())
        return;
    Finish(m_browser.RenameItem(index, newName));
}

void FileBrowserController::CopyItem()
{
    CopyOrMove(false);
}

void FileBrowserController::MoveItem()
{
    CopyOrMove(true);
}

void FileBrowserController::CopyOrMove(bool move)
{
    const int index = Selected();
    if (index < 0 || m_browser.AtHome())
        return;
    const QString name = m_browser.BrowserItems.at(index).Name;
    // The destination box starts with the current folder path.
    QString destination = m_browser.BrowserPath;
    if (!InputBox::Ask(move ? QStringLiteral("Move Item") : QStringLiteral("Copy Item"),
                       FileBrowser::CopyPrompt(name, move), destination) ||
        destination.isEmpty())
        return;
    Finish(move ? m_browser.MoveItem(index, destination) : m_browser.CopyItem(index, destination));
}
