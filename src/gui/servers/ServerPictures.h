#pragma once

#include "core/servers/TServer.h"

#include <QByteArray>
#include <QPixmap>
#include <QString>

// The pictures of a server: its icon, decoded from the PNG bytes the registry fetched (the built-in
// default picture when there are none or they do not decode), and the ServerStates pictures.
class ServerPictures
{
public:
    static QPixmap Icon(const QByteArray& png, int size);
    static QPixmap DefaultIcon(int size);

    // "Server_Stopped", "Server_Active", "Server_Stopping", "Server_Restarting"
    static QString StateName(TServState state);
    static QPixmap StatePicture(TServState state, int size);
    static QColor StateColor(TServState state);
};
