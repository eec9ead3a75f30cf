#pragma once

#include "core/access/TAccess.h"
#include "core/platform/Result.h"

#include <QString>

// What the account logins need from the accounts on the host.
class IAccountLookup
{
public:
    virtual ~IAccountLookup() = default;

    // Loads the account list from the host; true when an enabled account has exactly this user
    // name (letter case counts).
    virtual Result<bool> FindEnabledAccount(const QString& userName) = 0;
    // The access of the first enabled account of that name, read with password. A wrong password
    // (or a file that cannot be read) fails with the title and text of the box that says so.
    virtual Result<TAccess> ReadAccountAccess(const QString& userName, const QString& password) = 0;
};
