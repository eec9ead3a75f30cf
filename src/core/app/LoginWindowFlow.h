#pragma once

#include <QString>

class ILoginUi;
class LoginFlow;
class LoginState;

// What the login window's buttons do: the login key and an account, the credentials through the
// connection dialog, an access file with its password, the help and "Quit". Every way in that
// succeeds forgets the saved logins, saves its own, runs LoginDone once and closes the window.
class LoginWindowFlow
{
public:
    static constexpr const char* InvalidKeyTitle = "Invalid key";
    static constexpr const char* EmptyKeyText =
        "Please enter the login key provided. It should be in full uppercase characters with numbers.";
    static constexpr const char* BlankTitle = "Invalid username/password";
    static constexpr const char* BlankText = "The username and password cannot be blank!";
    static constexpr const char* FailedTitle = "That didn't work";
    static constexpr const char* KeyIncorrectText = "The login access key is incorrect";
    static constexpr const char* NoAccountText = "Incorrect username or password";
    static constexpr const char* LoggingInStatus = "Logging in...";
    static constexpr const char* CheckingStatus = "Checking password...";
    static constexpr const char* ErrorStatus = "Error encountered";
    static constexpr const char* ReadingStatus = "Reading access...";
    static constexpr const char* AccessFileTitle = "Load Access key";
    static constexpr const char* AccessFileFilter = "Access Files (*.access)";
    static constexpr const char* AccessPasswordTitle = "Enter Password";
    static constexpr const char* AccessPasswordPrompt =
        "Please enter the access file password. This is only required once.";
    static constexpr const char* HelpTitle = "Help";
    static constexpr const char* HelpText =
        "Help with login\r================\r\rThere are multiple ways to log in. Here is how to use each:\r"
        "1) Account login - the default login method. Enter your provided login key and than authenticate with "
        "your username and password\r\rOther login methods\r2) Credential login - login as a guest using only the "
        "server username and password\r3) Access login - use a login access file to sign in";

    LoginWindowFlow(LoginFlow& flow, LoginState& state, ILoginUi& ui);

    // A new window starts at the key entry with nothing typed.
    void Reset();

    // Key entry, "Next": a valid key sets the connection settings and leads on to the credentials.
    void Next(const QString& key);
    // Credentials, "Start over": back to the key entry.
    void StartOver();
    // Credentials, "Login with account": the session from the key, then the account on the host.
    void AccountLogin(const QString& userName, const QString& password);
    // "Credentials Login": the connection dialog, then login.ini.
    void CredentialsLogin();
    // The connection dialog's "Connect" with the settings it stored. On failure error says why when
    // the user has not been told already (empty after "Server Error").
    bool ConnectionDialogLogin(QString& error);
    // "Access Key": an access file and its password, then login.access and password.dat.
    void AccessKeyLogin();
    // "Which is for me?"
    void Help();
    // "Quit": the window closes without a login.
    void Quit();

    // The login key as typed at the last valid "Next" (saved as "Hash" of accesslogin.dat).
    const QString& TypedKey() const { return m_typedKey; }

private:
    // An attempt that did not log in: the buttons come back.
    void AttemptOver();
    // The last step of every way in.
    void LoggedIn();

    LoginFlow& m_flow;
    LoginState& m_state;
    ILoginUi& m_ui;
    QString m_typedKey;
};
