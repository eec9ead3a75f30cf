#pragma once

#include <QJsonObject>
#include <QString>

// A four-part version number (major.minor.maintenance.build), compared part by part.
// The update service's version also keeps the reply object it came in, so later steps
// can read further keys (such as "updateurl") from it.
struct TAppVersion
{
    qint32 Major = 0;
    qint32 Minor = 0;
    qint32 Maintenance = 0;
    qint32 Build = 0;
    QJsonObject Reply;

    // Reads up to four integer parts separated by ".", else ",", else "-". Missing parts are 0,
    // parts beyond the fourth are ignored. On failure the version is left unchanged and error says why.
    bool ParseVersion(const QString& text, QString* error = nullptr);

    // True when this version is greater than other.
    bool IsNewerThan(const TAppVersion& other) const;

    // The parts joined with "."; three parts for the user, four when the build is wanted.
    QString VersionToText(int parts = 3) const;

    // This program's own version (1.11.4.0 for this release).
    static TAppVersion ProgramVersion();
};
