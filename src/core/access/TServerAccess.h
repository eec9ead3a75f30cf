#pragma once

#include "core/access/EnumSet.h"
#include "core/platform/Result.h"

#include <QString>

// Server tabs a rule shows; the value is the bit number used in access texts.
enum class TServPageAccess : quint8
{
    Information = 0,
    Console = 1,
    Configuration = 2,
    Players = 3,
    Mods = 4,
    World = 5,
    Software = 6,
    Management = 7,
};
using TServPageAccessSet = EnumSet<TServPageAccess, quint8>;

// Actions a rule allows on a server; the value is the bit number used in access texts.
enum class TServAccess : quint8
{
    Start = 0,
    Stop = 1,
    ConsoleWrite = 2,
    WhiteListChange = 3,
    OPsChange = 4,
    BansChange = 5,
    DeleteMods = 6,
    InstallMods = 7,
    WorldDelete = 8,
    ChangeSoftware = 9,
    ServerDelete = 10,
    ServerInfoChange = 11,
    Terminate = 12,
    KickPlayer = 13,
    SaveConfiguration = 14,
    DownloadWorld = 15,
    UploadWorld = 16,
    ToggleMods = 17,
};
using TServAccessSet = EnumSet<TServAccess, quint32>;

// The rule for one server (or, with an empty ServerID, the default rule of an access).
class TServerAccess
{
public:
    static constexpr int PageCount = 8;
    static constexpr int ActionCount = 18;

    QString ServerID;
    bool ViewServer = false;
    TServAccessSet SettingsAccess;
    TServPageAccessSet PagesAccess;

    bool Has(TServAccess Access) const { return SettingsAccess.Has(Access); }
    bool HasPage(TServPageAccess Page) const { return PagesAccess.Has(Page); }

    // The rule line, for example S:lobby:true:0,1,:0,1,2,
    QString ToString() const;

    // Reads a rule line. A line whose first part is not "S" leaves the rule unchanged and succeeds.
    // A line with fewer than five parts or a bit item that is not an integer is an error, and the
    // rule is left unchanged.
    Result<> FromString(const QString& Str);

    bool operator==(const TServerAccess& other) const
    {
        return ServerID == other.ServerID && ViewServer == other.ViewServer && SettingsAccess == other.SettingsAccess &&
               PagesAccess == other.PagesAccess;
    }
    bool operator!=(const TServerAccess& other) const { return !(*this == other); }
};
