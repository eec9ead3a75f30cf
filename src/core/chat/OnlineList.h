#pragma once

#include "core/platform/Result.h"

#include <QString>
#include <QStringList>

class ICommandRunner;

// The host's list of signed-in account users, "~/Servers/Data/Accounts/online.log": each name
// followed by a comma; carriage returns and line feeds anywhere in it mean nothing.
class OnlineList
{
public:
    static constexpr const char* FilePath = "~/Servers/Data/Accounts/online.log";

    // The names of the file's text: line breaks removed, split at commas, empty items kept.
    static QStringList Parse(const QString& text);
    // The file's text from its bytes (UTF-8, else one byte per character); a missing file is empty.
    static QString Decode(const QByteArray& bytes);

    // A shell snippet that prints the file's bytes (nothing when it does not exist).
    static QString ReadSnippet();

    // Reads the file in one command.
    static Result<QStringList> LoadOnlineList(ICommandRunner& runner);
};
