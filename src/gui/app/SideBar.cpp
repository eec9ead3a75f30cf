/*
 * Builds the side bar from a fixed 52-pixel column of tagged buttons and, to its right, a panel
 * with the logo, the welcome line and an empty layout for the server list. Each button's click
 * becomes buttonClicked with its tag, and m_buttons finds a button by its tag. A small marker
 * label sits on the chat button, hidden until needed. On every resize the server panel hides below
 * ServerListMinWidth, which leaves only the button column.
 */
#include "gui/app/SideBar.h"

#include "gui/app/SideBarButton.h"
#include "gui/toolkit/Icons.h"
#include "gui/toolkit/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

SideBar::SideBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SideBar"));
    setAttribute(Qt::WA_StyledBackground);
    setMinimumWidth(MinWidth);
    setMaximumWidth(MaxWidth);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The button column stays visible at any width.
    auto* column = new QWidget(this);
    column->setObjectName(QStringLiteral("SideBarButtons"));
    column->setAttribute(Qt::WA_StyledBackground);
    // The column keeps this width while the side bar ranges from MinWidth to MaxWidth.
    column->setFixedWidth(52);
    auto* buttons = new QVBoxLayout(column);
    buttons->setContentsMargins(6, 10, 6, 10);
    buttons->setSpacing(6);
    struct Entry
    {
        int tag;
        const char* hint;
        const char* name;
    };
    const Entry top[] = {
        {TagCreateServer, "Create new server", "CreateServerButton"},
        {TagUsers, "View all users", "UsersButton"},
        {TagChat, "Open chat", "ChatButton"},
        {TagSettings, "Open Settings", "SettingsButton"},
        {TagAbout, "About Velmora", "AboutButton"},
    };
    // Sized to the six tags, so each tag from 0 to 5 indexes its own slot.
    m_buttons.resize(6);
    auto add = [&](const Entry& entry) {
        auto* button = new SideBarButton(entry.tag, QString::fromLatin1(entry.hint), column);
        button->setObjectName(QString::fromLatin1(entry.name));
        // The tag is captured by value, so each button reports its own tag.
        connect(button, &SideBarButton::clicked, this, [this, tag = entry.tag] { emit buttonClicked(tag); });
        // Slots are filled by tag, not by order: the create-server button is added first but goes
        // to index 5.
        m_buttons[entry.tag] = button;
        buttons->addWidget(button, 0, Qt::AlignHCenter);
    };
    for (const Entry& entry : top)
        add(entry);
    buttons->addStretch();
    // Added after the stretch, so the log-off button sits at the bottom of the column.
    add({TagLogOff, "Log off", "LogOffButton"});
    layout->addWidget(column);

    // As a child of the chat button, the marker at (28, 3) moves with the button and overlaps its
    // upper right part.
    m_newMessage = new QLabel(m_buttons[TagChat]);
    m_newMessage->setObjectName(QStringLiteral("New_Message"));
    m_newMessage->setFixedSize(10, 10);
    m_newMessage->move(28, 3);
    m_newMessage->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 5px; border: 2px solid #161616;").arg(Theme::Accent().name()));
    m_newMessage->hide();

    auto* rest = new QWidget(this);
    auto* restLayout = new QVBoxLayout(rest);
    restLayout->setContentsMargins(14, 14, 10, 10);
    restLayout->setSpacing(10);

    m_serverPanel = new QWidget(rest);
    m_serverPanel->setObjectName(QStringLiteral("ServerListPanel"));
    auto* panelLayout = new QVBoxLayout(m_serverPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(8);

    auto* brand = new QHBoxLayout;
    brand->setSpacing(10);
    auto* logo = new QLabel(m_serverPanel);
    logo->setPixmap(Icons::AppIcon().pixmap(28, 28));
    brand->addWidget(logo);
    auto* name = new QLabel(QStringLiteral("Velmora"), m_serverPanel);
    QFont nameFont = name->font();
    nameFont.setBold(true);
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.3);
    name->setFont(nameFont);
    brand->addWidget(name, 1);
    panelLayout->addLayout(brand);
    panelLayout->addSpacing(4);

    m_welcome = new QLabel(m_serverPanel);
    m_welcome->setObjectName(QStringLiteral("WelcomeLabel"));
    QFont welcomeFont = m_welcome->font();
    welcomeFont.setPointSizeF(welcomeFont.pointSizeF() * 0.95);
    m_welcome->setFont(welcomeFont);
    m_welcome->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::MutedText().name()));
    m_welcome->setWordWrap(true);
    panelLayout->addWidget(m_welcome);

    panelLayout->addSpacing(6);

    // Takes the rest of the height, so the header stays at the top whatever the list holds. The
    // server list brings its own caption row with the reload button.
    auto* listArea = new QWidget(m_serverPanel);
    listArea->setObjectName(QStringLiteral("ServerListArea"));
    // Expanding height lets the list area take the space left over, which keeps the brand and
    // welcome lines at the top.
    listArea->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_serverLayout = new QVBoxLayout(listArea);
    m_serverLayout->setContentsMargins(0, 0, 0, 0);
    m_serverLayout->setSpacing(4);
    panelLayout->addWidget(listArea, 1);

    restLayout->addWidget(m_serverPanel, 1);
    layout->addWidget(rest, 1);
}

void SideBar::SetWelcome(const QString& text)
{
    m_welcome->setText(text);
}

QString SideBar::Welcome() const
{
    return m_welcome->text();
}

SideBarButton* SideBar::Button(int tag) const
{
    // An unknown tag gives null; for example, Button(6) and Button(-1) both return nullptr.
    return tag >= 0 && tag < m_buttons.size() ? m_buttons.at(tag) : nullptr;
}

void SideBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    SidebarResize();
}

void SideBar::SidebarResize()
{
    // For example, a width of 150 hides the panel and a width of 176 shows it.
    m_serverPanel->setVisible(width() >= ServerListMinWidth);
}
