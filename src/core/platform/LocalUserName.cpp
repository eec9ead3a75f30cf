#include "core/platform/LocalUserName.h"

#include <QDir>

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

QString LocalUserName()
{
#ifdef _WIN32
    QString name = qEnvironmentVariable("USERNAME");
#else
    QString name;
    // The account database first: USER can be missing or stale under su and in services.
    if (const passwd* entry = getpwuid(getuid()))
        name = QString::fromLocal8Bit(entry->pw_name);
    if (name.isEmpty())
        name = qEnvironmentVariable("USER");
#endif
    if (name.isEmpty())
        name = QDir::home().dirName();
    return name;
}
