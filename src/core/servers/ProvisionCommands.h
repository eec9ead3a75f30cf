#pragma once

#include "core/platform/Result.h"
#include "core/servers/TServer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

class ICommandRunner;

// One item of the server software library.
struct TSoftwareItem
{
    QString Name;
    bool Folder = false; // a folder whose contents form the installation; else a file (a jar)
};

// The host's answer to a prepare command: the service-script template and, for an ID or folder
// change, the server's present script, so that a failed change can put it back.
struct TScriptSources
{
    QByteArray Template;
    bool HasOldScript = false;
    QString OldMode; // octal permission bits of the old script, as stat prints them
    QByteArray OldScript;
};

// The shell commands that create, change and delete servers and install their software. Each is
// one command that checks what it relies on before it changes anything and, when a step fails,
// undoes the steps before it, so that the host is never left half-changed. Refusals (a check that
// failed) exit with RefusedExitStatus and say why on standard error; other failures say what the
// failing tool said.
//
// Every server folder these commands touch must be one real folder directly under ~/Servers (no
// link, not Data, Services or Temp); the host resolves and checks that itself, whatever the
// registry says.
class ProvisionCommands
{
public:
    static constexpr int RefusedExitStatus = 3;
    static constexpr const char* SoftwareFolder = "~/Servers/Data/Software";
    static constexpr const char* DeletePrefix = ".velmora-delete-";

    // Runs one of these commands and gives its standard output, or a failure titled title whose
    // text is what the host said: the refusal, or the failing tool's own error.
    static Result<QByteArray> Run(ICommandRunner& runner, const QString& command, const QString& title);
    // The service script of a server made from the template's bytes, in the template's encoding.
    static Result<QByteArray> ServiceScriptBytes(const QByteArray& templateBytes, const QString& id,
                                                 const QString& folder, const QString& title);

    // The library's items, NUL-separated with their kind, hidden names left out.
    static QString ListSoftware();
    // Items in name order; a name with a line break or a "/" (none can reach the list) is left out.
    static QVector<TSoftwareItem> ParseSoftwareList(const QByteArray& output);
    // Installs item into the server: a jar is copied beside server.jar and renamed over it only when
    // complete; a folder's contents (names not beginning with ".") are copied into a temporary
    // folder first and merged into the server folder only when all arrived; the old server.jar then
    // goes unless the folder brings its own. Refused while the server runs.
    static QString Install(const TServer& server, const QString& item);

    // Checks that a new server can be made (folder and script free, templates and software there,
    // the clone's source a real server folder) and prints the service-script template.
    static QString CreatePrepare(const TServer& entry, const QString& cloneFrom = QString());
    // Makes the folder, copies the template files, installs the software, copies the clone's
    // files and writes the service script; any failure removes the folder again.
    static QString CreateBuild(const TServer& entry, const QByteArray& script, const QString& cloneFrom = QString());
    // Removes what CreateBuild made (when the registry refused the new line).
    static QString CreateUndo(const TServer& entry);

    // Moves the server's folder and service script aside into a hidden folder of ~/Servers and
    // prints that folder's name; refused while the server runs or when the folder is not its own.
    static QString DeleteAside(const TServer& server);
    // The name DeleteAside printed, checked; empty when it is not one.
    static QString ParseDeleteAside(const QByteArray& output);
    static QString DeletePurge(const QString& aside);
    static QString DeleteUndo(const TServer& server, const QString& aside);

    // Checks for an ID or folder change (not running, new script or folder free, old folder its
    // own) and prints the template and the server's present script.
    static QString ChangeIDPrepare(const TServer& server, const QString& newID);
    static QString ChangeFolderPrepare(const TServer& server, const QString& newFolder);
    static bool ParseScriptSources(const QByteArray& output, TScriptSources& sources);
    // Writes the new ID's script, then removes the old one.
    static QString ChangeIDBuild(const TServer& server, const QString& newID, const QByteArray& script);
    static QString ChangeIDUndo(const TServer& server, const QString& newID, const TScriptSources& old);
    // Renames the folder, then replaces the script; a failed script write moves the folder back.
    static QString ChangeFolderBuild(const TServer& server, const QString& newFolder, const QByteArray& script);
    static QString ChangeFolderUndo(const TServer& server, const QString& newFolder, const TScriptSources& old);

private:
    static QString Script(const QStringList& lines);
};
