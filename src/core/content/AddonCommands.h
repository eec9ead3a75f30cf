#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// One line of the add-on list: a file in the enabled folder (checked) or in the disabled one.
struct TAddonEntry
{
    QString Name;
    bool Enabled = false;

    bool operator==(const TAddonEntry& other) const { return Name == other.Name && Enabled == other.Enabled; }
};

// The add-on list of one kind as the host has it now.
struct TAddonList
{
    // As shown: the disabled add-ons first, then the enabled ones, each group in the reverse of the
    // folder's listing order (byte order of the names).
    QVector<TAddonEntry> Entries;
    bool Configured = false; // the enabled folder exists
    bool Running = false;    // the server's session exists
};

// The shell snippets of the add-on manager and the reading of their output.
class AddonCommands
{
public:
    // The server's state, whether the enabled folder exists, and the plain files (no folders, no
    // hidden files) of both folders, in one command.
    static QString Listing(const QString& serverID, const QString& enabledFolder);

    // Moves the file name from one folder into the other, making the other when it is missing.
    // A file of that name already there is never replaced.
    static QString Toggle(const QString& fromFolder, const QString& toFolder, const QString& name);
    static QString Delete(const QString& path);

    struct Output
    {
        bool Parsed = false;
        int ActionStatus = 0;
        QString ActionError;
        TAddonList List;
    };
    // Reads Listing's output, or (withAction) that of ContentCommand::ActionThen with Listing.
    static Output Parse(const QByteArray& output, bool withAction);
};
