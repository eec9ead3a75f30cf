#pragma once

#include "core/access/ConnectionSettings.h"
#include "core/servers/TServer.h"

#include <QObject>
#include <QPointer>
#include <QVector>

#include <functional>

class AccountStore;
class TAccess;
class UsersPage;

// Wires the Users page to the account store: the online list read each time the page shows, and
// "Open accounts manager", which shows the users manager with the timers stopped.
class UsersController : public QObject
{
    Q_OBJECT

public:
    // access and settings are the signed-in user's and the program's; servers gives the registry's
    // entries when the manager opens (for the access-rule editor).
    UsersController(UsersPage* page, AccountStore& store, const TAccess& access, const ConnectionSettings& settings,
                    std::function<QVector<TServer>()> servers, QObject* parent = nullptr);

    // StopTimers and ResumeTimers of the main window, around the users manager.
    void SetTimerHooks(std::function<void()> stopTimers, std::function<void()> resumeTimers);

    // The page is shown: the online list is read anew and the rows show the accounts as last loaded.
    void PageShown();
    // "Open accounts manager": the manager, modal, then the page's rows anew.
    void OpenManager();

signals:
    // The manager window is up (tests drive it from here).
    void managerOpened(QWidget* window);

private:
    void ShowRows();

    QPointer<UsersPage> m_page;
    AccountStore& m_store;
    const TAccess& m_access;
    const ConnectionSettings& m_settings;
    std::function<QVector<TServer>()> m_servers;
    std::function<void()> m_stopTimers;
    std::function<void()> m_resumeTimers;
};
