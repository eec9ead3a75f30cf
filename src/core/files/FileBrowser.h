#pragma once

#include "core/files/TListItem.h"
#include "core/platform/Result.h"

#include <QString>
#include <QStringList>
#include <QVector>

class RemoteFiles;

// Which of the browser's buttons may be used (the home list allows nothing but navigation).
struct TBrowserButtons
{
    bool DownloadFromCloud = false;
    bool CreateFolder = false;
    bool CreateFile = false;
    bool Upload = false;
    bool Rename = false;
    bool Delete = false;
    bool Download = false;
    bool Unzip = false;
    bool Edit = false;
    bool Copy = true; // always; they do nothing without a selected entry
    bool Move = true;
};

// The server file browser: one folder of a server at a time, confined to BrowserTop (the server's
// folder, or one add-on folder when opened from the add-on manager), and the actions on its entries.
// Every action is one command that also brings the new listing back; the places it touches are
// checked on the host against the real path of BrowserTop (see BrowserCommands).
class FileBrowser
{
public:
    static constexpr const char* HomePath = "home";

    static constexpr const char* SecurityRefusal = "That command violates security rules.";
    static constexpr const char* InvalidNameTitle = "Invalid name";
    static constexpr const char* ErrorTitle = "Error";

    explicit FileBrowser(RemoteFiles& files);

    // The state of the browser (see the Part's names).
    QString BrowserBase;             // the server's folder, "~/Servers/<folder>" without "/"
    QString BrowserTop;              // the confinement folder
    QString BrowserPath = HomePath;  // the folder shown, ending with "/", or "home"
    QVector<TListItem> BrowserItems; // folders first, then files
    int FileCount = 0;
    int FolderCount = 0;

    bool AtHome() const { return BrowserPath == QLatin1String(HomePath); }

    // The "Files" tab: the home list of the server whose folder is serverPath (TServer::GetPath).
    Result<> OpenFileBrowser(const QString& serverPath);
    // Browse from the add-on manager: the add-on folder is listed at once and is the top.
    Result<> OpenFolder(const QString& serverPath, const QString& folder);
    // Lists path (a folder or "home") and shows it; a folder that cannot be listed leaves the
    // browser where it was.
    Result<> NavigatePath(const QString& path);
    // Lists the folder shown again.
    Result<> LoadListing();
    // "Location: %S, %D Files, %D Folders".
    QString PathLine() const;
    TBrowserButtons UpdateBrowserButtons(int selected) const;

    Result<> Home();
    // The parent folder; nothing happens at the top (or above ~/Servers/).
    Result<> DirectoryUp();
    bool MayGoUpTo(const QString& parent) const;
    static QString ParentOf(const QString& path);

    // Opening an entry by double click or Enter: text files (by extension) open in the editor.
    static bool OpensInEditor(const QString& name);
    // Type-to-select: the next entry after selected (then once from the top) whose lower-cased
    // name begins with typed; -1 when none.
    int NextMatch(const QString& typed, int selected) const;

    // The actions on the entry at index (of BrowserItems) and on the folder shown. Each lists the
    // folder again afterwards.
    Result<> DeleteItem(int index);
    Result<> CreateFolder(const QString& name);
    Result<> CreateFile(const QString& name);
    Result<> RenameItem(int index, const QString& newName);
    Result<> CopyItem(int index, const QString& destination);
    Result<> MoveItem(int index, const QString& destination);
    Result<> UnzipItem(int index);
    Result<> DownloadFromCloud(const QString& url, const QString& name);
    // One local file into the folder shown (no listing: several go in a row, then LoadListing).
    Result<> UploadFile(const QString& localFile);
    // To this computer: a folder as a zip archive, a file as it is.
    Result<> DownloadItem(int index, const QString& localFile);

    // The check RemoteFiles runs before touching path: it must lead inside BrowserTop.
    QString Check(const QString& path) const;

    // One plain name: not empty, not "." or "..", no "/" and no control characters.
    static bool PlainName(const QString& name);
    static QString InvalidNameText(const QString& name);
    // The last segment of an address (after its last "/" or ":").
    static QString ProposedName(const QString& url);
    // The name chosen for a folder's archive, with ".zip" added unless it ends so.
    static QString ZipName(const QString& chosen);
    // The extension: the text from the last "." of the name (empty without one).
    static QString Extension(const QString& name);

    static QString DeletePrompt(const QString& name);
    static QString RenamePrompt(const QString& name);
    static QString CopyPrompt(const QString& name, bool move);

private:
    struct ActionTexts
    {
        QString Title;
        QString Failure;
    };

    bool ValidIndex(int index) const { return !AtHome() && index >= 0 && index < BrowserItems.size(); }
    // Runs action on the folder shown and takes the listing that comes back with it.
    Result<> RunAction(const QString& action, const ActionTexts& texts, const QString& name = QString());
    Result<> CopyOrMove(int index, const QString& destination, bool move);
    void ShowFolder(const QString& path, const QStringList& folders, const QStringList& files);
    void ShowHome(const QStringList& found);
    static Result<> ListingFailure(int status);

    RemoteFiles& m_files;
};
