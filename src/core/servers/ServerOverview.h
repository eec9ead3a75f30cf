#pragma once

#include "core/servers/PropertyCache.h"
#include "core/servers/TServer.h"

#include <QList>
#include <QPair>
#include <QString>

// The texts that describe a server in the side bar, the server header and the "Server Information"
// page.
class ServerOverview
{
public:
    // One label of the properties group and the server.properties key it shows.
    struct PropertyRow
    {
        const char* Caption;
        const char* Key;
        bool NotSetWhenEmpty; // an empty value shows as "Not set"
        bool Quoted;          // the value stands between double quotes
    };

    static constexpr const char* NotSet = "Not set";

    // "ID: lobby, Version: Paper 1.20.4"
    static QString ListDetail(const TServer& server);
    // "ID: lobby, Version: Paper 1.20.4, Folder: lobby"
    static QString HeaderDetail(const TServer& server);

    // The information group: caption and value, in order.
    static QList<QPair<QString, QString>> InformationRows(const TServer& server);

    // The properties group, in order.
    static QList<PropertyRow> PropertyRows();
    static QString PropertyText(const PropertyCache& cache, const PropertyRow& row);
};
