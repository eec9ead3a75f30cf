/*
 * Keeps one permission rule per AccessGuard in a table indexed by the enum value and decides
 * whether an access allows a guarded operation. The helpers view, actions and right build rows of
 * the three kinds of need; RuleFor finds a row by index, and Refusal runs the test its need names,
 * returning the row's refusal text or empty text. The two shorter Refusal overloads look up the
 * server rule through ThisServer and hand on to the full one.
 */
#include "core/access/AccessGuards.h"

#include <array>
#include <iterator>

namespace {

using Need = AccessGuards::Need;
using Rule = AccessGuards::Rule;
using G = AccessGuard;
using A = TServAccess;
using P = TMainPerms;

// Perm is filled with Administrator, but Refusal does not read it for a ViewServer need.
constexpr Rule view(G guard, const char* refusal)
{
    return {guard, Need::ViewServer, {}, P::Administrator, refusal, false, false};
}

// Every action in needed has to be granted. RestartServer, for example, lists both Start and Stop,
// so a server rule with only Start refuses it.
constexpr Rule actions(G guard, TServAccessSet needed, const char* refusal, bool thenAuthenticate = false)
{
    return {guard, Need::ServerActions, needed, P::Administrator, refusal, thenAuthenticate, false};
}

// Rows of a global right; errorPage marks the guards refused with the permission-error page, whose
// text is ErrorPageText.
constexpr Rule right(G guard, P perm, const char* refusal, bool thenAuthenticate = false, bool errorPage = false)
{
    return {guard, Need::MainPerm, {}, perm, refusal, thenAuthenticate, errorPage};
}

// One row per AccessGuard, in its order.
const std::array<Rule, int(G::ChatPage) + 1> GuardTable = {{
    view(G::ViewServer, "You have not been given permission to view this server."),
    actions(G::StartServer, {A::Start}, "You are not allowed to start this server."),
    actions(G::StopServer, {A::Stop}, "You are not allowed to stop this server."),
    actions(G::RestartServer, {A::Start, A::Stop}, "You are not allowed to restart this server."),
    actions(G::TerminateServer, {A::Terminate}, "You are not allowed to terminate this server."),
    actions(G::WriteCommands, {A::ConsoleWrite}, "You are not allowed to execute commands."),
    actions(G::SaveConfiguration, {A::SaveConfiguration}, "You are not allowed to save the configuration."),
    actions(G::ChangeWhitelist, {A::WhiteListChange}, "You are not allowed to change the whitelist."),
    actions(G::ChangeOps, {A::OPsChange}, "You are not allowed to change OPs."),
    actions(G::BanPlayer, {A::BansChange}, "You are not allowed to ban players."),
    actions(G::BanIp, {A::BansChange}, "You are not allowed to ban IPs."),
    actions(G::UnbanPlayer, {A::BansChange}, "You are not allowed to unban players."),
    actions(G::BanOnlinePlayer, {A::BansChange}, "You are not allowed to ban players."),
    actions(G::KickPlayer, {A::KickPlayer}, "You are not allowed to kick players."),
    actions(G::CloudDownloadAddOn, {A::InstallMods}, "You are not allowed to install mods/plugins/addons/datapacks."),
    actions(G::UnzipAddOn, {A::InstallMods}, "You are not allowed to install plugins/mods/addons/datapacks."),
    actions(G::DeleteAddOn, {A::DeleteMods}, "You are not allowed to remove plugins/mods/addons/datapacks."),
    actions(G::BrowseAddOns, {A::InstallMods, A::DeleteMods},
            "You are not allowed to manage plugins/mods/addons/datapacks."),
    actions(G::ToggleAddOn, {A::ToggleMods}, "You are not allowed to toggle mods/plugins/addons/datapacks."),
    actions(G::DeleteWorld, {A::WorldDelete}, "You are not allowed to delete world data.", true),
    actions(G::UploadWorld, {A::UploadWorld}, "You are not allowed to upload a new world."),
    actions(G::DeleteWorldOnUpload, {A::WorldDelete}, "You are not allowed to delete world data."),
    actions(G::DownloadWorld, {A::DownloadWorld}, "You are not allowed to download the world files."),
    actions(G::ChangeSoftware, {A::ChangeSoftware}, "You are not allowed to change the server software."),
    actions(G::EditServerInfo, {A::ServerInfoChange}, "You are not allowed to edit server information."),
    actions(G::DeleteServer, {A::ServerDelete}, "You are not allowed to delete the entire goddang server.", true),
    right(G::CreateServer, P::CreateServers, "You are not allowed to create servers.", true),
    right(G::AdministratorTasks, P::Administrator, "You are not authorized to access administrator tasks."),
    right(G::UsersPage, P::ViewUsers, AccessGuards::ErrorPageText, false, true),
    right(G::CreateUser, P::ManageUsers, "You are not allowed to create users."),
    right(G::ShowLoginKey, P::ManageUsers, "You are not allowed to view this."),
    right(G::ManageUsers, P::ManageUsers, "You are not allowed to manage users."),
    right(G::ChatPage, P::GlobalChat, AccessGuards::ErrorPageText, false, true),
}};

} // namespace

// The row is found by the enum value; the assertion checks that the table's order matches
// AccessGuard's. The table's size comes from ChatPage, the last guard.
const AccessGuards::Rule& AccessGuards::RuleFor(AccessGuard guard)
{
    const Rule& rule = GuardTable[std::size_t(guard)];
    Q_ASSERT(rule.Guard == guard);
    return rule;
}

// A copy of every row, in AccessGuard's order.
QList<AccessGuards::Rule> AccessGuards::Table()
{
    return QList<Rule>(GuardTable.begin(), GuardTable.end());
}

// For both server needs an access whose Enabled is false passes without looking at the server
// rule; a MainPerm need always asks HasMainPerm, whatever Enabled is. Example: with Enabled set
// and a server rule that grants only Start, RestartServer returns "You are not allowed to restart
// this server."
QString AccessGuards::Refusal(AccessGuard guard, const TAccess& access, const TServerAccess& server)
{
    const Rule& rule = RuleFor(guard);
    bool allowed = false;
    switch (rule.Needs) {
    case Need::ViewServer:
        allowed = !access.Enabled || server.ViewServer;
        break;
    case Need::ServerActions:
        allowed = !access.Enabled || server.SettingsAccess.Contains(rule.Actions);
        break;
    case Need::MainPerm:
        allowed = access.HasMainPerm(rule.Perm);
        break;
    }
    return allowed ? QString() : QString::fromUtf8(rule.Refusal);
}

QString AccessGuards::Refusal(AccessGuard guard, const TAccess& access, int SelectedIndex, const QStringList& ServerIDs)
{
    // The server rule is the one ThisServer gives for the selected index into ServerIDs.
    return Refusal(guard, access, access.ThisServer(SelectedIndex, ServerIDs));
}

QString AccessGuards::Refusal(AccessGuard guard, const TAccess& access)
{
    // Index -1 with an empty list: no server is selected, so a server guard checked here gets the
    // rule ThisServer gives for that case.
    return Refusal(guard, access, access.ThisServer(-1, QStringList()));
}
