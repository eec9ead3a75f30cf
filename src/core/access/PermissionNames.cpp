/*
 * Maps permission values to display text by indexing fixed tables sized by the counts in TAccess
 * and TServerAccess, so position n holds the caption of value n. A value outside a table gives
 * empty text instead of reading past it.
 */
#include "core/access/PermissionNames.h"

namespace {

const char* const MainPermCaptions[TAccess::MainPermCount] = {
    "Allow Administrator Login (requies account)",
    "Allow Create Servers (requies admin)",
    "Allow view users",
    "Allow manage users",
    "Allow chat",
};

// Captions and tab titles share one index order, the order of TServPageAccess.
const char* const PageCaptions[TServerAccess::PageCount] = {
    "Information", "Console", "Config Editor", "Players+bans", "Mods", "World", "Software", "Management",
};

const char* const PageTabTitles[TServerAccess::PageCount] = {
    "Server Information", "Console", "Config Editor",   "Players && Bans",
    "Mods && Plugins",    "World",   "Server Software", "Server Management",
};

const char* const ActionCaptions[TServerAccess::ActionCount] = {
    "Start server",     "Stop server",  "Write commands",     "Change whitelist", "Change Ops",    "BANS Perms",
    "Remove mods",      "Install mods", "Delete world data",  "Change software",  "DELETE server", "Edit server info",
    "Terminate server", "Kick Perms",   "Save Configuration", "Download World",   "Upload World",  "Toggle mods",
};

// N is taken from the array reference, so each table is bounded by its own size. Example: action
// value 18 against the 18 action captions fails the check and returns an empty string.
template <int N>
QString captionAt(const char* const (&table)[N], int index)
{
    return index >= 0 && index < N ? QString::fromLatin1(table[index]) : QString();
}

} // namespace

QString PermissionNames::MainPermCaption(TMainPerms perm)
{
    return captionAt(MainPermCaptions, int(perm));
}

QString PermissionNames::PageCaption(TServPageAccess page)
{
    return captionAt(PageCaptions, int(page));
}

QString PermissionNames::PageTabTitle(TServPageAccess page)
{
    return captionAt(PageTabTitles, int(page));
}

QString PermissionNames::ActionCaption(TServAccess action)
{
    return captionAt(ActionCaptions, int(action));
}
