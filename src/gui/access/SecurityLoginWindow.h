#pragma once

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class SecurityLogin;
struct ConnectionSettings;

// "Security Login": the name and password of the host's server account before an administrator
// task. The window opens its own SSH session to the program's host when it is made and closes it
// when it closes; when that session cannot be opened, nobody can log in here.
class SecurityLoginWindow : public QDialog
{
    Q_OBJECT

public:
    explicit SecurityLoginWindow(const ConnectionSettings& settings, QWidget* parent = nullptr);
    ~SecurityLoginWindow() override;

    // Shows the window modally; true when the security login succeeded.
    static bool Ask(const ConnectionSettings& settings, QWidget* parent = nullptr);

    void done(int result) override;

private:
    void Login();

    std::unique_ptr<SecurityLogin> m_login;
    QLineEdit* m_username = nullptr;
    QLineEdit* m_password = nullptr;
    QPushButton* m_loginButton = nullptr;
    QLabel* m_error = nullptr;
};
