/*
 * Connects the Users page's shown and open-manager signals to the account store, each guarded by
 * ActionGuard. Each showing reloads the online list and redraws the rows. Opening the manager
 * stops the main window's timers, runs the users manager modally and then redraws the rows. The
 * page is held by a QPointer, so row updates are skipped once it is gone.
 */
#include "gui/access/UsersController.h"

#include "core/access/AccountStore.h"
#include "gui/access/UsersManagerWindow.h"
#include "gui/access/UsersPage.h"
#include "gui/toolkit/ActionGuard.h"

UsersController::UsersController(UsersPage* page, AccountStore& store, const TAccess& access,
                                 const ConnectionSettings& settings, std::function<QVector<TServer>()> servers,
                                 QObject* parent)
    : QObject(parent), m_page(page), m_store(store), m_access(access), m_settings(settings),
      m_servers(std::move(servers))
{
    connect(page, &UsersPage::shown, this, ActionGuard::Guarded([this] { PageShown(); }));
    connect(page, &UsersPage::openManagerRequested, this, ActionGuard::Guarded([this] { OpenManager(); }));
}

void UsersController::SetTimerHooks(std::function<void()> stopTimers, std::function<void()> resumeTimers)
{
    m_stopTimers = std::move(stopTimers);
    m_resumeTimers = std::move(resumeTimers);
}

void UsersController::ShowRows()
{
    if (m_page)
        m_page->ShowAccounts(m_store.Accounts(), m_store.OnlineNames());
}

void UsersController::PageShown()
{
    // The rows are redrawn before the load result is reported, so they show the accounts even when
    // reading the online list failed.
    const Result<> loaded = m_store.LoadOnlineList();
    ShowRows();
    ActionGuard::Report(loaded);
}

void UsersController::OpenManager()
{
    if (m_stopTimers)
        m_stopTimers();
    // The timers come back however the manager ends (an abandoned action unwinds through here).
    struct Resume
    {
        // A reference to the member, so the resume hook called is the one set when the manager
        // ends.
        std::function<void()>& resume;
        ~Resume()
        {
            if (resume)
                resume();
        }
    } resume{m_resumeTimers};

    // The server list is fetched anew for each opening, and the manager gets none when there is no
    // provider. The manager's parent is the page's top-level window.
    UsersManagerWindow window(m_store, m_access, m_settings, m_servers ? m_servers() : QVector<TServer>(),
                              m_page ? m_page->window() : nullptr);
    window.Open();
    emit managerOpened(&window);
    window.exec();
    ShowRows();
}
