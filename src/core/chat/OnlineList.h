#pragma once

#include "core/platform/Result.h"

#include <QString>
#include <QStringList>

#include <functional>

class ICommandRunner;
class RemoteFiles;

// The host's list of signed-in account users, "~/Servers/Data/Accounts/online.log": each name
// followed by a comma; carriage returns and line feeds anywhere in it mean nothing. Every copy of the
// program on the host changes it, so a change is a read-change-write under the file's host-side lock
// that starts over when someone else wrote in between: two logins at once both stay in the file.
class OnlineList
{
public:
    static constexpr int UpdateTries = 30;
    static constexpr const char* FilePath = "~/Servers/Data/Accounts/online.log";

    // The names of the file's text: line breaks removed, split at commas, empty items kept.
    static QStringList Parse(const QString& text);
    // The file's text from its bytes (UTF-8, else one byte per character); a missing file is empty.
    static QString Decode(const QByteArray& bytes);
    // The file's text for names: every non-empty name followed by a comma, in order.
    static QString Rebuild(const QStringList& names);

    // The new text of the file after name has joined or left; text is what the file holds now.
    static QString WithName(const QString& text, const QString& name);
    static QString WithoutName(const QString& text, const QString& name);

    // A shell snippet that prints the file's bytes (nothing when it does not exist).
    static QString ReadSnippet();

    // Reads the file in one command.
    static Result<QStringList> LoadOnlineList(ICommandRunner& runner);

    // Adds name unless it is there already, and drops empty items (an account login). A file that
    // holds the same names already is left alone (Ignored). One read and one write. A name that
    // would read back as other names (a comma or a line break in it) is not added.
    static Result<> AddOnline(RemoteFiles& files, const QString& name);
    // Removes the first item equal to name (an account user's log-off). A file without it is only
    // tidied of empty items; one that needs no change is left alone (Ignored).
    static Result<> RemoveOnline(RemoteFiles& files, const QString& name);

private:
    static Result<> change(RemoteFiles& files, const std::function<QString(const QString&)>& edit);
};
