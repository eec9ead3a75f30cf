/*
 * Keeps the host's account list, read from one folder of active and one of inactive account files,
 * and, when asked, the list of online users; it also writes, moves and deletes account files
 * through RemoteFiles. ListCommand builds one shell command that prints NUL-ended marks and file
 * names; ParseListing checks the marks' order and rebuilds TAccount entries. The load methods
 * replace the cached lists only after both the command and the parse succeed. Writes go through
 * SharedTextFile with the stamp of an earlier read, so a change made meanwhile comes back as a
 * conflict. FindEnabled and Exists read the list of the last successful load.
 */
#include "core/access/AccountStore.h"

#include "core/chat/OnlineList.h"
#include "core/remotefs/RemoteFiles.h"
#include "core/remotefs/ShellQuote.h"
#include "core/transport/ICommandRunner.h"

namespace {

// Section marks of the listing: a file name can never hold a "/", so none of them is a name.
const QByteArray ActiveMark("/Active");
const QByteArray InactiveMark("/Inactive");
const QByteArray OnlineMark("/online");
// Between the listing and an account file read along with it.
const QByteArray FileMark("/file");

// Double quotes around a name, for the text of messages only; this is not shell quoting.
QString quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

} // namespace

AccountStore::AccountStore(RemoteFiles& files) : m_files(files) {}

// Example output: "/Active\0alice\0bob\0/Inactive\0carol\0", followed, when online is asked for,
// by "/online\0" and what the online snippet prints. A missing folder prints its mark alone.
QString AccountStore::ListCommand(bool withOnline)
{
    // Each folder's files that are neither folders nor hidden (the lock and temporary files of the
    // writes are), in the shell's collating order, each name ended by a NUL byte so that any name
    // comes through whole.
    QString command;
    // Active comes first, matching the order of marks that ParseListing requires.
    const QString folders[] = {TAccount::Folder(true), TAccount::Folder(false)};
    const QByteArray marks[] = {ActiveMark, InactiveMark};
    for (int i = 0; i < 2; ++i) {
        const QString folder = QuotePath(folders[i]);
        // The folder path goes through QuotePath; the marks are fixed text. find's %f prints the
        // base name of each file.
        command += "printf '%s\\0' '" + QString::fromLatin1(marks[i]) + "'; if [ -d " + folder + " ]; then find " +
                   folder + " -mindepth 1 -maxdepth 1 ! -type d ! -name '.*' -printf '%f\\0' | sort -z; fi; ";
    }
    if (withOnline)
        command += "printf '%s\\0' '" + QString::fromLatin1(OnlineMark) + "'; " + OnlineList::ReadSnippet();
    else
        command += "true";
    return command;
}

// Reads the output in states: before any mark, active names, inactive names, then the online part.
// A mark out of order, an empty token, a token holding "/" or a last token without its NUL makes
// the whole output fail, and accounts is then left unchanged. A non-null online requires the
// online mark; a null one refuses it.
bool AccountStore::ParseListing(const QByteArray& output, QList<TAccount>& accounts, QStringList* online)
{
    QList<TAccount> parsed;
    int section = -1; // 0 active, 1 inactive
    bool sawInactive = false;
    qsizetype pos = 0;
    while (pos < output.size()) {
        qsizetype end = output.indexOf('\0', pos);
        if (end < 0)
            return false;
        const QByteArray token = output.mid(pos, end - pos);
        pos = end + 1;
        if (token == ActiveMark && section == -1) {
            section = 0;
        } else if (token == InactiveMark && section == 0) {
            section = 1;
            sawInactive = true;
        } else if (token == OnlineMark && section == 1) {
            if (!online)
                return false;
            *online = OnlineList::Parse(OnlineList::Decode(output.mid(pos)));
            accounts = parsed;
            return true;
        } else if (section >= 0 && !token.isEmpty() && !token.contains('/')) {
            TAccount account;
            account.Username = QString::fromUtf8(token);
            account.Enabled = section == 0;
            parsed.append(account);
        } else {
            return false;
        }
    }
    // Reaching the end is valid only when the inactive mark was seen and no online part was asked
    // for.
    if (!sawInactive || online)
        return false;
    accounts = parsed;
    return true;
}

