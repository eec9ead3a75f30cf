#pragma once

#include "core/update/UpdateChecker.h"

class AppShell;

// The start-up steps behind the splash window: the app-data folder, the refresh thread (made and
// paused), the update check, the login and the local settings. Then the main window shows.
class StartupSequence
{
public:
    explicit StartupSequence(AppShell& shell) : m_shell(shell) {}

    // True when the program goes on to its event loop; false when it ends (update or quit).
    bool Run();

    // The version check at every start, with the splash up. It may end the program (the service
    // cannot be asked, a newer version is refused or its installer was started). Skipped when the
    // build names no update service.
    TUpdateNext CheckForUpdates();

private:
    AppShell& m_shell;
};
