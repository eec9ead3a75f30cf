#pragma once

#include <QString>

// The local folder that holds config.ini and the saved-login files.
// Windows: %LOCALAPPDATA%\Orvane\Velmora\, elsewhere: <XDG data home>/Orvane/Velmora/.
// The path always ends with a '/' separator.
namespace AppData {

// Builds (and with create, makes, private to the user) the folder for the given maker and product.
QString BuildAppDataPath(const QString& product, const QString& maker, bool create);

// The program's folder, set once at start-up; tests may point it elsewhere.
QString AppDataFolder();
void SetAppDataFolder(const QString& folder);

// Writes data to path atomically and private to the user (0600 on POSIX).
bool WritePrivateFile(const QString& path, const QByteArray& data);

// Restricts an existing file to its owner (0600 on POSIX); no-op elsewhere.
void MakePrivate(const QString& path);

} // namespace AppData
