/*
 * Builds the main window as a splitter, with the side bar on the left and a page area on the right
 * holding a fixed navigation bar over a stack of pages. Stack positions match the PageIndex
 * values. Side bar presses and the close button go through ActionGuard to ShowPage, or raise the
 * log-off and create-server signals. ShowPage reroutes refused pages to the permission-error page.
 * FormData moves window bounds, state and side bar width between the window and UserSettings,
 * while move and resize events keep the last normal bounds for saving a maximized or minimized
 * window. closeEvent first defers, then guards, then runs the shutdown.
 */
#include "gui/app/MainWindow.h"

#include "core/access/AccessGuards.h"
#include "gui/access/UsersPage.h"
#include "gui/app/PermErrorPage.h"
#include "gui/app/SettingsPage.h"
#include "gui/app/SideBar.h"
#include "gui/chat/ChatPage.h"
#include "gui/servers/ServersPage.h"
#include "gui/toolkit/ActionGuard.h"
#include "gui/toolkit/Icons.h"
#include "gui/toolkit/Page.h"
#include "gui/update/AboutPage.h"

#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Velmora"));
    setWindowIcon(Icons::AppIcon());
    resize(1180, 760);
    setMinimumSize(720, 480);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("MainSplitter"));
    // Neither the side bar nor the page area can be dragged down to zero width.
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(1);

    m_sideBar = new SideBar(m_splitter);
    m_splitter->addWidget(m_sideBar);

    auto* pageArea = new QWidget(m_splitter);
    pageArea->setObjectName(QStringLiteral("PageArea"));
    auto* areaLayout = new QVBoxLayout(pageArea);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    areaLayout->setSpacing(0);

    // The navigation bar stays at the top whatever page shows.
    auto* navigation = new QWidget(pageArea);
    navigation->setObjectName(QStringLiteral("NavigationBar"));
    navigation->setAttribute(Qt::WA_StyledBackground);
    navigation->setFixedHeight(52);
    auto* navLayout = new QHBoxLayout(navigation);
    navLayout->setContentsMargins(24, 0, 12, 0);
    m_pageTitle = new QLabel(navigation);
    m_pageTitle->setObjectName(QStringLiteral("PageTitle"));
    navLayout->addWidget(m_pageTitle);
    navLayout->addStretch();
    m_pageClose = new QToolButton(navigation);
    m_pageClose->setObjectName(QStringLiteral("PageCloseButton"));
    m_pageClose->setIcon(QIcon(Icons::CloseGlyph(14)));
    m_pageClose->setToolTip(tr("Close"));
    m_pageClose->setAutoRaise(true);
    m_pageClose->setFixedSize(32, 32);
    navLayout->addWidget(m_pageClose);
    areaLayout->addWidget(navigation);

    m_pages = new QStackedWidget(pageArea);
    m_pages->setObjectName(QStringLiteral("Pages"));
    m_serversPage = new ServersPage(m_pages);
    m_settingsPage = new SettingsPage(m_settings, m_pages);
    m_usersPage = new UsersPage(m_pages);
    m_chatPage = new ChatPage(m_pages);
    m_aboutPage = new AboutPage(m_pages);
    m_permErrorPage = new PermErrorPage(m_pages);
    // Stack positions are the page numbers; number 1 is not used.
    m_pages->addWidget(m_serversPage);
    // This filler is not a Page, so PageAt(1) is null and ShowPage(1) does nothing.
    m_pages->addWidget(new QWidget(m_pages));
    m_pages->addWidget(m_settingsPage);
    m_pages->addWidget(m_usersPage);
    m_pages->addWidget(m_chatPage);
    m_pages->addWidget(m_aboutPage);
    m_pages->addWidget(m_permErrorPage);
    areaLayout->addWidget(m_pages, 1);

    m_splitter->addWidget(pageArea);
    // When the window resizes, the side bar keeps its width and the page area takes the
    // difference.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    setCentralWidget(m_splitter);
    // Before the window is shown the splitter's width is not final; showEvent applies the width
    // again.
    SetSidebarWidth(UserSettings::DefaultSidebarWidth);

    // Showing a page may load from the host: each press is a user action of its own.
    connect(m_sideBar, &SideBar::buttonClicked, this,
            [this](int tag) { ActionGuard::Run([this, tag] { OnSideBarButton(tag); }); });
    connect(m_pageClose, &QToolButton::clicked, this, ActionGuard::Guarded([this] { ShowPage(PageServers); }));
    // A drag updates the remembered width, and that width is what FormData saves.
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] { m_sidebarWidth = m_sideBar->width(); });

    ShowPage(PageServers);
}

Page* MainWindow::PageAt(int index) const
{
    // Null for an index outside the stack or for a widget that is not a Page.
    return qobject_cast<Page*>(m_pages->widget(index));
}

