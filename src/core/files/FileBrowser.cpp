/*
 * Keeps the state of the host file browser and turns user requests into BrowserCommands run
 * through RemoteFiles. BrowserBase is the server folder, BrowserTop the folder nothing may leave,
 * BrowserPath the folder shown (or HomePath for the page of quick locations), and BrowserItems
 * with its two counts is the listing on screen. OpenFileBrowser or OpenFolder must set these
 * before any navigation, and every listing replaces the items through ShowHome or ShowFolder.
 * Actions are sent together with a fresh listing of BrowserPath in one command. Exit statuses from
 * the confinement checks become refusals or failure messages.
 */
#include "core/files/FileBrowser.h"

#include "core/files/BrowserCommands.h"
#include "core/remotefs/RemoteFiles.h"
#include "core/transport/ICommandRunner.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// One entry of the home page: the name shown, the folder relative to the server folder, and its
// image.
struct QuickLocation
{
    const char* Name;
    const char* Folder; // as BrowserCommands::QuickLocations lists it
    int Image;
};

// The order here is the order on the home page; a row is shown only when its Folder text is among
// the folders the home listing reported.
const QuickLocation QuickLocationTable[] = {
    {"Server Root", ".", TListItem::ServerRootImage},
    {"World Files", "world", TListItem::WorldImage},
    {"Mods", "mods", TListItem::ModsImage},
    {"Plugins", "plugins", TListItem::PluginsImage},
    {"Datapacks", "world/datapacks", TListItem::DatapacksImage},
};

// These are compared with a lower-cased extension, so they must be lower case to match.
const char* const EditorExtensions[] = {".txt", ".json", ".yml",    ".dat", ".properties",
                                        ".sh",  ".cfg",  ".mcmeta", ".ini"};

QString ExistsText(const QString& name)
{
    return QStringLiteral("There is already an item named \"%1\" there.").arg(name);
}

// The folder as the confinement compares it: with one trailing "/".
QString WithSlash(const QString& folder)
{
    // E.g. "/srv/a" becomes "/srv/a/", so "/srv/ab/" no longer starts with it.
    return folder.endsWith('/') ? folder : folder + '/';
}

} // namespace

FileBrowser::FileBrowser(RemoteFiles& files) : m_files(files) {}

// ---- Listing ----

Result<> FileBrowser::OpenFileBrowser(const QString& serverPath)
{
    // Here the top is the server folder exactly as given, without an added slash, and the view
    // starts at the home page.
    BrowserBase = serverPath;
    BrowserTop = serverPath;
    BrowserPath = HomePath;
    // The items are cleared first, so a failed listing never leaves the previous server's items on
    // screen.
    BrowserItems.clear();
    FileCount = 0;
    FolderCount = 0;
    return LoadListing();
}

Result<> FileBrowser::OpenFolder(const QString& serverPath, const QString& folder)
{
    // An empty folder opens nothing and changes no state.
    if (folder.isEmpty())
        return Result<>::Ignored();
    BrowserBase = serverPath;
    // The top folder gets one trailing slash, like the paths ShowFolder builds, so the first
    // listed path equals it.
    BrowserTop = WithSlash(folder);
    BrowserPath = BrowserTop;
    BrowserItems.clear();
    FileCount = 0;
    FolderCount = 0;
    return LoadListing();
}

Result<> FileBrowser::LoadListing()
{
    const Result<> listed = NavigatePath(BrowserPath);
    // The folder shown is gone or may not be shown: nothing of it stays on screen.
    if (!listed.ok() && listed.status() != TResultStatus::Ignored) {
        BrowserItems.clear();
        FileCount = 0;
        FolderCount = 0;
    }
    return listed;
}

