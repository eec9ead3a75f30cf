#pragma once

#include "core/servers/TServer.h"

#include <QString>
#include <QVector>

// How names, IDs and folders of servers are typed and checked where they are entered, and how a
// clone is named. A check gives an empty text when the value is fine, else the reason.
class ServerNames
{
public:
    static constexpr const char* CloneSuffix = " - Clone";

    // The create dialog's rules, applied while typing: an ID has every space turned into "-" and
    // A to Z made lower case (other letters stay); a folder has every space turned into "-".
    static QString TypedID(const QString& text);
    static QString TypedFolder(const QString& text);
    // "Change Server ID": lower case by the rules of the user's locale (all letters), spaces to "-".
    static QString EnteredID(const QString& text);

    static QString CheckName(const QString& name);
    static QString CheckID(const QString& id);
    // One plain folder directly under ~/Servers, and not one of the tree's own folders.
    static QString CheckFolder(const QString& folder);
    // A software item: one plain name in the library folder.
    static QString CheckSoftware(const QString& item);
    // The ID and folder a command of the host is given: both must pass their checks. Stored values
    // that do not are shown but never acted on.
    static QString CheckStored(const TServer& server);

    // The clone of source among servers: the name with " - Clone", the ID and the folder each
    // followed by the smallest n >= 1 that no server in servers has (found independently), the same
    // software.
    static TServer CloneEntry(const TServer& source, const QVector<TServer>& servers);

    // Folders of the ~/Servers tree that can never be a server's.
    static bool Reserved(const QString& folder);
};