// When the command or the parse fails, m_accounts and m_online stay as they were; m_online is
// replaced only on a load with online.
Result<> AccountStore::load(bool withOnline)
{
    const TCommandResult result = m_files.Runner().Run(ListCommand(withOnline), false);
    const QString title = QStringLiteral("Could not load the accounts");
    if (!result.ok())
        return Result<>::Failure(result.ErrorText(), title);
    QList<TAccount> accounts;
    QStringList online;
    if (!ParseListing(result.StdOut, accounts, withOnline ? &online : nullptr))
        return Result<>::Failure(QStringLiteral("The host's list of accounts could not be read."), title);
    m_accounts = accounts;
    if (withOnline)
        m_online = online;
    return Result<>::Done();
}

Result<> AccountStore::LoadAccountList()
{
    return load(false);
}

Result<> AccountStore::LoadAccountsAndOnline()
{
    return load(true);
}

// Replaces only the online list; the account list stays as it was.
Result<> AccountStore::LoadOnlineList()
{
    const Result<QStringList> online = OnlineList::LoadOnlineList(m_files.Runner());
    if (!online)
        return Result<>::From(online);
    m_online = online.value();
    return Result<>::Done();
}

// Gets the listing and one active account's file in a single command. A failed command or listing
// is a failure; no enabled account by that name, or a file that could not be read or was missing,
// gives an empty optional; otherwise the file's text and stamp.
Result<std::optional<TTextFile>> AccountStore::LoadAccountListAndFile(const QString& Username)
{
    // Only a name that can be an account file is read along: nothing outside the folder is touched.
    const bool readable = CheckUsername(Username).ok();
    QString command = ListCommand(false);
    const QString path = TAccount::Folder(true) + QLatin1Char('/') + Username;
    if (readable) {
        // A file that cannot be read does not spoil the list: the login then reads it on its own and
        // says why it could not.
        command += "; printf '%s\\0' '" + QString::fromLatin1(FileMark) + "'; { " + SharedTextFile::ReadCommand(path) +
                   "; } 2>/dev/null || true";
    }
    const TCommandResult result = m_files.Runner().Run(command, false);
    const QString title = QStringLiteral("Could not load the accounts");
    if (!result.ok())
        return Result<std::optional<TTextFile>>::Failure(result.ErrorText(), title);

    QByteArray listing = result.StdOut;
    QByteArray file;
    if (readable) {
        // No listed name holds a "/", so the first mark after a name's end is the one printed.
        const QByteArray mark = QByteArray(1, '\0') + FileMark + QByteArray(1, '\0');
        // indexOf finds the NUL, the file mark and its NUL; everything after them is the file's
        // output.
        const qsizetype at = listing.indexOf(mark);
        if (at < 0)
            return Result<std::optional<TTextFile>>::Failure(
                QStringLiteral("The host's list of accounts could not be read."), title);
        file = listing.mid(at + mark.size());
        // Keeps the NUL that ends the last name. For "…carol\0/file\0DATA", at is the NUL after
        // carol, so the listing ends "carol\0" and file is "DATA".
        listing.truncate(at + 1);
    }
    QList<TAccount> accounts;
    if (!ParseListing(listing, accounts, nullptr))
        return Result<std::optional<TTextFile>>::Failure(
            QStringLiteral("The host's list of accounts could not be read."), title);
    m_accounts = accounts;
    // Looked up in the list just parsed; a disabled or unknown name does not use the file read
    // along.
    if (!FindEnabled(Username))
        return std::optional<TTextFile>();
    const Result<TTextFile> read = SharedTextFile::ParseRead(path, file);
    // Moved or rewritten between the listing and the read: the caller reads it on its own.
    if (!read || read.value().Stamp == RemoteFiles::MissingStamp)
        return std::optional<TTextFile>();
    return std::optional<TTextFile>(read.value());
}

// Points into m_accounts, so it is good only until the next successful load replaces the list.
const TAccount* AccountStore::FindEnabled(const QString& Username) const
{
    for (const TAccount& account : m_accounts) {
        if (account.Enabled && account.Username == Username)
            return &account;
    }
    return nullptr;
}

// Counts disabled accounts as well as enabled ones.
bool AccountStore::Exists(const QString& Username) const
{
    for (const TAccount& account : m_accounts) {
        if (account.Username == Username)
            return true;
    }
    return false;
}