Result<> FileBrowser::NavigatePath(const QString& path)
{
    if (path == QLatin1String(HomePath)) {
        // No server open: there is nothing to list.
        if (BrowserBase.isEmpty())
            return Result<>::Ignored();
        // The home listing only reports which quick locations exist below BrowserBase.
        const TCommandResult result = m_files.Runner().Run(BrowserCommands::HomeListing(BrowserBase));
        if (!result.ok())
            return ListingFailure(result.ExitStatus);
        BrowserPath = HomePath;
        ShowHome(BrowserCommands::ParseHome(result.StdOut));
        return Result<>::Done();
    }
    // Every folder listing is confined to BrowserTop, whichever way the path was reached.
    const TCommandResult result = m_files.Runner().Run(BrowserCommands::Listing(BrowserTop, path));
    const BrowserCommands::Output output = BrowserCommands::Parse(result.StdOut, false);
    // A zero exit status with unreadable output also counts as a failure; ListingFailure then sees
    // status 0 and gives the generic text.
    if (!result.ok() || !output.Parsed)
        return ListingFailure(result.ExitStatus);
    ShowFolder(path, output.Folders, output.Files);
    return Result<>::Done();
}

Result<> FileBrowser::ListingFailure(int status)
{
    // Only the two check statuses get their own texts; any other status, 0 included, gets the
    // generic one.
    if (status == BrowserCommands::OutsideStatus)
        return Result<>::Refused(SecurityRefusal);
    if (status == BrowserCommands::GoneStatus)
        return Result<>::Failure(QStringLiteral("The folder no longer exists."), QString::fromLatin1(ErrorTitle));
    return Result<>::Failure(QStringLiteral("The folder could not be listed."), QString::fromLatin1(ErrorTitle));
}

void FileBrowser::ShowHome(const QStringList& found)
{
    BrowserItems.clear();
    for (const QuickLocation& location : QuickLocationTable) {
        const QString folder = QString::fromLatin1(location.Folder);
        if (!found.contains(folder))
            continue;
        TListItem item;
        item.Name = QString::fromLatin1(location.Name);
        // E.g. with base "/srv/s", "." gives "/srv/s/" and "world/datapacks" gives
        // "/srv/s/world/datapacks/".
        item.Path = BrowserBase + "/" + (folder == "." ? QString() : folder + "/");
        item.ImageIndex = location.Image;
        item.IsFolder = true;
        BrowserItems << item;
    }
    FolderCount = BrowserItems.size();
    FileCount = 0;
}

void FileBrowser::ShowFolder(const QString& path, const QStringList& folders, const QStringList& files)
{
    BrowserPath = path;
    BrowserItems.clear();
    // Ordinal order: by character code, so upper case comes before lower case.
    QStringList sortedFolders = folders;
    QStringList sortedFiles = files;
    // QString's operator< compares UTF-16 code units, so "Zeta" sorts before "alpha".
    std::sort(sortedFolders.begin(), sortedFolders.end());
    std::sort(sortedFiles.begin(), sortedFiles.end());
    // Folder paths get a trailing slash and file paths none; path is expected to end with "/"
    // already.
    for (const QString& name : sortedFolders)
        BrowserItems << TListItem{name, TListItem::FolderImage, path + name + "/", true};
    for (const QString& name : sortedFiles)
        BrowserItems << TListItem{name, TListItem::FileImage, path + name, false};
    FolderCount = sortedFolders.size();
    FileCount = sortedFiles.size();
}

QString FileBrowser::PathLine() const
{
    return QStringLiteral("Location: %1, %2 Files, %3 Folders")
        .arg(BrowserPath, QString::number(FileCount), QString::number(FolderCount));
}

TBrowserButtons FileBrowser::UpdateBrowserButtons(int selected) const
{
    TBrowserButtons buttons;
    // On the home page only the entry buttons can be on, and they need a valid selection.
    const bool folder = !AtHome();
    const bool entry = ValidIndex(selected);
    buttons.DownloadFromCloud = folder;
    buttons.CreateFolder = folder;
    buttons.CreateFile = folder;
    buttons.Upload = folder;
    buttons.Rename = entry;
    buttons.Delete = entry;
    buttons.Download = entry;
    buttons.Unzip = entry && !BrowserItems.at(selected).IsFolder;
    // Edit is on for any selected file, whatever its extension; OpensInEditor is a separate test.
    buttons.Edit = buttons.Unzip;
    return buttons;
}

