/*
 * Finds and makes the program's local data folder and writes files only their owner may read.
 * BuildAppDataPath makes the maker folder, then the product folder inside it, each restricted to
 * the owner; SetAppDataFolder stores the folder with a trailing '/'. WritePrivateFile restricts
 * its temporary file before writing, commits it, then restricts the result.
 */
#include "core/platform/AppDataFolder.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace AppData {

namespace {
// Empty until SetAppDataFolder is called.
QString g_folder;

bool makePrivateFolder(const QString& path)
{
    QDir dir(path);
    if (!dir.exists() && !QDir().mkpath(path))
        return false;
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}
} // namespace

QString BuildAppDataPath(const QString& product, const QString& maker, bool create)
{
    // GenericDataLocation is %LOCALAPPDATA% on Windows and $XDG_DATA_HOME (~/.local/share) elsewhere.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath();
    // Example: base "/home/u/.local/share" with maker "M" gives "/home/u/.local/share/M/", then
    // product "P" gives ".../M/P/".
    QString path = QDir::cleanPath(base) + "/" + maker + "/";
    if (create)
        makePrivateFolder(path);
    path += product + "/";
    if (create)
        makePrivateFolder(path);
    return path;
}

QString AppDataFolder()
{
    return g_folder;
}

void SetAppDataFolder(const QString& folder)
{
    g_folder = folder;
    // An empty folder stays empty; "x" becomes "x/".
    if (!g_folder.isEmpty() && !g_folder.endsWith('/'))
        g_folder += '/';
}

void MakePrivate(const QString& path)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool WritePrivateFile(const QString& path, const QByteArray& data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Restrict the temporary file before any secret is written into it.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A short write returns before commit, so the existing file at path is left unchanged.
    if (file.write(data) != data.size())
        return false;
    if (!file.commit())
        return false;
    MakePrivate(path);
    return true;
}

} // namespace AppData
