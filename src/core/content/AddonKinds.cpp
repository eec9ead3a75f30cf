/*
 * Maps each add-on kind number to its word and its folder through one table, and builds the
 * enabled and disabled folder paths and the page's texts from them.
 */
#include "core/content/AddonKinds.h"

namespace {

struct KindRow
{
    const char* Word;
    const char* Folder; // below the server folder
};

// Indexed by the Kind value, so the rows must keep the enum's order; each lookup checks Valid
// first and gives an empty string otherwise.
const KindRow Rows[AddonKinds::Count] = {
    {"plugin", "plugins"},
    {"mod", "mods"},
    {"addon", "addons"},
    {"datapack", "world/datapacks"},
};

} // namespace

QString AddonKinds::AddonKindName(int kind)
{
    return Valid(kind) ? QString::fromLatin1(Rows[kind].Word) : QString();
}

QString AddonKinds::AddonFolder(const QString& serverPath, int kind)
{
    return Valid(kind) ? serverPath + "/" + QString::fromLatin1(Rows[kind].Folder) : QString();
}

QString AddonKinds::DisabledFolder(const QString& serverPath, int kind)
{
    // "~/Servers/lobby" with Datapacks gives "~/Servers/lobby/world/datapacks_disabled".
    return Valid(kind) ? AddonFolder(serverPath, kind) + QString::fromLatin1(DisabledSuffix) : QString();
}

QString AddonKinds::Heading(int kind)
{
    return QStringLiteral("Installed %1s").arg(AddonKindName(kind));
}

QString AddonKinds::NotConfiguredText(int kind)
{
    const QString word = AddonKindName(kind);
    return QStringLiteral("It seems %1s are not configured on this server. This server may not support %1s or the "
                          "server has never been started before.")
        .arg(word);
}