// ---- Navigation ----

Result<> FileBrowser::Home()
{
    return NavigatePath(HomePath);
}

QString FileBrowser::ParentOf(const QString& path)
{
    // E.g. "/a/b/c/" and "/a/b/c" both give "/a/b/"; a path with no "/" gives an empty string.
    QString parent = path;
    if (parent.endsWith('/'))
        parent.chop(1);
    return parent.left(parent.lastIndexOf('/') + 1);
}

bool FileBrowser::MayGoUpTo(const QString& parent) const
{
    // Never above the top folder; a folder whose name merely begins like the top folder's is not
    // inside it. "~/Servers/" itself is never reached either.
    if (parent.count('/') <= 2)
        return false;
    // E.g. "/srv/s/" has two slashes and is refused. With top "/srv/s", "/srv/s/w/" passes because
    // it starts with "/srv/s/", and so does the top itself. An empty top leaves only the slash
    // count as a limit.
    return BrowserTop.isEmpty() || parent.startsWith(WithSlash(BrowserTop));
}

Result<> FileBrowser::DirectoryUp()
{
    if (AtHome())
        return Result<>::Ignored();
    const QString parent = ParentOf(BrowserPath);
    if (!MayGoUpTo(parent))
        return Result<>::Ignored();
    return NavigatePath(parent);
}

QString FileBrowser::Extension(const QString& name)
{
    // E.g. "a.tar.gz" gives ".gz", ".bashrc" gives ".bashrc", and "Makefile" gives an empty
    // string; the case is kept.
    const int dot = name.lastIndexOf('.');
    return dot < 0 ? QString() : name.mid(dot);
}

bool FileBrowser::OpensInEditor(const QString& name)
{
    const QString extension = Extension(name).toLower();
    for (const char* known : EditorExtensions) {
        if (extension == QLatin1String(known))
            return true;
    }
    return false;
}

int FileBrowser::NextMatch(const QString& typed, int selected) const
{
    if (typed.isEmpty() || BrowserItems.isEmpty())
        return -1;
    const int count = BrowserItems.size();
    // E.g. with 5 items and item 3 selected, items 4, 0, 1, 2, 3 are tried, so the selected item
    // comes last. A selection out of range starts at 0.
    const int start = selected >= 0 && selected < count ? selected + 1 : 0;
    // From the entry after the selected one to the end, then once from the top.
    for (int step = 0; step < count; ++step) {
        const int i = (start + step) % count;
        // Only the name is lower-cased, so typed is matched exactly as it was given.
        if (BrowserItems.at(i).Name.toLower().startsWith(typed))
            return i;
    }
    return -1;
}

// ---- Names and texts ----

