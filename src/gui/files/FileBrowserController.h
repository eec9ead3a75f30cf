#pragma once

#include "core/files/EditorFile.h"
#include "core/files/FileBrowser.h"
#include "core/platform/Result.h"

#include <QObject>
#include <QPointer>

#include <functional>

class FileBrowserPanel;
class RemoteFiles;
class ServerRegistry;
class TextEditorWindow;

// Wires the file browser's widgets to the core FileBrowser: asks the user through the program's
// boxes and dialogs, shows what each action came to, and opens the text editor windows.
//
// Two ways in: OpenFileBrowser (the "Files" tab: the server's home list behind the authorisation
// panel, which asks Authenticate) and BrowseFolder (the add-on manager's Browse: the add-on folder
// at once, confined to it, without Home).
class FileBrowserController : public QObject
{
    Q_OBJECT

public:
    FileBrowserController(RemoteFiles& files, const ServerRegistry& registry, QObject* parent = nullptr);
    ~FileBrowserController() override;

    FileBrowserPanel* Panel() const;
    FileBrowser& Browser() { return m_browser; }

    // The guard of the authorisation panel: the access must allow administrator tasks, then the
    // security login (Done, Refused or Cancelled).
    void SetAuthenticate(std::function<Result<>()> authenticate) { m_authenticate = std::move(authenticate); }
    // Where editor windows are centred (the main window); the panel's window when none.
    void SetEditorParent(QWidget* window) { m_editorParent = window; }

    // The "Files" tab was chosen.
    void OpenFileBrowser();
    // Browse: the browser shows folder (a host path) and cannot leave it.
    void BrowseFolder(const QString& folder);
    // Another server was opened: nothing of the last one stays, the panel is locked again.
    void Reset();

    // The text editor windows open now.
    QList<TextEditorWindow*> Editors() const;
    // Closes them all, each asking about its unsaved changes; false when one stays open.
    bool CloseEditors();

    // The actions, as the buttons, keys and double clicks run them.
    void AuthorisationClick();
    void Home();
    void DirectoryUp();
    void DeleteItem();
    void CreateFolder();
    void CreateFile();
    void EditItem();
    void Upload();
    void DownloadFromCloud();
    void Download();
    void UnzipFile();
    void RenameItem();
    void CopyItem();
    void MoveItem();
    void OpenEntry(int index);
    void CopyPath();
    void TypeToSelect(const QString& typed);

private:
    // Shows the listing as the browser has it now, then what result came to.
    void Refresh();
    void Finish(const ResultBase& result);
    void UpdateBrowserButtons();
    int Selected() const;
    QString ServerPath() const;
    void CopyOrMove(bool move);
    TextEditorWindow* NewEditor(const QString& path, const QString& name);
    // The editor cannot take this file: say why and offer it as a download.
    void OfferDownload(int index, const TEditorLoad& load);

    FileBrowser m_browser;
    RemoteFiles& m_files;
    const ServerRegistry& m_registry;
    QPointer<FileBrowserPanel> m_panel;
    QPointer<QWidget> m_editorParent;
    QList<QPointer<TextEditorWindow>> m_editors;
    std::function<Result<>()> m_authenticate;
};
