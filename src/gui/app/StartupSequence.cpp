#include "gui/app/StartupSequence.h"

#include "core/app/LoginFlow.h"
#include "core/platform/AppDataFolder.h"
#include "gui/app/AppShell.h"
#include "gui/app/AppTimers.h"
#include "gui/app/MainWindow.h"
#include "gui/toolkit/ActionGuard.h"
#include "gui/toolkit/SplashStatus.h"
#include "gui/toolkit/SplashWindow.h"
#include "gui/update/AboutPage.h"
#include "gui/update/UpdateUi.h"

#include <QCoreApplication>

TUpdateNext StartupSequence::CheckForUpdates()
{
    // A build without an update service goes straight on to the login: there is nobody to ask.
    if (!m_shell.UpdateOptions().ServiceConfigured())
        return TUpdateNext::GoOn;

    SplashStatus(QStringLiteral("Checking for updates"));
    // Runs here on the user-interface thread: the requests wait in local event loops, so the splash
    // keeps painting, and the boxes are shown over it.
    UpdateUi ui;
    UpdateChecker checker(ui, m_shell.UpdateOptions());
    const TUpdateCheck check = checker.CheckForUpdates();
    m_shell.Main()->About()->SetServerVersion(checker.ServerVersion());
    return check.Next;
}

bool StartupSequence::Run()
{
    SplashWindow* splash = m_shell.Splash();
    splash->CentreOnScreen();
    splash->show();
    QCoreApplication::processEvents();

    SplashStatus(QStringLiteral("Calculating data"));
    AppData::SetAppDataFolder(AppData::BuildAppDataPath(QStringLiteral("Velmora"), QStringLiteral("Orvane"), true));

    SplashStatus(QStringLiteral("Building Threads"));
    m_shell.Timers()->BuildThreads();

    SplashStatus(QStringLiteral("Freezing Threads"));
    m_shell.Timers()->StopTimers();

    if (CheckForUpdates() == TUpdateNext::EndProgram)
        return false;

    SplashStatus(QStringLiteral("Logging in"));
    bool loggedIn = false;
    // The login's reloads run remote work. When they are abandoned (the forced log-off), the
    // program goes on: the log-back-in question follows shortly.
    const bool abandoned = !ActionGuard::Run([&] { loggedIn = m_shell.Logins()->BeginLogin(); });
    if (!abandoned && !loggedIn)
        return false;

    SplashStatus(QStringLiteral("Loading user settings"));
    m_shell.Main()->FormData(true);

    splash->hide();
    m_shell.Main()->show();
    return true;
}
