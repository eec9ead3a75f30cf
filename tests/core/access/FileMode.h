#pragma once

#include <QFile>
#include <QString>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

// The permission bits of a local file (POSIX), -1 where there are none to check.
inline int fileMode(const QString& path)
{
#ifdef Q_OS_UNIX
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
#else
    Q_UNUSED(path);
    return -1;
#endif
}

// True when only the owner may read and write the file (always true where POSIX modes do not exist).
inline bool isPrivateFile(const QString& path)
{
#ifdef Q_OS_UNIX
    return fileMode(path) == 0600;
#else
    return QFile::exists(path);
#endif
}
