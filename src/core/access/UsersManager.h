#pragma once

#include "core/access/ConnectionSettings.h"
#include "core/platform/Result.h"

enum class AccessGuard;
class AccountStore;
class IUsersManagerUi;
class TAccess;

// The actions of the users manager: adding, editing, enabling or disabling and deleting accounts,
// making access files and showing the login key. Each checks the user's right to manage users
// first; each that changed the host reloads the account list afterwards. Rows are positions in the
// store's account list.
class UsersManager
{
public:
    static constexpr const char* UsernameTitle = "Enter username";
    static constexpr const char* UsernamePrompt = "Please enter a username";
    static constexpr const char* UsernameExistsTitle = "Username exists";
    static constexpr const char* UsernameExistsText = "This username already exists.";
    static constexpr const char* NewPasswordTitle = "Enter password";
    static constexpr const char* NewPasswordPrompt = "Please enter the password";
    static constexpr const char* LoadPasswordTitle = "Enter password";
    static constexpr const char* LoadPasswordPrompt = "Enter the password to load this item";
    static constexpr const char* WrongPasswordTitle = "Incorrect Password";
    static constexpr const char* WrongPasswordText =
        "The password was incorrect. Would you like to override the settings with a new config?";
    static constexpr const char* OverridePasswordTitle = "New password";
    static constexpr const char* OverridePasswordPrompt = "Enter the new password for the file.";
    static constexpr const char* SamePasswordTitle = "Password change";
    static constexpr const char* SamePasswordText = "Would you like to use the same password?";
    static constexpr const char* ChangePasswordTitle = "Change password";
    static constexpr const char* ChangePasswordPrompt = "Enter the new password";
    static constexpr const char* DeleteTitle = "Are you sure?";
    static constexpr const char* DeleteText = "Are you sure you want to delete this account?";
    static constexpr const char* SaveAccessTitle = "Save Access Key";
    static constexpr const char* AccessExtension = ".access";
    static constexpr const char* AccessPasswordTitle = "Create a password";
    static constexpr const char* AccessPasswordPrompt = "Create a password for the access key";
    static constexpr const char* LoginKeyTitle = "Access Key";
    static constexpr const char* LoginKeyPrompt = "Here is the login access key:";

    // access is the signed-in user's, settings the program's connection settings (both live on).
    UsersManager(AccountStore& store, const TAccess& access, const ConnectionSettings& settings, IUsersManagerUi& ui);

    AccountStore& Store() { return m_store; }

    // Opening the window: the online list and the account list, in one command.
    Result<> Open();
    // The account list again.
    Result<> LoadAccounts();

    // "Add new user".
    Result<> AddUser();
    // "Edit Access" on the account at row.
    Result<> EditAccess(int row);
    // "Delete" on the account at row.
    Result<> DeleteUser(int row);
    // A click on the Enabled/Disabled label of row: the account's file moves to the other folder.
    Result<> ToggleEnabled(int row);
    // "Make file...": an access file for the connection settings with a new access.
    Result<> MakeFile();
    // The key button: the login key of the connection settings, shown to be copied.
    Result<> ShowLoginKey();

    // The name of the access file for a chosen name: ".access" appended unless it ends so already.
    static QString AccessFileName(const QString& chosen);

private:
    // Refused with the guard's text unless the access allows it.
    Result<> Check(AccessGuard guard) const;
    bool ValidRow(int row) const;
    // A change was tried: the list is reloaded (unless the change failed outright) and its result
    // is what the user sees.
    Result<> AfterChange(const Result<>& change);

    AccountStore& m_store;
    const TAccess& m_access;
    const ConnectionSettings& m_settings;
    IUsersManagerUi& m_ui;
};
