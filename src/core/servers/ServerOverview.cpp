/*
 * Builds the display texts for one server from its TServer fields and from a PropertyCache; every
 * function is static and keeps no state.
 */
#include "core/servers/ServerOverview.h"

QString ServerOverview::ListDetail(const TServer& server)
{
    return QStringLiteral("ID: %1, Version: %2").arg(server.UXID, server.Version);
}

QString ServerOverview::HeaderDetail(const TServer& server)
{
    return QStringLiteral("ID: %1, Version: %2, Folder: %3").arg(server.UXID, server.Version, server.Folder);
}

QList<QPair<QString, QString>> ServerOverview::InformationRows(const TServer& server)
{
    return {
        {QStringLiteral("Name:"), server.Name},
        {QStringLiteral("Version:"), server.Version},
        {QStringLiteral("Folder:"), server.Folder},
        {QStringLiteral("Path Complete:"), "/Servers/" + server.Folder + "/"},
        {QStringLiteral("Session Name:"), server.UXID},
        {QStringLiteral("Software Version:"), server.Software},
    };
}

QList<ServerOverview::PropertyRow> ServerOverview::PropertyRows()
{
    // The list order is the display order; only the seed and the resource pack fall back to "Not
    // set", and only motd is quoted.
    return {
        {"Level Seed:", "level-seed", true, false},
        {"Server Port:", "server-port", false, false},
        {"Gamemode:", "gamemode", false, false},
        {"Motd:", "motd", false, true},
        {"Difficulty:", "difficulty", false, false},
        {"PVP:", "pvp", false, false},
        {"Structure Gen:", "generate-structures", false, false},
        {"Max Players:", "max-players", false, false},
        {"Flight:", "allow-flight", false, false},
        {"Render-distance:", "view-distance", false, false},
        {"Sim-distance:", "simulation-distance", false, false},
        {"Whitelist:", "white-list", false, false},
        {"Force Res-Pack:", "require-resource-pack", false, false},
        {"Resource pack:", "resource-pack", true, false},
    };
}

QString ServerOverview::PropertyText(const PropertyCache& cache, const PropertyRow& row)
{
    // The key is converted from Latin-1 text for the cache lookup.
    const QString value = cache.GetProperty(QString::fromLatin1(row.Key));
    if (row.NotSetWhenEmpty && value.isEmpty())
        return QString::fromLatin1(NotSet);
    // Quoting also applies to an empty value, so an empty motd shows as two double quotes, while
    // an empty port shows as empty text.
    if (row.Quoted)
        return QLatin1Char('"') + value + QLatin1Char('"');
    return value;
}
