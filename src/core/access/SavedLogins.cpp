/*
 * Keeps the saved-login files in the app-data folder. INI files go through QSettings under the
 * "Login" section, and the password and access files go as raw bytes through the AppData
 * private-file writer. Reading fills a LoginState's connection settings or a SavedAccountLogin;
 * writing an INI goes through writeIni.
 */
#include "core/access/SavedLogins.h"

#include "core/platform/AppDataFolder.h"

#include <QFile>
#include <QSettings>
#include <QVariant>

namespace {

QString inAppData(const char* name)
{
    return AppData::AppDataFolder() + QString::fromLatin1(name);
}

// key("Host") gives "Login/Host", the QSettings form of key Host in section [Login].
QString key(const char* name)
{
    return QString::fromLatin1(SavedLogins::Section) + QLatin1Char('/') + QString::fromLatin1(name);
}

// An INI value as text. Qt quotes what it writes, but reads an unquoted value with commas (from a
// hand-edited file) as a list; join it back rather than lose it.
QString iniText(const QVariant& value)
{
    // Example: a hand-typed Password=a,b reads as the list "a" and "b" and comes back as "a, b".
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

// QSaveFile, which QSettings writes through, keeps the permissions of an existing file; so the file
// is made private before any password goes into it.
Result<> writeIni(const QString& path, const QList<QPair<const char*, QVariant>>& values)
{
    // An existing file is made private first; a new one is created empty and private, so the
    // permissions are in place before QSettings writes.
    if (QFile::exists(path))
        AppData::MakePrivate(path);
    else if (!AppData::WritePrivateFile(path, QByteArray()))
        return Result<>::Failure(QStringLiteral("Could not write %1.").arg(path));
    {
        // The block closes the QSettings object before the permissions are set a second time.
        QSettings ini(path, QSettings::IniFormat);
        for (const auto& value : values)
            ini.setValue(key(value.first), value.second);
        ini.sync();
        // A failed write returns here, skipping the second MakePrivate.
        if (ini.status() != QSettings::NoError)
            return Result<>::Failure(QStringLiteral("Could not write %1.").arg(path));
    }
    AppData::MakePrivate(path);
    return Result<>::Done();
}

} // namespace

QString SavedLogins::LoginIniPath()
{
    return inAppData(LoginIniName);
}

QString SavedLogins::AccessLoginPath()
{
    return inAppData(AccessLoginName);
}

QString SavedLogins::PasswordPath()
{
    return inAppData(PasswordName);
}

QString SavedLogins::AccountLoginPath()
{
    return inAppData(AccountLoginName);
}

Result<> SavedLogins::ReadLogin(LoginState& state)
{
    // A missing file is no error to QSettings: no key is found, and every setting keeps its value.
    QSettings ini(state.CurrentLoginFile(), QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return Result<>::Failure(QStringLiteral("Could not read %1.").arg(state.CurrentLoginFile()));
    ConnectionSettings& settings = state.Settings();
    if (ini.contains(key("Host")))
        settings.Host = iniText(ini.value(key("Host")));
    if (ini.contains(key("Port"))) {
        bool ok = false;
        // Parsed from text, so a number Qt wrote and a hand-typed one both work; 2222 sets Port,
        // while 70000 leaves it.
        const int port = iniText(ini.value(key("Port"))).toInt(&ok);
        if (ok && port >= 0 && port <= 65535)
            settings.Port = static_cast<quint16>(port);
    }
    if (ini.contains(key("Username")))
        settings.Username = iniText(ini.value(key("Username")));
    if (ini.contains(key("Password")))
        settings.Password = iniText(ini.value(key("Password")));
    return Result<>::Done();
}

Result<> SavedLogins::WriteLogin(const LoginState& state)
{
    const ConnectionSettings& settings = state.Settings();
    return writeIni(state.CurrentLoginFile(), {{"Host", settings.Host},
                                               {"Port", int(settings.Port)},
                                               {"Username", settings.Username},
                                               {"Password", settings.Password}});
}

QString SavedLogins::GetPassword()
{
    QFile file(PasswordPath());
    // A missing or unreadable file gives empty text, the same as an empty password.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

Result<> SavedLogins::SetPassword(const QString& Value)
{
    if (!AppData::WritePrivateFile(PasswordPath(), Value.toUtf8()))
        return Result<>::Failure(QStringLiteral("Could not write %1.").arg(PasswordPath()));
    return Result<>::Done();
}

Result<> SavedLogins::CopyAccessLogin(const QString& sourceFile)
{
    QFile source(sourceFile);
    if (!source.open(QIODevice::ReadOnly))
        return Result<>::Failure(QStringLiteral("Could not read %1.").arg(sourceFile));
    // The source is read whole and written through SaveAccessLogin, so the copy is private; an
    // unreadable source writes nothing.
    return SaveAccessLogin(source.readAll());
}

Result<> SavedLogins::SaveAccessLogin(const QByteArray& content)
{
    if (!AppData::WritePrivateFile(AccessLoginPath(), content))
        return Result<>::Failure(QStringLiteral("Could not write %1.").arg(AccessLoginPath()));
    return Result<>::Done();
}

Result<> SavedLogins::ReadAccountLogin(const QString& path, SavedAccountLogin& login)
{
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return Result<>::Failure(QStringLiteral("Could not read %1.").arg(path));
    // value() of a missing key is an invalid QVariant whose text is empty, so absent keys clear
    // these fields, unlike ReadLogin, which keeps them.
    login.Hash = iniText(ini.value(key("Hash")));
    login.Username = iniText(ini.value(key("Username")));
    login.Password = iniText(ini.value(key("Password")));
    return Result<>::Done();
}

Result<> SavedLogins::WriteAccountLogin(const SavedAccountLogin& login)
{
    return writeIni(AccountLoginPath(),
                    {{"Hash", login.Hash}, {"Username", login.Username}, {"Password", login.Password}});
}

Result<> SavedLogins::DeleteLoginMethods(LoginState& state)
{
    // Cleared before any removal, so it holds even when a delete fails.
    state.Access().Enabled = false;
    QStringList failed;
    // Every file is tried even after a failure. The failed paths are gathered into one message,
    // for example "Could not delete A, B."
    for (const QString& path : {AccessLoginPath(), LoginIniPath(), AccountLoginPath()}) {
        if (QFile::exists(path) && !QFile::remove(path))
            failed << path;
    }
    if (!failed.isEmpty())
        return Result<>::Failure(QStringLiteral("Could not delete %1.").arg(failed.join(QStringLiteral(", "))));
    return Result<>::Done();
}
