#pragma once

#include "core/app/UserSettings.h"

#include <QMainWindow>
#include <QRect>

#include <functional>

class QLabel;
class QSplitter;
class QStackedWidget;
class QToolButton;
class Page;
class SideBar;
class ServersPage;
class SettingsPage;
class UsersPage;
class ChatPage;
class AboutPage;
class PermErrorPage;
class TAccess;

// The program's main window: the side bar on the left, and on the right the page area with its
// navigation bar. It owns the local settings (config.ini). The work behind it lives in the
// controllers that AppShell wires to it.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    enum PageIndex
    {
        PageServers = 0,
        PageSettings = 2,
        PageUsers = 3,
        PageChat = 4,
        PageAbout = 5,
        PagePermError = 6
    };

    explicit MainWindow(QWidget* parent = nullptr);

    // Shows one page; the users and chat pages need their rights, else the permission-error page shows.
    void ShowPage(int Index);
    // The signed-in user's access, which ShowPage asks; none: every page is allowed.
    void SetAccess(const TAccess* access) { m_access = access; }
    int CurrentPage() const { return m_currentPage; }
    Page* PageAt(int index) const;

    SideBar* Sidebar() const { return m_sideBar; }
    ServersPage* Servers() const { return m_serversPage; }
    SettingsPage* Settings() const { return m_settingsPage; }
    UsersPage* Users() const { return m_usersPage; }
    ChatPage* Chat() const { return m_chatPage; }
    AboutPage* About() const { return m_aboutPage; }

    int SidebarWidth() const;
    void SetSidebarWidth(int width);

    // config.ini: read it (Load true) into the window and the settings, or write them to it.
    // Writing returns false when the file could not be written.
    bool FormData(bool Load);
    UserSettings& Preferences() { return m_settings; }

    // The shutdown sequence, run when the window closes; the close always goes ahead.
    void SetCloseHandler(std::function<void()> handler) { m_closeHandler = std::move(handler); }
    // While this says so (a command is running), a close request waits and is tried again shortly.
    void SetCloseDeferral(std::function<bool()> busy) { m_closeDeferral = std::move(busy); }
    // Asked before the window closes (work that is not saved yet); false keeps it open.
    void SetCloseGuard(std::function<bool()> mayClose) { m_closeGuard = std::move(mayClose); }
    // Run when the window becomes active (hands the focus to a visible wait or transfer window).
    void SetActivateHandler(std::function<void()> handler) { m_activateHandler = std::move(handler); }

    // True once the window has begun to close; the background refresh stays away then.
    bool TearingDown() const { return m_tearingDown; }

signals:
    // After ShowPage has shown a page.
    void pageShown(int index);
    // After FormData(true): the controls that mirror "FriendlyConfig" and "KeepLogs" follow the
    // settings now (and run their click actions).
    void settingsLoaded();
    // The side bar's "Log off" and "Create new server" buttons.
    void logOffRequested();
    void createServerRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void OnSideBarButton(int tag);
    void RememberNormalGeometry();

    SideBar* m_sideBar = nullptr;
    QSplitter* m_splitter = nullptr;
    QStackedWidget* m_pages = nullptr;
    QLabel* m_pageTitle = nullptr;
    QToolButton* m_pageClose = nullptr;
    ServersPage* m_serversPage = nullptr;
    SettingsPage* m_settingsPage = nullptr;
    UsersPage* m_usersPage = nullptr;
    ChatPage* m_chatPage = nullptr;
    AboutPage* m_aboutPage = nullptr;
    PermErrorPage* m_permErrorPage = nullptr;

    const TAccess* m_access = nullptr;
    int m_currentPage = PageServers;
    int m_sidebarWidth = UserSettings::DefaultSidebarWidth;
    UserSettings m_settings;
    QRect m_normalGeometry;
    bool m_tearingDown = false;
    std::function<void()> m_closeHandler;
    std::function<void()> m_activateHandler;
    std::function<bool()> m_closeDeferral;
    std::function<bool()> m_closeGuard;
};
