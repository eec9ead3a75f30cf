/*
 * Builds the login window: a logo and heading, a stack of three panels, a status line, and rows of
 * alternative-login and bottom buttons. The widgets only emit signals naming what was pressed,
 * passing the typed key or the user name and password where a panel has them; nothing here logs
 * in. ShowPanel uses the TLoginPanel value as the stack index, so the order in which the
 * constructor adds the panels must match that enum. The password eye works through an event filter
 * installed on the reveal button.
 */
#include "gui/access/LoginWindow.h"

#include "gui/toolkit/Icons.h"
#include "gui/toolkit/Theme.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Stylesheet text for grey secondary labels, built from the theme's muted colour each time it is
// called.
QString muted()
{
    return QStringLiteral("color: %1;").arg(Theme::MutedText().name());
}

// Shared factory for the window's push buttons: each one is parented, given an object name and
// made at least 34 pixels tall.
QPushButton* button(const QString& text, const char* name, QWidget* parent)
{
    auto* result = new QPushButton(text, parent);
    result->setObjectName(QString::fromLatin1(name));
    result->setMinimumHeight(34);
    // Enter belongs to the field the user types in.
    result->setAutoDefault(false);
    return result;
}

} // namespace

// Qt::Window makes the dialog a top-level window with its own frame, even when a parent is given.
LoginWindow::LoginWindow(QWidget* parent) : QDialog(parent, Qt::Window)
{
    setObjectName(QStringLiteral("LoginWindow"));
    setWindowTitle(QStringLiteral("Velmora"));
    setWindowIcon(Icons::AppIcon());
    // Only the width is fixed; the height follows the layout of the panel that is showing.
    setFixedWidth(460);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(36, 28, 36, 22);
    layout->setSpacing(8);

    auto* logo = new QLabel(this);
    logo->setPixmap(Icons::AppIcon().pixmap(56, 56));
    logo->setAlignment(Qt::AlignHCenter);
    layout->addWidget(logo);

    auto* heading = new QLabel(tr("Sign in to Velmora"), this);
    heading->setObjectName(QStringLiteral("LoginHeading"));
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.5);
    heading->setFont(headingFont);
    heading->setAlignment(Qt::AlignHCenter);
    layout->addWidget(heading);
    layout->addSpacing(12);

    m_panels = new QStackedWidget(this);
    m_panels->setObjectName(QStringLiteral("LoginPanels"));
    m_panels->addWidget(BuildKeyPanel());
    m_panels->addWidget(BuildCredentialsPanel());
    m_panels->addWidget(BuildWorkingPanel());
    layout->addWidget(m_panels);

    // Starts empty; SetStatus replaces its whole text each time.
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("LoginStatus"));
    m_status->setAlignment(Qt::AlignHCenter);
    m_status->setWordWrap(true);
    m_status->setStyleSheet(muted());
    layout->addWidget(m_status);
    layout->addSpacing(6);

    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(QStringLiteral("color: #3a3a3a;"));
    layout->addWidget(rule);
    auto* others = new QLabel(tr("Other ways to log in"), this);
    others->setAlignment(Qt::AlignHCenter);
    others->setStyleSheet(muted());
    layout->addWidget(others);

    auto* otherWays = new QHBoxLayout;
    otherWays->setSpacing(10);
    // These two buttons, together with the credentials panel's two, are the ones SetButtonsEnabled
    // switches; Next, "Which is for me?" and Quit stay as they are.
    m_credentials = button(QStringLiteral("Credentials Login"), "CredentialsLoginButton", this);
    m_accessKey = button(QStringLiteral("Access Key"), "AccessKeyButton", this);
    otherWays->addWidget(m_credentials);
    otherWays->addWidget(m_accessKey);
    layout->addLayout(otherWays);
    layout->addSpacing(8);

    auto* bottom = new QHBoxLayout;
    m_help = button(QStringLiteral("Which is for me?"), "HelpButton", this);
    m_help->setFlat(true);
    m_help->setCursor(Qt::PointingHandCursor);
    bottom->addWidget(m_help);
    bottom->addStretch();
    m_quit = button(QStringLiteral("Quit"), "QuitButton", this);
    bottom->addWidget(m_quit);
    layout->addLayout(bottom);

    connect(m_credentials, &QPushButton::clicked, this, &LoginWindow::credentialsLoginClicked);
    connect(m_accessKey, &QPushButton::clicked, this, &LoginWindow::accessKeyClicked);
    connect(m_help, &QPushButton::clicked, this, &LoginWindow::helpClicked);
    connect(m_quit, &QPushButton::clicked, this, &LoginWindow::quitClicked);
    // Starts on the key panel, which also puts keyboard focus into the key field.
    ShowPanel(TLoginPanel::KeyEntry);
}

