#pragma once

#include "core/access/TAccess.h"
#include "core/access/TServerAccess.h"

#include <QString>
#include <QStringList>

// Every guarded operation of the program. Each has one row in the guard table: the permission it
// needs and the refusal text of the "Access error" box.
enum class AccessGuard
{
    ViewServer,          // open a server from the list (and list it at all)
    StartServer,         // Start button; "start" typed in the console while stopped
    StopServer,          // Stop button; "stop" typed in the console while running
    RestartServer,       // restart button: needs start and stop
    TerminateServer,     // terminate button; "terminate" typed in the console while running
    WriteCommands,       // console Run, before any command
    SaveConfiguration,   // Save of the server properties
    ChangeWhitelist,     // whitelist Add player; any click in the whitelist
    ChangeOps,           // operators Add player; any click in the operators list
    BanPlayer,           // Add player on banned players
    BanIp,               // Add IP on banned IPs
    UnbanPlayer,         // any click in the banned-players or banned-IPs list
    BanOnlinePlayer,     // ban from the online-players list
    KickPlayer,          // kick from the online-players list
    CloudDownloadAddOn,  // Cloud Download on the add-on page
    UnzipAddOn,          // Unzip on the add-on page
    DeleteAddOn,         // Delete on the add-on page
    BrowseAddOns,        // Browse on the add-on page: needs install and remove
    ToggleAddOn,         // ticking or unticking an add-on
    DeleteWorld,         // Delete! on the world page, then Authenticate
    UploadWorld,         // Upload World
    DeleteWorldOnUpload, // deleting the present world when a new one is uploaded
    DownloadWorld,       // Download World
    ChangeSoftware,      // Install Software
    EditServerInfo,      // new picture, name, ID or folder name
    DeleteServer,        // Delete Server, then Authenticate
    CreateServer,        // new server, Clone Server, Clone Server Config, each then Authenticate
    AdministratorTasks,  // Authenticate itself: file browser, manual server JAR download, the tasks above
    UsersPage,           // the Users page (permission-error page when refused)
    CreateUser,          // users manager: add user
    ShowLoginKey,        // users manager: show the login key
    ManageUsers,         // users manager: edit access, delete, make file, enable or disable
    ChatPage,            // the Chat page (permission-error page when refused)
};

// The guard table and the checks the GUI runs before a guarded operation.
class AccessGuards
{
public:
    enum class Need
    {
        ViewServer,    // ViewServer of the server's rule
        ServerActions, // every action of Actions in the server's rule
        MainPerm,      // the global right Perm
    };

    struct Rule
    {
        AccessGuard Guard;
        Need Needs;
        TServAccessSet Actions;
        TMainPerms Perm;
        const char* Refusal;
        bool ThenAuthenticate; // an administrator task: Authenticate follows a passed check
        bool ErrorPage;        // refused by showing the permission-error page instead of a box
    };

    static constexpr const char* AccessErrorTitle = "Access error";
    static constexpr const char* ErrorPageTitle = "Opps, that didn't work!";
    static constexpr const char* ErrorPageText = "It seems you do not have access to view this page";
    static constexpr const char* FileBrowserLockedText =
        "You are not authorised to access the server browser. Click to request administrator access.";

    static const Rule& RuleFor(AccessGuard guard);
    // All rows, in the order of AccessGuard.
    static QList<Rule> Table();

    // The refusal text of guard, or empty text when access allows it. Server guards ask server,
    // the rule of the server concerned (normally ThisServer).
    static QString Refusal(AccessGuard guard, const TAccess& access, const TServerAccess& server);
    // Server guards ask the rule of the open server; no open server (-1) refuses unless the access
    // is not Enabled.
    static QString Refusal(AccessGuard guard, const TAccess& access, int SelectedIndex, const QStringList& ServerIDs);
    // For the guards of global rights, which need no server.
    static QString Refusal(AccessGuard guard, const TAccess& access);
};
