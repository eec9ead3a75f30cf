#pragma once

#include "core/access/ConnectionSettings.h"
#include "core/access/TServerAccess.h"
#include "core/platform/Result.h"

#include <QList>
#include <QString>
#include <QStringList>

// Global rights of an access; the value is the bit number used in access texts.
enum class TMainPerms : quint8
{
    Administrator = 0,
    CreateServers = 1,
    ViewUsers = 2,
    ManageUsers = 3,
    GlobalChat = 4,
};
using TMainPermsSet = EnumSet<TMainPerms, quint8>;

// One user's access: global rights, a default rule and per-server rules. A value type.
// An access that is not Enabled restricts nothing (the credentials login).
class TAccess
{
public:
    static constexpr int MainPermCount = 5;

    bool Enabled = false;
    QString UserID;
    TMainPermsSet FPerms;
    QList<TServerAccess> FServers;
    TServerAccess FDefaultAccess;

    // The rule for a server: everything when not Enabled, else the first rule whose ID matches
    // exactly (case-sensitive), else the default rule.
    TServerAccess ServerPermissions(const QString& ID) const;
    // The rule for the server at Index of the registry, given as its list of IDs in registry order.
    // An index outside the list (no server open) gives a rule that allows nothing, unless the
    // access is not Enabled.
    TServerAccess ServerPermissions(int Index, const QStringList& ServerIDs) const;
    // The rule of the server open in the server view.
    TServerAccess ThisServer(int SelectedIndex, const QStringList& ServerIDs) const
    {
        return ServerPermissions(SelectedIndex, ServerIDs);
    }

    // A rule with every page and action, the server viewable and no ID.
    static TServerAccess AllAccess();
    TServerAccess DefaultAccess() const { return FDefaultAccess; }

    // Global rights; an access that is not Enabled has all of them.
    bool HasMainPerm(TMainPerms Perm) const { return !Enabled || FPerms.Has(Perm); }
    bool AllowAdmin() const { return HasMainPerm(TMainPerms::Administrator); }
    bool AllowCreate() const { return HasMainPerm(TMainPerms::CreateServers); }

    // Appends a copy of the rule and returns its position.
    int AddServer(const TServerAccess& Server);
    // Reads a rule line into an empty rule and appends it (a line not starting with "S" adds an
    // empty rule). A malformed rule line is an error and adds nothing.
    Result<> AddServer(const QString& ServerUnparsed, int* Index = nullptr);

    // The enciphered access text. Host mode adds the SSH connection settings.
    QString ToString(const QString& APassword) const;
    QString ToString(const QString& APassword, const ConnectionSettings& HostSettings) const;

    // Reads an enciphered access text. Any error (a wrong password or a damaged text) leaves an
    // empty Enabled access that allows nothing; in host mode HostSettings is written only when the
    // whole text was read.
    Result<> FromString(const QString& AString, const QString& APassword);
    Result<> FromString(const QString& AString, const QString& APassword, ConnectionSettings& HostSettings);

    // Local access files: UTF-8 with a byte-order mark, written atomically and private to the user.
    Result<> LoadFromFile(const QString& Filename, const QString& APassword);
    Result<> LoadFromFile(const QString& Filename, const QString& APassword, ConnectionSettings& HostSettings);
    Result<> WriteToFile(const QString& FileName, const QString& APassword) const;
    Result<> WriteToFile(const QString& FileName, const QString& APassword,
                         const ConnectionSettings& HostSettings) const;

    // Whether the IDs and (in host mode) the host fields can be written in the text form: none may
    // hold a line break and a server ID may not hold a colon.
    Result<> CheckRepresentable(const ConnectionSettings* HostSettings = nullptr) const;
    // The check for a server ID or user ID where it is entered.
    static Result<> CheckID(const QString& ID);

    bool operator==(const TAccess& other) const
    {
        return Enabled == other.Enabled && UserID == other.UserID && FPerms == other.FPerms &&
               FServers == other.FServers && FDefaultAccess == other.FDefaultAccess;
    }
    bool operator!=(const TAccess& other) const { return !(*this == other); }

private:
    QString plainText(const ConnectionSettings* HostSettings) const;
    Result<> fromString(const QString& AString, const QString& APassword, ConnectionSettings* HostSettings);
    Result<> loadFromFile(const QString& Filename, const QString& APassword, ConnectionSettings* HostSettings);
    Result<> writeToFile(const QString& FileName, const QString& APassword,
                         const ConnectionSettings* HostSettings) const;
};
