#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// One tmux session seen on the host.
struct TSession
{
    QString ID;        // the session name (a server's ID)
    QDateTime Created; // local time

    bool operator==(const TSession& other) const { return ID == other.ID && Created == other.Created; }
    bool operator!=(const TSession& other) const { return !(*this == other); }
};

// The state of a server; the ordinal is also the index of its state picture.
enum class TServState
{
    Stopped = 0,
    Started = 1,
    Stopping = 2,
    Restarting = 3
};

// One registered server (a line of ~/Servers/Data/info.conf).
struct TServer
{
    QString Name;
    QString Version;  // display text made from Software
    QString Software; // a file or folder name under ~/Servers/Data/Software/
    bool Avalabile = true;
    QString UXID;     // ID: also the tmux session name and the service script name
    QString Folder;   // folder directly under ~/Servers/
    QByteArray Image; // PNG bytes of the server icon; empty means the built-in default picture
    int SessionIndex = -1;

    bool Running() const { return SessionIndex != -1; }
    QString GetPath() const { return "~/Servers/" + Folder; }
};
