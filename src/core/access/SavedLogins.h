#pragma once

#include "core/access/LoginState.h"
#include "core/access/SavedAccountLogin.h"
#include "core/platform/Result.h"

#include <QString>

// The saved-login files in the app-data folder. At most one login method is meant to be saved at a
// time. Every file is written private to the user, since each holds a password.
class SavedLogins
{
public:
    static constexpr const char* LoginIniName = "login.ini";
    static constexpr const char* AccessLoginName = "login.access";
    static constexpr const char* PasswordName = "password.dat";
    static constexpr const char* AccountLoginName = "accesslogin.dat";
    static constexpr const char* Section = "Login";

    static QString LoginIniPath();
    static QString AccessLoginPath();
    static QString PasswordPath();
    static QString AccountLoginPath();

    // Reads Host, Port, Username and Password of the current login file into the connection settings.
    // A missing key leaves its field; a Port that is not a port number keeps the current Port.
    static Result<> ReadLogin(LoginState& state);
    // Writes the four connection settings into the current login file.
    static Result<> WriteLogin(const LoginState& state);

    // The password of "login.access" (UTF-8, no byte-order mark); empty when there is none.
    static QString GetPassword();
    static Result<> SetPassword(const QString& Value);

    // Keeps a copy of the chosen access file as "login.access".
    static Result<> CopyAccessLogin(const QString& sourceFile);
    // Writes "login.access" with the content of the chosen access file.
    static Result<> SaveAccessLogin(const QByteArray& content);

    // "accesslogin.dat": the saved account login. Missing keys read as empty text.
    static Result<> ReadAccountLogin(const QString& path, SavedAccountLogin& login);
    static Result<> WriteAccountLogin(const SavedAccountLogin& login);

    // Forgets the saved logins: the current access stops being Enabled and "login.access",
    // "login.ini" and "accesslogin.dat" are deleted where present. "password.dat" stays.
    static Result<> DeleteLoginMethods(LoginState& state);
};
