#pragma once

#include <QDialog>

class LoginCancel;
class QLabel;

// Shown over every window while a login connects: the host being reached and a Cancel button that
// ends the attempt. It is application-modal, so during the attempt no other window takes input.
class ConnectingDialog : public QDialog
{
    Q_OBJECT

public:
    ConnectingDialog(LoginCancel& cancel, const QString& host, QWidget* parent = nullptr);

protected:
    // Closing the box is cancelling too.
    void reject() override;

private:
    LoginCancel& m_cancel;
    QLabel* m_text = nullptr;
};