// Checks run in order and the first failing one gives the text. The limit counts UTF-8 bytes: "Ωx"
// is 3 bytes although it has 2 letters.
Result<> AccountStore::CheckUsername(const QString& Username)
{
    const auto refuse = [](const QString& text) {
        return Result<>::Failure(text, QString::fromLatin1(InvalidUsernameTitle));
    };
    if (Username.isEmpty())
        return refuse(QStringLiteral("Please enter a username: it cannot be empty."));
    if (Username.contains(QLatin1Char('/')) || Username.contains(QLatin1Char('\\')))
        return refuse(QStringLiteral("A username cannot contain \"/\" or \"\\\"."));
    if (Username.startsWith(QLatin1Char('.')))
        return refuse(QStringLiteral("A username cannot begin with \".\"."));
    for (const QChar c : Username) {
        if (c.category() == QChar::Other_Control)
            return refuse(QStringLiteral("A username cannot contain line breaks, tabs or other control characters."));
    }
    const qsizetype bytes = Username.toUtf8().size();
    if (bytes > MaxUsernameBytes)
        return refuse(QStringLiteral("This username is too long: a username can have at most %1 bytes (it has %2; "
                                     "letters outside A-Z count as two or more).")
                          .arg(QString::number(MaxUsernameBytes), QString::number(bytes)));
    return Result<>::Done();
}

QString AccountStore::AccountFileText(const TAccess& access, const QString& Password)
{
    return access.ToString(Password);
}

// CheckRepresentable runs before anything is written. A conflict returns what as its text; another
// failure names the account and adds the write's own error.
Result<> AccountStore::writeAccount(const QString& path, const TAccess& access, const QString& Password,
                                    const TTextFile& loaded, const QString& what)
{
    const QString title = QStringLiteral("Could not save account");
    const Result<> representable = access.CheckRepresentable();
    if (!representable)
        return Result<>::Failure(representable.text(), title);
    SharedTextFile file(m_files);
    // The file is written with owner-only permissions.
    const Result<> written = file.Write(path, AccountFileText(access, Password), loaded, TFileMode::OwnerOnly);
    if (written.conflict())
        return Result<>::Conflict(what);
    if (!written)
        return Result<>::Failure(
            QStringLiteral("The account %1 was not saved.\n\n%2").arg(quoted(access.UserID), written.text()), title);
    return written;
}

// UserID is set to the username, so the file's contents name the same account as its file name.
Result<> AccountStore::AddAccount(const QString& Username, TAccess access, const QString& Password)
{
    const Result<> usable = CheckUsername(Username);
    if (!usable)
        return usable;
    access.UserID = Username;
    TAccount account;
    account.Username = Username;
    account.Enabled = true;
    // Written only where no file is yet: an account someone else has just made is never replaced.
    TTextFile none;
    none.Stamp = RemoteFiles::MissingStamp;
    return writeAccount(account.GetFileName(), access, Password, none,
                        QStringLiteral("An account named %1 was made by someone else meanwhile; nothing was saved.")
                            .arg(quoted(Username)));
}

// loaded is the file as read before; when the host's copy no longer matches it, the write is
// refused as a conflict.
Result<> AccountStore::SaveAccount(const TAccount& account, TAccess access, const QString& Password,
                                   const TTextFile& loaded)
{
    access.UserID = account.Username;
    return writeAccount(account.GetFileName(), access, Password, loaded,
                        QStringLiteral("The account %1 was changed, moved or deleted by someone else since it was "
                                       "read; nothing was saved.")
                            .arg(quoted(account.Username)));
}

// An account's state is its folder, so enabling or disabling moves its file to the name that the
// copy with the new Enabled gives. When the state already matches, nothing on the host is touched
// and Ignored is returned.
Result<> AccountStore::SetEnabled(const TAccount& account, bool enabled)
{
    if (account.Enabled == enabled)
        return Result<>::Ignored();
    TAccount moved = account;
    moved.Enabled = enabled;
    if (m_files.MoveFileLocked(account.GetFileName(), moved.GetFileName()))
        return Result<>::Done();
    return Result<>::Failure(
        QStringLiteral("The account %1 was not %2.\n\n%3")
            .arg(quoted(account.Username), enabled ? QStringLiteral("enabled") : QStringLiteral("disabled"),
                 m_files.LastError()),
        enabled ? QStringLiteral("Could not enable account") : QStringLiteral("Could not disable account"));
}

// The text of a failure comes from the RemoteFiles error of the failed delete.
Result<> AccountStore::DeleteAccount(const TAccount& account)
{
    if (m_files.DeleteFileLocked(account.GetFileName()))
        return Result<>::Done();
    return Result<>::Failure(
        QStringLiteral("The account %1 was not deleted.\n\n%2").arg(quoted(account.Username), m_files.LastError()),
        QStringLiteral("Could not delete account"));
}
