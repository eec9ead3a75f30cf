#pragma once

#include "core/access/TAccess.h"
#include "core/platform/Result.h"
#include "core/remotefs/SharedTextFile.h"

#include <QString>
#include <QStringList>

class RemoteFiles;

// One account of the host: a file named by the user name in the Active folder (enabled) or the
// Inactive folder (disabled). The file holds the account's access text without host mode,
// enciphered with the account's password; the password itself is stored nowhere.
class TAccount
{
public:
    static constexpr const char* ActiveFolder = "~/Servers/Data/Accounts/Active";
    static constexpr const char* InactiveFolder = "~/Servers/Data/Accounts/Inactive";
    static constexpr const char* IncorrectPasswordTitle = "Incorrect password";
    static constexpr const char* IncorrectPasswordText = "The password is incorrect.";

    QString Username;
    bool Enabled = true;

    // ActiveFolder or InactiveFolder.
    static QString Folder(bool enabled);
    // The account's file: its folder, "/", the user name.
    QString GetFileName() const;

    // The account file as the host holds it now, in one command. A file that is gone reads as empty
    // text with Exists false; a failed read fails with the host's error.
    Result<TTextFile> ReadFile(RemoteFiles& files) const;

    // ReadFile, then the access with Password. A wrong password (or a damaged file, or a file that
    // is gone) fails with the "Incorrect password" box; a failed read fails with its own error.
    Result<TAccess> GetAccess(RemoteFiles& files, const QString& Password) const;
    // The access of an account file's text, with the failure GetAccess gives for a wrong password.
    static Result<TAccess> AccessFromText(const QString& text, const QString& Password);

    // Whether Username is in the online list (exact comparison).
    bool Online(const QStringList& onlineList) const { return onlineList.contains(Username); }

    bool operator==(const TAccount& other) const { return Username == other.Username && Enabled == other.Enabled; }
    bool operator!=(const TAccount& other) const { return !(*this == other); }
};
