/*
 * Connects the list pages and the online panel to a PlayerLists model that it owns, and passes
 * itself to the model as its IPlayerListsUi for prompts and confirmations. The constructor adds
 * one PlayerListPage per list to the lifecycle's tabs and routes page and panel signals to
 * handlers. Those handlers run the model action inside ActionGuard, redraw every list and then
 * report the result. Opening a server clears the model. The lifecycle calls RefreshTab through a
 * callback that the destructor removes.
 */
#include "gui/servers/PlayerListsController.h"

#include "gui/servers/HeadCache.h"
#include "gui/servers/OnlinePlayersPanel.h"
#include "gui/servers/PlayerListPage.h"
#include "gui/servers/PlayerListWidget.h"
#include "gui/servers/ServerController.h"
#include "gui/servers/ServerLifecycleController.h"
#include "gui/toolkit/ActionGuard.h"
#include "gui/toolkit/InputBox.h"
#include "gui/toolkit/MessageBox.h"

#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

PlayerListsController::PlayerListsController(ICommandRunner& runner, RemoteFiles& files, ServerController& servers,
                                             ServerLifecycleController& lifecycle, QObject* parent)
    : QObject(parent), m_lifecycle(lifecycle), m_heads(new HeadCache(this))
{
    // Passing *this means the model's questions come back through AskText and Confirm below.
    m_lists =
        std::make_unique<PlayerLists>(runner, files, servers.Registry(), lifecycle.Console(), servers.Access(), *this);

    QTabWidget* tabs = lifecycle.PlayersTabs();
    for (const TPlayerList list : PlayerLists::All()) {
        auto* page = new PlayerListPage(list, tabs);
        page->SetHeads(m_heads);
        tabs->addTab(page, QString::fromLatin1(PlayerLists::Info(list).Caption));
        // The slot is the enum value minus one, so list values are expected to run from 1 to
        // ListCount. Page uses the same mapping.
        m_pages[std::size_t(int(list) - 1)] = page;
        // list is captured by value, so each page's handlers act on that page's own list.
        connect(page, &PlayerListPage::addRequested, this, [this, list](bool shift) { OnAdd(list, shift); });
        connect(page->Rows(), &PlayerListWidget::rowReleased, this,
                [this, list](int row, int button, Qt::KeyboardModifiers modifiers) {
                    OnListReleased(list, row, button, modifiers);
                });
    }

    m_online = lifecycle.OnlinePanel();
    m_online->SetHeads(m_heads);
    connect(m_online->Players(), &PlayerListWidget::rowReleased, this,
            [this](int row, int button, Qt::KeyboardModifiers) { OnOnlineReleased(row, button); });

    // The callback captures this; the destructor clears it, so the lifecycle cannot call into a
    // destroyed controller.
    lifecycle.SetPlayersRefresh([this] { RefreshTab(); });
    connect(&servers, &ServerController::serverOpened, this, &PlayerListsController::OnServerOpened);
}

PlayerListsController::~PlayerListsController()
{
    m_lifecycle.SetPlayersRefresh({});
}

PlayerListPage* PlayerListsController::Page(TPlayerList list) const
{
    return m_pages[std::size_t(int(list) - 1)];
}

bool PlayerListsController::AskText(const QString& title, const QString& prompt, QString& value)
{
    return InputBox::Ask(title, prompt, value);
}

bool PlayerListsController::Confirm(const QString& title, const QString& text)
{
    return ShowDialog(title, text, TDialogKind::Question, TDialogButtons::YesNo) == mrYes;
}

void PlayerListsController::ShowLists()
{
    for (const TPlayerList list : PlayerLists::All()) {
        // The QPointer becomes null once the tab widget destroys a page, and such pages are
        // skipped.
        if (PlayerListPage* page = Page(list))
            page->ShowEntries(m_lists->Entries(list));
    }
}

void PlayerListsController::ShowOnline(const Result<TOnlinePlayers>& players)
{
    // A failed result leaves the panel as it was. Reporting the error is left to the caller.
    if (players && m_online)
        m_online->ShowPlayers(players.value());
}

void PlayerListsController::RefreshTab()
{
    // Lists and online players come from one load. The lists are redrawn even when the load
    // failed, and any error is reported last.
    const Result<TOnlinePlayers> players = m_lists->LoadWithOnlinePlayers();
    ShowLists();
    ShowOnline(players);
    ActionGuard::Report(players);
}

void PlayerListsController::OnServerOpened()
{
    // Entries of the previously opened server are dropped, and the pages are redrawn from the
    // cleared model.
    m_lists->Clear();
    ShowLists();
}

void PlayerListsController::OnAdd(TPlayerList list, bool shiftHeld)
{
    // ShowLists runs whether or not the add succeeded, so the page matches the model before any
    // error box appears.
    ActionGuard::Run([this, list, shiftHeld] {
        const Result<> added = m_lists->AddPlayer(list, shiftHeld);
        ShowLists();
        ActionGuard::Report(added);
    });
}

void PlayerListsController::OnListReleased(TPlayerList list, int row, int button, Qt::KeyboardModifiers modifiers)
{
    ActionGuard::Run([this, list, row, button, modifiers] {
        // The right is asked on every release over the list, on the Delete button or not.
        ActionGuard::Report(m_lists->CheckRemoveRight(list));
        // Releases beside the rows or off the Delete button stop here, after the right check.
        if (row < 0 || button < 0)
            return;
        // The Shift state at release is passed on as the model's edit mode for this removal.
        const Result<> removed = m_lists->RemovePlayer(list, row, modifiers.testFlag(Qt::ShiftModifier));
        ShowLists();
        ActionGuard::Report(removed);
    });
}

void PlayerListsController::OnOnlineReleased(int row, int button)
{
    if (row < 0 || button < 0 || !m_online)
        return;
    // The name is read now, from the row under the release. A row that no longer exists yields
    // null and is ignored.
    QListWidgetItem* item = m_online->List()->item(row);
    if (!item)
        return;
    const QString name = item->text();
    ActionGuard::Run([this, name, button] {
        // Button 0 is the panel's first caption, "Ban"; any other index kicks, following the
        // {"Ban", "Kick"} order set in OnlinePlayersPanel.
        const Result<TOnlinePlayers> players = button == 0 ? m_lists->BanOnlinePlayer(name) : m_lists->KickPlayer(name);
        ShowLists();
        ShowOnline(players);
        ActionGuard::Report(players);
    });
}
