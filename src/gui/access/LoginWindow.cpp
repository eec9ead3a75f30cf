#include "gui/access/LoginWindow.h"

#include "gui/toolkit/Icons.h"
#include "gui/toolkit/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

LoginWindow::LoginWindow(QWidget* parent) : QDialog(parent, Qt::Window)
{
    setObjectName(QStringLiteral("LoginWindow"));
    setWindowTitle(QStringLiteral("Velmora"));
    setWindowIcon(Icons::AppIcon());
    setFixedWidth(440);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(36, 32, 36, 24);
    layout->setSpacing(8);

    auto* logo = new QLabel(this);
    logo->setPixmap(Icons::AppIcon().pixmap(56, 56));
    logo->setAlignment(Qt::AlignHCenter);
    layout->addWidget(logo);
    layout->addSpacing(6);

    auto* heading = new QLabel(tr("Sign in to Velmora"), this);
    heading->setObjectName(QStringLiteral("LoginHeading"));
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.5);
    heading->setFont(headingFont);
    heading->setAlignment(Qt::AlignHCenter);
    layout->addWidget(heading);

    auto* hint = new QLabel(tr("Log in with the SSH user name and password of your server host."), this);
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignHCenter);
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::MutedText().name()));
    layout->addWidget(hint);
    layout->addSpacing(18);

    m_credentials = new QPushButton(QStringLiteral("Credentials Login"), this);
    m_credentials->setObjectName(QStringLiteral("CredentialsLoginButton"));
    m_credentials->setProperty("accent", true);
    m_credentials->setDefault(true);
    m_credentials->setMinimumHeight(36);
    layout->addWidget(m_credentials);

    layout->addSpacing(10);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("LoginStatus"));
    m_status->setAlignment(Qt::AlignHCenter);
    m_status->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::MutedText().name()));
    layout->addWidget(m_status);
    layout->addSpacing(6);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    m_quit = new QPushButton(QStringLiteral("Quit"), this);
    m_quit->setObjectName(QStringLiteral("QuitButton"));
    bottom->addWidget(m_quit);
    layout->addLayout(bottom);

    connect(m_credentials, &QPushButton::clicked, this, &LoginWindow::credentialsLoginClicked);
    connect(m_quit, &QPushButton::clicked, this, &QDialog::reject);
}

void LoginWindow::SetButtonsEnabled(bool enabled)
{
    m_credentials->setEnabled(enabled);
}

void LoginWindow::SetStatus(const QString& text)
{
    m_status->setText(text);
}

QString LoginWindow::Status() const
{
    return m_status->text();
}
