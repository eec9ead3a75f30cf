#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The login window. It offers the ways in ("Credentials Login") and "Quit", with a status line
// that also carries the start-up status while the splash shows. LoginController drives it.
class LoginWindow : public QDialog
{
    Q_OBJECT

public:
    explicit LoginWindow(QWidget* parent = nullptr);

    // The login buttons are disabled together while an attempt runs.
    void SetButtonsEnabled(bool enabled);
    void SetStatus(const QString& text);
    QString Status() const;

signals:
    void credentialsLoginClicked();

private:
    QPushButton* m_credentials = nullptr;
    QPushButton* m_quit = nullptr;
    QLabel* m_status = nullptr;
};
