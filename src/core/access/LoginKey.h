#pragma once

#include "core/access/ConnectionSettings.h"
#include "core/platform/Result.h"

#include <QString>

// Login keys: the connection settings an administrator hands to an account user, enciphered with
// the login-key constant.
class LoginKey
{
public:
    static constexpr const char* InvalidKeyTitle = "Invalid key";
    static constexpr const char* InvalidKeyText = "Sorry, that key is invalid.";

    // Makes the key for Host, Username, Password and Port. Fails when a field holds a carriage
    // return, since such a key would read back as other settings.
    static Result<> MakeLoginKey(const ConnectionSettings& settings, QString& key);

    // Reads a key into settings. An invalid key fails with the "Invalid key" title and text and
    // leaves settings unchanged.
    static Result<> ReadLoginKey(const QString& key, ConnectionSettings& settings);
};