QWidget* LoginWindow::BuildKeyPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("KeyPanel"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new QLabel(QStringLiteral("Login Key:"), panel));
    m_key = new QLineEdit(panel);
    m_key->setObjectName(QStringLiteral("LoginKeyEdit"));
    m_key->setPlaceholderText(QStringLiteral("Enter your login key here"));
    layout->addWidget(m_key);
    m_next = button(QStringLiteral("Next"), "NextButton", panel);
    m_next->setProperty("accent", true);
    layout->addWidget(m_next);
    layout->addStretch();

    // One lambda serves both the Next button and Return in the key field, so both emit the key
    // text exactly as typed, untrimmed.
    const auto next = [this] { emit nextClicked(m_key->text()); };
    connect(m_next, &QPushButton::clicked, this, next);
    connect(m_key, &QLineEdit::returnPressed, this, next);
    return panel;
}

QWidget* LoginWindow::BuildCredentialsPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("CredentialsPanel"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new QLabel(QStringLiteral("Username"), panel));
    m_username = new QLineEdit(panel);
    m_username->setObjectName(QStringLiteral("AccountUsernameEdit"));
    m_username->setPlaceholderText(QStringLiteral("Your username (eg. John)"));
    layout->addWidget(m_username);
    layout->addWidget(new QLabel(QStringLiteral("Password"), panel));
    auto* passwordRow = new QHBoxLayout;
    passwordRow->setSpacing(6);
    m_password = new QLineEdit(panel);
    m_password->setObjectName(QStringLiteral("AccountPasswordEdit"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    passwordRow->addWidget(m_password);
    m_reveal = new QToolButton(panel);
    m_reveal->setObjectName(QStringLiteral("RevealPasswordButton"));
    m_reveal->setIcon(QIcon(Icons::RevealGlyph(18)));
    m_reveal->setAutoRaise(true);
    m_reveal->setToolTip(tr("Rest the pointer here to see the password"));
    // Without this filter the eye does nothing, because only eventFilter changes the password's
    // echo mode.
    m_reveal->installEventFilter(this);
    passwordRow->addWidget(m_reveal);
    layout->addLayout(passwordRow);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_accountLogin = button(QStringLiteral("Login with account"), "AccountLoginButton", panel);
    m_accountLogin->setProperty("accent", true);
    m_startOver = button(QStringLiteral("Start over"), "StartOverButton", panel);
    // Stretch factor 1 gives the login button the spare width, while Start over keeps its natural
    // size.
    buttons->addWidget(m_accountLogin, 1);
    buttons->addWidget(m_startOver);
    layout->addLayout(buttons);

    // Return in the password field sends the same user name and password as the login button; no
    // Return handler is attached to the user name field.
    const auto login = [this] { emit accountLoginClicked(m_username->text(), m_password->text()); };
    connect(m_accountLogin, &QPushButton::clicked, this, login);
    connect(m_password, &QLineEdit::returnPressed, this, login);
    connect(m_startOver, &QPushButton::clicked, this, &LoginWindow::startOverClicked);
    return panel;
}

// Shown while an account login runs. It has no inputs, so ShowPanel moves no focus for it.
QWidget* LoginWindow::BuildWorkingPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("WorkingPanel"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    auto* label = new QLabel(QStringLiteral("Authenticating with server..."), panel);
    label->setObjectName(QStringLiteral("WorkingLabel"));
    label->setAlignment(Qt::AlignHCenter);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 1.15);
    label->setFont(font);
    layout->addWidget(label);
    layout->addStretch();
    return panel;
}

bool LoginWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The password shows in clear only while the pointer rests on the eye.
    if (watched == m_reveal) {
        // Leave and Hide both restore masking, so the clear text lasts no longer than the
        // pointer's hover or the button's visibility.
        if (event->type() == QEvent::Enter)
            m_password->setEchoMode(QLineEdit::Normal);
        else if (event->type() == QEvent::Leave || event->type() == QEvent::Hide)
            m_password->setEchoMode(QLineEdit::Password);
    }
    // The filter never consumes an event itself; every event is handed on to the base class's
    // filter.
    return QDialog::eventFilter(watched, event);
}

void LoginWindow::SetButtonsEnabled(bool enabled)
{
    for (QPushButton* each : {m_credentials, m_accessKey, m_accountLogin, m_startOver})
        each->setEnabled(enabled);
}

void LoginWindow::ShowPanel(TLoginPanel panel)
{
    // Focus moves to the shown panel's first field so typing can start at once; for the working
    // panel, focus stays where it was.
    m_panels->setCurrentIndex(int(panel));
    if (panel == TLoginPanel::KeyEntry)
        m_key->setFocus();
    else if (panel == TLoginPanel::Credentials)
        m_username->setFocus();
}

TLoginPanel LoginWindow::Panel() const
{
    // Reads the stack position back as a TLoginPanel, the inverse of ShowPanel.
    return TLoginPanel(m_panels->currentIndex());
}

void LoginWindow::SetStatus(const QString& text)
{
    m_status->setText(text);
}

QString LoginWindow::Status() const
{
    return m_status->text();
}
