#pragma once

#include "core/access/TAccess.h"
#include "core/access/TAccount.h"
#include "core/platform/Result.h"
#include "core/remotefs/SharedTextFile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class RemoteFiles;

// The accounts of the host as last loaded, with the online list, and the changes an administrator
// makes to them. One store serves the whole program: the account logins load it, the users manager
// loads and changes it, the Users page shows it.
//
// Account files are shared by everyone who manages users on the host. They are written whole and
// atomically, readable by the host user alone (600), under their host-side lock; an edit is written
// only while the file still holds what was read, and a move never replaces another account's file.
class AccountStore
{
public:
    // The longest user name in UTF-8 bytes: a file name has at most 255, and the account's lock file
    // ".<name>.lock" sits beside it.
    static constexpr int MaxUsernameBytes = 249;
    static constexpr const char* InvalidUsernameTitle = "Invalid username";

    explicit AccountStore(RemoteFiles& files);

    RemoteFiles& Files() { return m_files; }

    // The accounts as last loaded: the Active folder's files in the order listed, then the Inactive
    // folder's. Empty until the first load.
    const QList<TAccount>& Accounts() const { return m_accounts; }
    // The online list as last loaded.
    const QStringList& OnlineNames() const { return m_online; }

    // Replaces the account list with the host's two folders, in one command. On failure the list is
    // left as it was.
    Result<> LoadAccountList();
    // The same command also reads the online list.
    Result<> LoadAccountsAndOnline();
    // Reads the online list alone (one command).
    Result<> LoadOnlineList();
    // LoadAccountList, with the file of the enabled account Username read along in the same command
    // (a login needs both). None when there is no such account or its file was gone by then.
    Result<std::optional<TTextFile>> LoadAccountListAndFile(const QString& Username);

    // The first enabled account of exactly this name (the one a login uses), or none.
    const TAccount* FindEnabled(const QString& Username) const;
    // Whether an account of exactly this name is in the list, enabled or not.
    bool Exists(const QString& Username) const;

    // Whether Username can name an account file: not empty, no "/" or "\", no leading ".", no control
    // characters, not longer than MaxUsernameBytes. The failure says which rule it broke.
    static Result<> CheckUsername(const QString& Username);

    // Writes a new enabled account with access (its UserID becomes Username). Refuses a name that is
    // not usable; fails with Conflict when the host has an active file of that name already.
    Result<> AddAccount(const QString& Username, TAccess access, const QString& Password);
    // Rewrites account's own file (Active or Inactive) with access (its UserID becomes the user
    // name), provided it still holds what loaded was read from (Conflict otherwise).
    Result<> SaveAccount(const TAccount& account, TAccess access, const QString& Password, const TTextFile& loaded);
    // Moves account's file into the folder of enabled (nothing to do when it is there already).
    Result<> SetEnabled(const TAccount& account, bool enabled);
    Result<> DeleteAccount(const TAccount& account);

    // The text of one account file: the access text without host mode, enciphered with Password.
    static QString AccountFileText(const TAccess& access, const QString& Password);

    // The load command and the reading of its output (for tests and benchmarks).
    static QString ListCommand(bool withOnline);
    static bool ParseListing(const QByteArray& output, QList<TAccount>& accounts, QStringList* online);

private:
    Result<> load(bool withOnline);
    Result<> writeAccount(const QString& path, const TAccess& access, const QString& Password, const TTextFile& loaded,
                          const QString& what);

    RemoteFiles& m_files;
    QList<TAccount> m_accounts;
    QStringList m_online;
};
