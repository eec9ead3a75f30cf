#pragma once

#include "core/app/ILoginUi.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

// The login window. Three panels, one at a time: the login key ("Next"), an account's user name
// and password ("Login with account", "Start over"), and the working panel while an account login
// runs. "Credentials Login", "Access Key", "Which is for me?" and "Quit" are always there, and a
// status line that also carries the start-up status while the splash shows. The buttons only say
// what was pressed; LoginController hands that to the flow.
class LoginWindow : public QDialog
{
    Q_OBJECT

public:
    explicit LoginWindow(QWidget* parent = nullptr);

    // "Credentials Login", "Access Key", "Login with account" and "Start over" together.
    void SetButtonsEnabled(bool enabled);
    void ShowPanel(TLoginPanel panel);
    TLoginPanel Panel() const;
    void SetStatus(const QString& text);
    QString Status() const;

signals:
    void nextClicked(const QString& key);
    void accountLoginClicked(const QString& userName, const QString& password);
    void startOverClicked();
    void credentialsLoginClicked();
    void accessKeyClicked();
    void helpClicked();
    void quitClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildKeyPanel();
    QWidget* BuildCredentialsPanel();
    QWidget* BuildWorkingPanel();

    QStackedWidget* m_panels = nullptr;
    QLineEdit* m_key = nullptr;
    QLineEdit* m_username = nullptr;
    QLineEdit* m_password = nullptr;
    QToolButton* m_reveal = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_accountLogin = nullptr;
    QPushButton* m_startOver = nullptr;
    QPushButton* m_credentials = nullptr;
    QPushButton* m_accessKey = nullptr;
    QPushButton* m_help = nullptr;
    QPushButton* m_quit = nullptr;
    QLabel* m_status = nullptr;
};
