/*
 * Collects host, port, user name and password, writes them into the shared ConnectionSettings and
 * runs the caller's login function on them. Connect is the only path to acceptance. It checks the
 * port, stores the fields, hides any old error and accepts only when the login returns true.
 * Otherwise the dialog stays open, showing the login's error text if there is any. Cancel just
 * rejects, and whatever an earlier failed Connect stored stays in the settings.
 */
#include "gui/access/ConnectionDialog.h"

#include "core/access/ConnectionSettings.h"
#include "gui/toolkit/ActionGuard.h"
#include "gui/toolkit/SectionHeading.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

ConnectionDialog::ConnectionDialog(ConnectionSettings& settings, LoginFunction login, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_login(std::move(login))
{
    setObjectName(QStringLiteral("ConnectionDialog"));
    setWindowTitle(tr("Connect"));
    setMinimumWidth(420);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 18);
    layout->setSpacing(14);

    layout->addWidget(new SectionHeading(tr("Connect to your server host"), this));

    auto* form = new QFormLayout;
    form->setHorizontalSpacing(16);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->setVerticalSpacing(10);
    auto field = [this](const char* name, const QString& value) {
        auto* edit = new QLineEdit(value, this);
        edit->setObjectName(QString::fromLatin1(name));
        return edit;
    };
    m_host = field("HostEdit", settings.Host);
    m_host->setPlaceholderText(tr("host name or address"));
    m_port = field("PortEdit", QString::number(settings.Port));
    // The validator only limits typing to five digits, so 99999 still gets through; Connect
    // enforces the real range of 1 to 65535.
    m_port->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), m_port));
    m_port->setMaximumWidth(100);
    m_username = field("UsernameEdit", settings.Username);
    m_password = field("PasswordEdit", settings.Password);
    m_password->setEchoMode(QLineEdit::Password);
    form->addRow(tr("Host"), m_host);
    form->addRow(tr("Port"), m_port);
    form->addRow(tr("Username"), m_username);
    form->addRow(tr("Password"), m_password);
    layout->addLayout(form);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("ConnectionError"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: #ff8a8a;"));
    m_error->hide();
    layout->addWidget(m_error);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_connect = new QPushButton(tr("Connect"), this);
    m_connect->setObjectName(QStringLiteral("ConnectButton"));
    m_connect->setProperty("accent", true);
    // As the dialog's default button, Connect is pressed by Enter in any of the fields.
    m_connect->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    buttons->addWidget(m_connect);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // Connect runs the login and what follows it (remote work that may be abandoned).
    connect(m_connect, &QPushButton::clicked, this, ActionGuard::Guarded([this] { Connect(); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void ConnectionDialog::Connect()
{
    // Host is stored before the port is checked, so a rejected port still leaves the trimmed host
    // in the settings. The fields go into the settings first because the login reads them from
    // there.
    m_settings.Host = m_host->text().trimmed();
    bool ok = false;
    // toInt fails on an empty field, leaving ok false. For example "70000" parses but fails the
    // upper bound and "0" fails the lower one; each case puts focus back in the port field with
    // its text selected.
    const int port = m_port->text().toInt(&ok);
    // A port must fit in 16 bits; anything else leaves the dialog open as a missing number does.
    if (!ok || port < 1 || port > 65535) {
        m_port->setFocus();
        m_port->selectAll();
        return;
    }
    m_settings.Port = quint16(port);
    m_settings.Username = m_username->text();
    m_settings.Password = m_password->text();

    // While the login runs, the user's clicks are held back until it has ended.
    m_error->hide();
    QString error;
    // An empty login function counts as a failed login with no error text, so the dialog simply
    // stays open.
    const bool loggedIn = m_login && m_login(error);
    if (loggedIn) {
        accept();
        return;
    }
    // An empty error leaves the label hidden, because the login has already told the user itself.
    if (!error.isEmpty()) {
        m_error->setText(error);
        m_error->show();
    }
}
