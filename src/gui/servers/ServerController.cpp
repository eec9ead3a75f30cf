/*
 * Ties the server registry to the side-bar list and the server view. A reload clears and refills
 * the list model between the main window's timer hooks, a click opens a server when its Avalabile
 * flag is set, and the header's close button hides the view. ShowServerInfo fills the header and
 * information page from the registry state and keeps the server.properties it showed, keyed by the
 * server's UXID, so later repaints can reuse them while that server stays open. Status polls run
 * either through the registry directly (StatusPoll, which throws on failure) or through the
 * command runner (SubmitStatusPoll). Both end in ApplyStatusPoll, which repaints and emits
 * sessionsChanged, and during that signal PollConsole exposes the batch that carried the open
 * server's console capture.
 */
#include "gui/servers/ServerController.h"

#include "core/access/AccessGuards.h"
#include "core/servers/ConsoleController.h"
#include "core/servers/ServerStatusFields.h"
#include "core/servers/SessionList.h"
#include "core/servers/StatusPollBatch.h"
#include "gui/servers/ServerHeader.h"
#include "gui/servers/ServerInfoPage.h"
#include "gui/servers/ServerListModel.h"
#include "gui/servers/ServerListPanel.h"
#include "gui/servers/ServerView.h"
#include "gui/toolkit/ActionGuard.h"
#include "gui/toolkit/MessageBox.h"

#include <QTabWidget>

#include <stdexcept>

ServerController::ServerController(ICommandRunner& runner, RemoteFiles& files, const TAccess& access, QObject* parent)
    : QObject(parent), m_access(access), m_runner(runner), m_registry(runner, files)
{
    // The model gets this controller as parent, but the list panel and the view get none, so the
    // destructor owns them until a window places them.
    m_model = new ServerListModel(m_registry, this);
    m_listPanel = new ServerListPanel(m_model);
    m_view = new ServerView;

    connect(m_listPanel, &ServerListPanel::serverClicked, this, &ServerController::OnServerClicked);
    connect(m_listPanel, &ServerListPanel::reloadRequested, this, &ServerController::OnReloadClicked);
    connect(m_view->Header(), &ServerHeader::closeRequested, this, &ServerController::OnCloseClicked);
}

// A QPointer member reads null once a window that adopted the widget has deleted it, so each
// widget is deleted here only while it still exists and has no parent.
ServerController::~ServerController()
{
    // Widgets never placed in a window go with this object.
    if (m_listPanel && !m_listPanel->parent())
        delete m_listPanel;
    if (m_view && !m_view->parent())
        delete m_view;
}

ServerListPanel* ServerController::ListPanel() const
{
    return m_listPanel;
}

ServerView* ServerController::View() const
{
    return m_view;
}

void ServerController::SetTimerHooks(std::function<void()> stopTimers, std::function<void()> resumeTimers)
{
    m_stopTimers = std::move(stopTimers);
    m_resumeTimers = std::move(resumeTimers);
}

void ServerController::ReloadServers()
{
    // The timers stop first, so no tick runs while the model and the registry are emptied and
    // refilled.
    if (m_stopTimers)
        m_stopTimers();
    m_model->Clear();
    CloseServerPane();
    emit consoleStateReset();
    // The registry reports each server as it loads. With a status hook set, server 3 of 10 shows
    // "Loading Server 3/10".
    m_registry.ReloadServers(m_access, [this](int line, int last) {
        if (m_loadStatus)
            m_loadStatus(QStringLiteral("Loading Server %1/%2").arg(line).arg(last));
    });
    // Clear emptied the model before the registry changed, and Reset builds it again from the new
    // server list.
    m_model->Reset();
    emit consoleStateReset();
    // Resuming the timers resumes the refresh thread too, also after a background error.
    if (m_resumeTimers)
        m_resumeTimers();
}

void ServerController::SelectServer(int index)
{
    // Indexes out of range and a click on the server already open are ignored.
    if (index < 0 || index >= m_registry.Servers.size() || index == m_registry.SelectedIndex)
        return;
    if (!m_registry.Servers[index].Avalabile) {
        // The click already moved the list's highlight, so it goes back to the open server (or to
        // none, at -1) to match the registry.
        m_listPanel->SetSelectedIndex(m_registry.SelectedIndex);
        ShowDialog(QString::fromLatin1(AccessGuards::AccessErrorTitle), QString::fromLatin1(ViewRefusal),
                   TDialogKind::Error);
        return;
    }
    // SelectedIndex is set before serverOpened is emitted and before the page rights are applied,
    // so both work on the new server.
    m_registry.SelectedIndex = index;
    m_listPanel->SetSelectedIndex(index);
    emit serverOpened(index);
    ApplyPageAccess();
    emit serverViewShown(true);
    m_view->raise();
    ShowServerInfo();
    m_view->ActivateFirstShownTab();
}

void ServerController::CloseServerPane()
{
    emit serverViewShown(false);
    m_listPanel->SetSelectedIndex(-1);
    m_registry.SelectedIndex = -1;
}

void ServerController::ShowServerInfo()
{
    // Does nothing while no server is open (SelectedIndex -1); otherwise server.properties is read
    // afresh through the registry.
    const int index = m_registry.SelectedIndex;
    if (index < 0 || index >= m_registry.Servers.size())
        return;
    ShowServerInfo(m_registry.LoadPropertyCache(index));
}