bool FileBrowser::PlainName(const QString& name)
{
    // A name must stay one entry of the current folder: "." and ".." would point elsewhere, and
    // "/" would reach into another folder.
    if (name.isEmpty() || name == "." || name == ".." || name.contains('/'))
        return false;
    for (const QChar c : name) {
        // C0 control characters and DEL are refused.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

QString FileBrowser::InvalidNameText(const QString& name)
{
    return QStringLiteral("\"%1\" cannot be used: a name must not be empty, \".\" or \"..\", and must not hold \"/\" "
                          "or control characters.")
        .arg(name);
}

QString FileBrowser::ProposedName(const QString& url)
{
    const int cut = qMax(url.lastIndexOf('/'), url.lastIndexOf(':'));
    return url.mid(cut + 1);
}

QString FileBrowser::ZipName(const QString& chosen)
{
    // Only the file name part is looked at, so "dir.v2/save" becomes "dir.v2/save.zip", while
    // "save.zip" stays as it is.
    return Extension(QFileInfo(chosen).fileName()) == QLatin1String(".zip") ? chosen : chosen + ".zip";
}

QString FileBrowser::DeletePrompt(const QString& name)
{
    return QStringLiteral("Are you sure you want to delete \"%1\"").arg(name);
}

QString FileBrowser::RenamePrompt(const QString& name)
{
    return QStringLiteral("Rename \"%1\" to:").arg(name);
}

QString FileBrowser::CopyPrompt(const QString& name, bool move)
{
    return QStringLiteral("%1 \"%2\" to the following folder:")
        .arg(move ? QStringLiteral("Move") : QStringLiteral("Copy"), name);
}

QString FileBrowser::Check(const QString& path) const
{
    // Builds the check argument for the transfers of RemoteFiles, confined to BrowserTop.
    return BrowserCommands::Check(BrowserTop, path);
}

// ---- Actions ----

Result<> FileBrowser::RunAction(const QString& action, const ActionTexts& texts, const QString& name)
{
    // The action and the listing of BrowserPath go as one command, so the view is refreshed even
    // when the action fails.
    const TCommandResult result = m_files.Runner().Run(BrowserCommands::WithListing(BrowserTop, BrowserPath, action));
    const BrowserCommands::Output output = BrowserCommands::Parse(result.StdOut, true);
    // Output that cannot be read tells neither the action's status nor the listing, so the view is
    // left as it was.
    if (!output.Parsed)
        return Result<>::Failure(texts.Failure, texts.Title);

    Result<> listed = Result<>::Done();
    // result's own exit status belongs to the listing, not to the action.
    if (result.ok()) {
        ShowFolder(BrowserPath, output.Folders, output.Files);
    } else {
        BrowserItems.clear();
        FileCount = 0;
        FolderCount = 0;
        listed = ListingFailure(result.ExitStatus);
    }

    // The action's status wins: a refused or failed action is reported even though the view was
    // already refreshed or cleared. A listing failure is returned only when the action succeeded.
    switch (output.ActionStatus) {
    case 0:
        return listed;
    case BrowserCommands::OutsideStatus:
        return Result<>::Refused(SecurityRefusal);
    case BrowserCommands::ExistsStatus:
        return Result<>::Failure(ExistsText(name), texts.Title);
    case BrowserCommands::MissingStatus:
        return Result<>::Failure(QStringLiteral("The destination folder does not exist!"), texts.Title);
    default:
        return Result<>::Failure(texts.Failure, texts.Title);
    }
}

Result<> FileBrowser::DeleteItem(int index)
{
    if (!ValidIndex(index))
        return Result<>::Ignored();
    // The item is copied because RunAction replaces BrowserItems while it runs.
    const TListItem item = BrowserItems.at(index);
    return RunAction(BrowserCommands::Delete(item.Name, item.IsFolder), {ErrorTitle, "Could not delete file."});
}

Result<> FileBrowser::CreateFolder(const QString& name)
{
    if (AtHome())
        return Result<>::Ignored();
    // A name is checked here, before any command is built.
    if (!PlainName(name))
        return Result<>::Failure(InvalidNameText(name), InvalidNameTitle);
    return RunAction(BrowserCommands::MakeFolder(name), {"Directory Error", "The folder could not be created."}, name);
}

Result<> FileBrowser::CreateFile(const QString& name)
{
    if (AtHome())
        return Result<>::Ignored();
    if (!PlainName(name))
        return Result<>::Failure(InvalidNameText(name), InvalidNameTitle);
    return RunAction(BrowserCommands::MakeFile(name), {"File Error", "The file could not be created."}, name);
}

Result<> FileBrowser::RenameItem(int index, const QString& newName)
{
    // Renaming to nothing or to the same name does nothing.
    if (!ValidIndex(index) || newName.isEmpty() || newName == BrowserItems.at(index).Name)
        return Result<>::Ignored();
    if (!PlainName(newName))
        return Result<>::Failure(InvalidNameText(newName), InvalidNameTitle);
    return RunAction(BrowserCommands::Rename(BrowserItems.at(index).Name, newName),
                     {"Rename Error", "The item could not be renamed."}, newName);
}

Result<> FileBrowser::CopyItem(int index, const QString& destination)
{
    return CopyOrMove(index, destination, false);
}

Result<> FileBrowser::MoveItem(int index, const QString& destination)
{
    return CopyOrMove(index, destination, true);
}

Result<> FileBrowser::CopyOrMove(int index, const QString& destination, bool move)
{
    if (!ValidIndex(index) || destination.isEmpty())
        return Result<>::Ignored();
    // The item is copied because item.Name reaches RunAction by reference, and RunAction clears
    // BrowserItems before it may build the exists message from that name.
    const TListItem item = BrowserItems.at(index);
    const QString title = move ? QStringLiteral("Move error") : QStringLiteral("Copy error");
    // The destination is a path rather than a name, so PlainName does not apply; its existence and
    // confinement are checked inside the command.
    return RunAction(BrowserCommands::CopyOrMove(item.Name, item.IsFolder, destination, move),
                     {title, move ? "The item could not be moved." : "The item could not be copied."}, item.Name);
}

Result<> FileBrowser::UnzipItem(int index)
{
    if (!ValidIndex(index) || BrowserItems.at(index).IsFolder)
        return Result<>::Ignored();
    const QString name = BrowserItems.at(index).Name;
    // The comparison is case-sensitive, so "a.ZIP" gets this message.
    if (Extension(name) != QLatin1String(".zip"))
        return Result<>::Failure(QStringLiteral("That file is not a Compressed (Zip) file!"),
                                 QStringLiteral("Unzip File"), TDialogKind::Information);
    return RunAction(BrowserCommands::Unzip(name), {"Unzip Error", "We could not unzip the file."});
}

Result<> FileBrowser::DownloadFromCloud(const QString& url, const QString& name)
{
    if (AtHome() || url.isEmpty() || name.isEmpty())
        return Result<>::Ignored();
    if (!PlainName(name))
        return Result<>::Failure(InvalidNameText(name), InvalidNameTitle);
    // BrowserPath ends with "/", so the name lands directly inside the folder shown.
    const QString path = BrowserPath + name;
    const bool ok = m_files.DownloadFile(url, path, Check(path));
    // The status is taken right after the download, before LoadListing runs its own command.
    const int status = m_files.LastExitStatus();
    // The folder is listed again whether or not the download worked; on success that listing's
    // result is returned.
    const Result<> listed = LoadListing();
    if (!ok) {
        if (status == BrowserCommands::OutsideStatus)
            return Result<>::Refused(SecurityRefusal);
        return Result<>::Failure(QStringLiteral("The file could not be downloaded."),
                                 QStringLiteral("Download Failed"));
    }
    return listed;
}

Result<> FileBrowser::UploadFile(const QString& localFile)
{
    if (AtHome())
        return Result<>::Ignored();
    const QString name = QFileInfo(localFile).fileName();
    if (!PlainName(name))
        return Result<>::Failure(InvalidNameText(name), InvalidNameTitle);
    const QString path = BrowserPath + name;
    // An upload does not re-list the folder here.
    if (m_files.Upload(localFile, path, Check(path)))
        return Result<>::Done();
    if (m_files.LastExitStatus() == BrowserCommands::OutsideStatus)
        return Result<>::Refused(SecurityRefusal);
    return Result<>::Failure(QStringLiteral("That file is either too large or the server refused the file."),
                             QStringLiteral("File upload failed"));
}

Result<> FileBrowser::DownloadItem(int index, const QString& localFile)
{
    if (!ValidIndex(index) || localFile.isEmpty())
        return Result<>::Ignored();
    const TListItem item = BrowserItems.at(index);
    // item.Path is the full path ShowFolder built, with a trailing slash for a folder.
    const bool ok = item.IsFolder ? m_files.DownloadFolder(item.Path, localFile, Check(item.Path))
                                  : m_files.Download(item.Path, localFile, Check(item.Path));
    if (ok)
        return Result<>::Done();
    if (m_files.LastExitStatus() == BrowserCommands::OutsideStatus)
        return Result<>::Refused(SecurityRefusal);
    return Result<>::Failure(item.IsFolder ? QStringLiteral("The folder could not be downloaded")
                                           : QStringLiteral("The file could not be downloaded"),
                             QString::fromLatin1(ErrorTitle));
}
