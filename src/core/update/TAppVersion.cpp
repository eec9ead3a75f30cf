/*
 * Reads, compares and prints four-part program versions. ParseVersion splits text into up to four
 * signed 32-bit parts, IsNewerThan compares two versions part by part from Major to Build,
 * VersionToText prints three or four parts, and ProgramVersion parses the build's version text.
 */
#include "core/update/TAppVersion.h"

#include "BuildConfig.h"

#include <QStringList>

namespace {

// Strict decimal integer with an optional sign: no blanks, no hex, within 32 bits.
bool parsePart(const QString& part, qint32& value)
{
    // A lone sign has no digits and fails; "+5" and "-5" pass the digit check.
    int digitsFrom = (part.startsWith('-') || part.startsWith('+')) ? 1 : 0;
    if (part.size() == digitsFrom)
        return false;
    for (int i = digitsFrom; i < part.size(); ++i) {
        if (part.at(i) < '0' || part.at(i) > '9')
            return false;
    }
    // toInt still fails on a digit string beyond 32 bits, such as 3000000000.
    bool ok = false;
    value = part.toInt(&ok, 10);
    return ok;
}

} // namespace

bool TAppVersion::ParseVersion(const QString& text, QString* error)
{
    QStringList parts;
    if (text.contains('.'))
        parts = text.split('.');
    else if (text.contains(','))
        parts = text.split(',');
    else if (text.contains('-'))
        parts = text.split('-');
    else
        parts = QStringList{text};

    qint32 values[4] = {0, 0, 0, 0};
    for (int i = 0; i < parts.size() && i < 4; ++i) {
        if (!parsePart(parts.at(i), values[i])) {
            if (error)
                *error = QStringLiteral("Version \"%1\": part %2 is not an integer").arg(text, QString::number(i + 1));
            return false;
        }
    }
    Major = values[0];
    Minor = values[1];
    Maintenance = values[2];
    Build = values[3];
    return true;
}

bool TAppVersion::IsNewerThan(const TAppVersion& other) const
{
    if (Major != other.Major)
        return Major > other.Major;
    if (Minor != other.Minor)
        return Minor > other.Minor;
    if (Maintenance != other.Maintenance)
        return Maintenance > other.Maintenance;
    return Build > other.Build;
}

QString TAppVersion::VersionToText(int parts) const
{
    QString text = QStringLiteral("%1.%2.%3").arg(Major).arg(Minor).arg(Maintenance);
    if (parts >= 4)
        text += QStringLiteral(".%1").arg(Build);
    return text;
}

TAppVersion TAppVersion::ProgramVersion()
{
    TAppVersion version;
    // On failure ParseVersion changes nothing, so the version keeps its initial values.
    version.ParseVersion(QString::fromLatin1(BuildConfig::VersionText));
    return version;
}
