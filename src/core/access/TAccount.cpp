/*
 * Finds an account's file on the host from its enabled flag and name, reads it through
 * SharedTextFile and turns its text into an access with a password.
 */
#include "core/access/TAccount.h"

#include "core/remotefs/RemoteFiles.h"

QString TAccount::Folder(bool enabled)
{
    return QString::fromLatin1(enabled ? ActiveFolder : InactiveFolder);
}

QString TAccount::GetFileName() const
{
    // Example: an enabled account "alice" gives ~/Servers/Data/Accounts/Active/alice, and changing
    // Enabled changes the path.
    return Folder(Enabled) + QLatin1Char('/') + Username;
}

Result<TTextFile> TAccount::ReadFile(RemoteFiles& files) const
{
    SharedTextFile file(files);
    Result<TTextFile> read = file.Read(GetFileName());
    // Written in place while it was read: one more try reads the finished file.
    if (read.conflict())
        read = file.Read(GetFileName());
    // Keeps the host's error text and gives it a title of its own.
    if (!read)
        return Result<TTextFile>::Failure(read.text(), QStringLiteral("Could not read the account"));
    return read;
}

Result<TAccess> TAccount::AccessFromText(const QString& text, const QString& Password)
{
    TAccess access;
    // Any FromString failure is reported as a wrong password, because a wrong key and a damaged
    // text are not told apart here.
    if (!access.FromString(text, Password))
        return Result<TAccess>::Failure(QString::fromLatin1(IncorrectPasswordText),
                                        QString::fromLatin1(IncorrectPasswordTitle));
    return access;
}

Result<TAccess> TAccount::GetAccess(RemoteFiles& files, const QString& Password) const
{
    const Result<TTextFile> file = ReadFile(files);
    if (!file)
        return Result<TAccess>::From(file);
    return AccessFromText(file.value().Text, Password);
}
