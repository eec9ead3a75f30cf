#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
struct ConnectionSettings;

// "Connect": host, port, user name and password of an SSH login. Connect stores the fields in the
// connection settings and runs the login; the dialog closes only when it succeeded.
class ConnectionDialog : public QDialog
{
    Q_OBJECT

public:
    // Runs the login with the settings as stored; on failure error may say why (empty when the
    // login has told the user itself).
    using LoginFunction = std::function<bool(QString& error)>;

    ConnectionDialog(ConnectionSettings& settings, LoginFunction login, QWidget* parent = nullptr);

private:
    void Connect();

    ConnectionSettings& m_settings;
    LoginFunction m_login;
    QLineEdit* m_host = nullptr;
    QLineEdit* m_port = nullptr;
    QLineEdit* m_username = nullptr;
    QLineEdit* m_password = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_connect = nullptr;
};
