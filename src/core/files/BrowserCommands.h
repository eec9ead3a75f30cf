#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The shell snippets of the file browser and the reading of their output.
//
// Confinement: every folder listed and every place an action reads or writes is resolved to its real
// path on the host (readlink), in the same command as the action, and must lie inside the real path
// of the browser's top folder. So neither "..", a sibling folder whose name merely begins like the
// top folder's, nor a symbolic link leads out of it.
class BrowserCommands
{
public:
    // Exit statuses of the checks, above every status of the tools the commands run.
    static constexpr int OutsideStatus = 111; // the place lies outside the top folder
    static constexpr int MissingStatus = 112; // the destination folder does not exist
    static constexpr int ExistsStatus = 113;  // an item of that name is there already
    static constexpr int GoneStatus = 114;    // the folder or item is not there (any more)
    static constexpr int NotAFileStatus = 115;

    // Sets var to the real path of path and ends the command with OutsideStatus unless it lies
    // inside top (top itself included). mustExist: path must exist (else GoneStatus); otherwise only
    // its folder must (a file about to be written).
    static QString Confine(const QString& top, const QString& path, const QString& var, bool mustExist);
    // Confine for RemoteFiles' check argument: the place path leads to (through a link, too) must
    // lie inside top.
    static QString Check(const QString& top, const QString& path);

    // The folder's entries, NUL-separated as "<type>/<name>" (find's %y: d for a folder).
    static QString Listing(const QString& top, const QString& folder);
    // The quick locations of the home list that exist, NUL-separated ("." for the server folder).
    static QString HomeListing(const QString& base);
    static const QStringList& QuickLocations();

    // An action followed by the listing of folder, in one command: the output starts with the
    // action's exit status and its error text, then the listing follows; the command's own exit
    // status is the listing's. action may use "$p", the real path of folder, and "$vt", the real
    // path of top.
    static QString WithListing(const QString& top, const QString& folder, const QString& action);

    // Actions on the item name of "$p" (see WithListing).
    static QString Delete(const QString& name, bool folder);
    static QString MakeFolder(const QString& name);
    static QString MakeFile(const QString& name);
    static QString Rename(const QString& name, const QString& newName);
    // The destination is checked first for existence, then against the top folder.
    static QString CopyOrMove(const QString& name, bool folder, const QString& destination, bool move);
    static QString Unzip(const QString& name);

    struct Output
    {
        bool Parsed = false;
        int ActionStatus = 0;
        QString ActionError;
        QStringList Folders; // names, in the host's order
        QStringList Files;   // names of entries that are no folder and not hidden
    };
    // Reads a listing (withAction: as WithListing prints it).
    static Output Parse(const QByteArray& output, bool withAction);
    // Reads the home listing: the quick locations that exist.
    static QStringList ParseHome(const QByteArray& output);
};
