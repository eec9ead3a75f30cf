#pragma once

#include <QString>

// The saved account login of "accesslogin.dat": the login key as typed and the account's name and
// password as typed.
struct SavedAccountLogin
{
    QString Hash; // the login key (not a hash, despite the key name in the file)
    QString Username;
    QString Password;

    bool operator==(const SavedAccountLogin& other) const
    {
        return Hash == other.Hash && Username == other.Username && Password == other.Password;
    }
};