void ServerController::ShowServerInfo(const PropertyCache& properties)
{
    const int index = m_registry.SelectedIndex;
    if (index < 0 || index >= m_registry.Servers.size())
        return;
    const TServer& server = m_registry.Servers[index];
    const TServState state = m_registry.GetState(index);
    // The status text and the button states come from the registry state and whether the server's
    // session was created.
    const ServerStatusFields status = ServerStatusFields::For(state, m_registry.SessionCreated(index));
    m_view->Header()->ShowServer(server);
    m_view->Header()->ShowState(state, status.StatusText());
    m_view->InfoPage()->ShowServer(server);
    m_view->InfoPage()->ShowStatus(state, status);
    // The properties are stored with the server's UXID, so RefreshServerView can tell whether they
    // still belong to the open server.
    m_properties = properties;
    m_propertiesID = server.UXID;
    m_view->InfoPage()->ShowProperties(properties);
}

// The cached properties are reused only when they were stored for the open server's UXID and that
// UXID is not empty; otherwise they are read again.
void ServerController::RefreshServerView()
{
    // A mark changes no file: what was read stays good for the server it was read for.
    if (m_propertiesID == m_registry.SelectedServer().UXID && !m_propertiesID.isEmpty())
        ShowServerInfo(m_properties);
    else
        ShowServerInfo();
    RepaintServerList();
}

void ServerController::ShowProperties(const PropertyCache& properties)
{
    // Only the properties group and the cache change; the header and the status stay as shown.
    m_properties = properties;
    m_propertiesID = m_registry.SelectedServer().UXID;
    m_view->InfoPage()->ShowProperties(properties);
}

bool ServerController::ConsoleTabCurrent() const
{
    // True only while the view exists and its current tab is the page registered for the Console.
    return m_view && m_view->Tabs()->currentWidget() == m_view->Page(TServPageAccess::Console);
}

void ServerController::RepaintServerList()
{
    m_model->Refresh();
    // The highlight is set again from SelectedIndex after the model refresh, so it follows the
    // open server.
    m_listPanel->SetSelectedIndex(m_registry.SelectedIndex);
}

void ServerController::ApplyPageAccess()
{
    m_view->ApplyPageAccess(m_access.ThisServer(m_registry.SelectedIndex, m_registry.ServerIDs()));
}

void ServerController::StatusPoll()
{
    // On failure ApplyStatusPoll changes nothing, and the error text becomes a std::runtime_error
    // for the caller.
    const Result<bool> poll = m_registry.StatusPoll();
    ApplyStatusPoll(poll);
    if (!poll.ok())
        throw std::runtime_error(poll.error().toStdString());
}

void ServerController::SetConsole(ConsoleController* console)
{
    m_console = console;
}

void ServerController::SubmitStatusPoll(std::function<void(const QString&)> failed,
                                        std::function<void(bool polled)> done)
{
    QPointer<ServerController> self(this);
    std::optional<ConsoleDelta> console;
    const QString open = m_registry.SelectedServer().UXID;
    // The console change is requested only when a console is set, a server is open (non-empty
    // UXID) and the Console tab is current.
    if (m_console && !open.isEmpty() && ConsoleTabCurrent())
        console = m_console->Delta(open);
    // The batch is shared with the answer callback, so it lives until the answer has been applied.
    auto batch = std::make_shared<StatusPollBatch>(m_registry, std::move(console));
    m_runner.Submit(batch->Command(),
                    [self, batch, failed = std::move(failed), done = std::move(done)](const TCommandResult& answer) {
                        // If the controller is destroyed before the answer comes, the answer is
                        // dropped and neither callback runs.
                        if (!self)
                            return;
                        batch->Parse(answer);
                        const Result<bool> poll = self->m_registry.ApplyStatusPoll(*batch);
                        self->ApplyStatusPoll(poll, batch.get());
                        // failed runs before done, and done receives poll.ok(), so a failed poll
                        // reaches done with false.
                        if (!poll.ok() && failed)
                            failed(poll.error());
                        if (done)
                            done(poll.ok());
                    });
}

void ServerController::ApplyStatusPoll(const Result<bool>& poll, const StatusPollBatch* batch)
{
    // A failed poll, or one whose value is false, leaves the view as it is and emits nothing.
    if (!poll.ok() || !poll.value())
        return;
    // What the poll brought along belongs to the server open when it was sent.
    const bool same = batch && !batch->ServerID().isEmpty() && batch->ServerID() == m_registry.SelectedServer().UXID;
    // Properties read by the batch are shown only if its server is still open. If another server
    // was opened in the meantime, that server's server.properties are read afresh.
    if (same && batch->HasProperties())
        ShowServerInfo(m_registry.PropertyCacheFromAnswer(m_registry.SelectedIndex, batch->Properties()));
    else
        ShowServerInfo();
    // m_pollConsole is non-null only while sessionsChanged is being emitted, so PollConsole
    // returns null outside handlers of that signal.
    if (same && batch->HasCapture())
        m_pollConsole = batch;
    emit sessionsChanged();
    m_pollConsole = nullptr;
    RepaintServerList();
}

void ServerController::OnServerClicked(int index)
{
    ActionGuard::Run([this, index] { SelectServer(index); });
}

void ServerController::OnReloadClicked()
{
    ActionGuard::Run([this] { ReloadServers(); });
}

void ServerController::OnCloseClicked()
{
    // The selection is cleared before serverPaneClosed is emitted, so listeners already see no
    // server open.
    CloseServerPane();
    emit serverPaneClosed();
}
