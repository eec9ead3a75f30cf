#pragma once

#include "core/access/ConnectionSettings.h"
#include "core/access/TAccess.h"

#include <QString>

// How the user logged in; the numbers are the program's login-method codes.
enum class LoginMethod : quint8
{
    None = 0,
    Credentials = 1, // login.ini
    AccessFile = 2,  // login.access + password.dat
    Account = 3,     // accesslogin.dat
};

// The process-wide login state shared by the saved logins, the login flow and every permission check:
// the SSH connection settings, the login method, the signed-in name, the login file being read or
// written and the current access. Only the user-interface thread touches it.
class LoginState
{
public:
    static constexpr const char* UnknownUser = "unknown";

    static LoginState& Instance();

    ConnectionSettings& Settings() { return m_settings; }
    const ConnectionSettings& Settings() const { return m_settings; }

    LoginMethod Method() const { return m_method; }
    void SetMethod(LoginMethod method) { m_method = method; }

    const QString& SignedInName() const { return m_signedInName; }
    void SetSignedInName(const QString& name) { m_signedInName = name; }

    // Full local path of the file ReadLogin and WriteLogin work on.
    const QString& CurrentLoginFile() const { return m_currentLoginFile; }
    void SetCurrentLoginFile(const QString& path) { m_currentLoginFile = path; }

    // The signed-in user's access; empty and not Enabled before any login.
    TAccess& Access() { return m_access; }
    const TAccess& Access() const { return m_access; }

    // Back to the state before any login (start-up values).
    void Reset();

private:
    ConnectionSettings m_settings;
    LoginMethod m_method = LoginMethod::None;
    QString m_signedInName = QString::fromLatin1(UnknownUser);
    QString m_currentLoginFile;
    TAccess m_access;
};
