#pragma once

#include "core/access/TAccess.h"
#include "core/access/TServerAccess.h"

#include <QString>

// Captions of the permissions as the access-rule editor shows them; other parts of the program name
// a permission by its caption.
class PermissionNames
{
public:
    static constexpr const char* ViewServerCaption = "Allow View Server";

    static QString MainPermCaption(TMainPerms perm);
    static QString PageCaption(TServPageAccess page);
    // The title of the server tab a page bit shows ("&&" shows as a single "&").
    static QString PageTabTitle(TServPageAccess page);
    static QString ActionCaption(TServAccess action);
};
