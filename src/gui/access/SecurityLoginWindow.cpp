/*
 * Asks for the host's server account before an administrator task and checks it through a
 * SecurityLogin session created in the constructor from the stored host, port and user name. Login
 * passes the typed name and password to Check. On success it accepts; otherwise it shows the
 * returned error and stays open for another try. Every way the dialog ends passes through done,
 * which closes the session before the base class finishes the dialog.
 */
#include "gui/access/SecurityLoginWindow.h"

#include "core/access/ConnectionSettings.h"
#include "core/access/SecurityLogin.h"
#include "gui/toolkit/ActionGuard.h"
#include "gui/toolkit/Icons.h"
#include "gui/toolkit/SectionHeading.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

SecurityLoginWindow::SecurityLoginWindow(const ConnectionSettings& settings, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SecurityLoginWindow"));
    setWindowTitle(QString::fromLatin1(SecurityLogin::Title));
    setWindowIcon(Icons::AppIcon());
    setMinimumWidth(400);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 18);
    layout->setSpacing(12);
    layout->addWidget(new SectionHeading(tr("Administrator task"), this));
    auto* hint = new QLabel(tr("Log in with the host's server account to go on."), this);
    hint->setWordWrap(true);
    layout->addWidget(hint);

    auto* form = new QFormLayout;
    form->setHorizontalSpacing(16);
    form->setVerticalSpacing(10);
    m_username = new QLineEdit(this);
    m_username->setObjectName(QStringLiteral("UsernameEdit"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("PasswordEdit"));
    m_password->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Username"), m_username);
    form->addRow(QStringLiteral("Password"), m_password);
    layout->addLayout(form);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("SecurityError"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: #ff8a8a;"));
    m_error->hide();
    layout->addWidget(m_error);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_loginButton = new QPushButton(QStringLiteral("Login to Server"), this);
    m_loginButton->setObjectName(QStringLiteral("LoginToServerButton"));
    m_loginButton->setProperty("accent", true);
    // No button is auto-default, so Enter in the password field runs only its own Login connection
    // and never presses Cancel Login.
    m_loginButton->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("Cancel Login"), this);
    cancel->setObjectName(QStringLiteral("CancelLoginButton"));
    cancel->setAutoDefault(false);
    buttons->addWidget(m_loginButton);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(m_loginButton, &QPushButton::clicked, this, ActionGuard::Guarded([this] { Login(); }));
    connect(m_password, &QLineEdit::returnPressed, this, ActionGuard::Guarded([this] { Login(); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The session is created after the widgets exist, because a failed open disables them just
    // below.
    m_login = std::make_unique<SecurityLogin>(settings.Host, settings.Port, settings.Username);
    // When the session did not open, the inputs and the login button are disabled, the fixed
    // failure text shows, and the detailed open error sits in its tooltip. Only cancelling still
    // works.
    if (!m_login->Usable()) {
        m_username->setEnabled(false);
        m_password->setEnabled(false);
        m_loginButton->setEnabled(false);
        m_error->setText(QString::fromLatin1(SecurityLogin::SessionFailedText));
        m_error->setToolTip(m_login->OpenError());
        m_error->show();
    }
}

SecurityLoginWindow::~SecurityLoginWindow() = default;

// The window lives on the stack for one exec, so its session is both opened and closed within this
// call.
bool SecurityLoginWindow::Ask(const ConnectionSettings& settings, QWidget* parent)
{
    SecurityLoginWindow window(settings, parent);
    return window.exec() == QDialog::Accepted;
}

void SecurityLoginWindow::Login()
{
    // Every attempt checks against the same session, and a failed one leaves the typed text in
    // place for correction.
    const Result<> checked = m_login->Check(m_username->text(), m_password->text());
    if (checked.ok()) {
        accept();
        return;
    }
    m_error->setText(checked.error());
    m_error->show();
}

void SecurityLoginWindow::done(int result)
{
    // accept, reject, Escape and the close button all arrive here, so the session is closed
    // however the window ends.
    m_login->Close();
    QDialog::done(result);
}