void MainWindow::ShowPage(int Index)
{
    if (m_access) {
        // A non-empty refusal text means the right is missing. For example, index 3 with chat and
        // users refused becomes 6.
        if (Index == PageUsers && !AccessGuards::Refusal(AccessGuard::UsersPage, *m_access).isEmpty())
            Index = PagePermError;
        if (Index == PageChat && !AccessGuards::Refusal(AccessGuard::ChatPage, *m_access).isEmpty())
            Index = PagePermError;
    }
    Page* page = PageAt(Index);
    // An invalid index leaves the current page, title and signal untouched.
    if (!page)
        return;
    m_pages->setCurrentIndex(Index);
    m_pageTitle->setText(page->Title());
    // On the servers page the close button is hidden, because closing a page leads back there.
    m_pageClose->setVisible(Index != PageServers);
    m_currentPage = Index;
    page->PageShown();
    emit pageShown(Index);
}

void MainWindow::OnSideBarButton(int tag)
{
    // Tags without a case are ignored.
    switch (tag) {
    case SideBar::TagSettings:
        ShowPage(PageSettings);
        break;
    case SideBar::TagAbout:
        ShowPage(PageAbout);
        break;
    case SideBar::TagLogOff:
        emit logOffRequested();
        break;
    case SideBar::TagUsers:
        ShowPage(PageUsers);
        break;
    case SideBar::TagChat:
        ShowPage(PageChat);
        break;
    case SideBar::TagCreateServer:
        emit createServerRequested();
        break;
    default:
        break;
    }
}

int MainWindow::SidebarWidth() const
{
    return m_sidebarWidth;
}

void MainWindow::SetSidebarWidth(int width)
{
    // Clamped to the side bar's limits: 50 becomes 100 and 800 becomes 600.
    m_sidebarWidth = qBound(SideBar::MinWidth, width, SideBar::MaxWidth);
    // The larger of the two widths is used because the splitter can be narrower than the window
    // before it is laid out. For example, a total of 1180 with a side bar of 250 gives sizes {250,
    // 930}, and the page area never gets less than 1.
    const int total = qMax(m_splitter->width(), this->width());
    m_splitter->setSizes({m_sidebarWidth, qMax(1, total - m_sidebarWidth)});
}

bool MainWindow::FormData(bool Load)
{
    const QString path = UserSettings::DefaultPath();
    if (!Load) {
        // Minimized wins over maximized when both hold.
        m_settings.State = isMinimized()   ? UserSettings::StateMinimized
                           : isMaximized() ? UserSettings::StateMaximized
                                           : UserSettings::StateNormal;
        // The normal bounds, also for a window that is maximized or minimized now.
        QRect bounds = geometry();
        if (m_settings.State != UserSettings::StateNormal)
            bounds = normalGeometry().isValid() ? normalGeometry() : m_normalGeometry;
        m_settings.Left = bounds.x();
        m_settings.Top = bounds.y();
        m_settings.Width = bounds.width();
        m_settings.Height = bounds.height();
        m_settings.SidebarWidth = SidebarWidth();
        return m_settings.Save(path);
    }

    // With no settings file yet, the window is centred on the primary screen's free area. For
    // example, a 1920x1040 area at 0,0 and a 1180x760 window give move(370, 140).
    if (!QFile::exists(path)) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
        }
    }
    // The window is made normal first, so the defaults below read normal bounds.
    setWindowState(Qt::WindowNoState);
    // The current window seeds the settings before Load, so these values are the defaults Load
    // starts from.
    m_settings.Left = geometry().x();
    m_settings.Top = geometry().y();
    m_settings.Width = width();
    m_settings.Height = height();
    m_settings.State = UserSettings::StateNormal;
    m_settings.SidebarWidth = SidebarWidth();
    m_settings.Load(path);
    setGeometry(m_settings.Left, m_settings.Top, m_settings.Width, m_settings.Height);
    // Recorded before maximizing or minimizing, so a save right after still has normal bounds.
    m_normalGeometry = geometry();
    if (m_settings.State == UserSettings::StateMaximized)
        setWindowState(Qt::WindowMaximized);
    else if (m_settings.State == UserSettings::StateMinimized)
        setWindowState(Qt::WindowMinimized);
    SetSidebarWidth(m_settings.SidebarWidth);
    emit settingsLoaded();
    return true;
}

void MainWindow::RememberNormalGeometry()
{
    // Only a visible window in the normal state updates the bounds, so maximizing or minimizing
    // never overwrites them.
    if (windowState() == Qt::WindowNoState && isVisible())
        m_normalGeometry = geometry();
}

void MainWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    RememberNormalGeometry();
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    RememberNormalGeometry();
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The splitter knows its real width only now.
    SetSidebarWidth(m_sidebarWidth);
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Only a change to active runs the handler; losing activation does not.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_activateHandler)
        m_activateHandler();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // The shutdown closes the session: not under a command that is still using it.
    if (m_closeDeferral && m_closeDeferral()) {
        event->ignore();
        QTimer::singleShot(100, this, &QWidget::close);
        return;
    }
    // A refusing guard keeps the window open with no retry.
    if (m_closeGuard && !m_closeGuard()) {
        event->ignore();
        return;
    }
    // Set before the close handler runs, so MayPoll in AppTimers stops the refresh during
    // shutdown.
    m_tearingDown = true;
    if (m_closeHandler)
        m_closeHandler();
    event->accept();
}
