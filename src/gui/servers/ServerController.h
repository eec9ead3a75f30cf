#pragma once

#include "core/servers/ServerRegistry.h"
#include "core/transport/CommandResult.h"

#include <QObject>
#include <QPointer>

#include <functional>

class ConsoleController;
class ICommandRunner;
class StatusPollBatch;
class TAccess;
class RemoteFiles;
class ServerListModel;
class ServerListPanel;
class ServerView;

// The server registry behind the side bar's server list and the server view: reloading, opening
// and closing a server, the server header and information page, and the periodic status poll.
// The main window puts ListPanel() into the side bar and View() into the servers page.
class ServerController : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* ViewRefusal = "You have not been given permission to view this server.";

    // access is the signed-in user's, which the reload and the page rights ask.
    ServerController(ICommandRunner& runner, RemoteFiles& files, const TAccess& access, QObject* parent = nullptr);
    ~ServerController() override;

    const TAccess& Access() const { return m_access; }
    ServerRegistry& Registry() { return m_registry; }
    const ServerRegistry& Registry() const { return m_registry; }
    ServerListPanel* ListPanel() const;
    ServerView* View() const;

    // StopTimers and ResumeTimers of the main window, which bracket every reload.
    void SetTimerHooks(std::function<void()> stopTimers, std::function<void()> resumeTimers);
    // The start-up status line ("Loading Server %D/%D").
    void SetLoadStatus(std::function<void(const QString&)> status) { m_loadStatus = std::move(status); }

    // The full reload after login and from the reload button: sessions, then the registry.
    void ReloadServers();
    // A click on a side-bar entry.
    void SelectServer(int index);
    // Hides the server view, clears the side-bar selection, no server is open.
    void CloseServerPane();
    // Fills the header and the "Server Information" page for the open server, its server.properties
    // read afresh.
    void ShowServerInfo();
    // The same with server.properties as read already.
    void ShowServerInfo(const PropertyCache& properties);
    // The open server's state changed here (a stop or restart mark): header, page and side bar
    // repainted with the server.properties last read for it.
    void RefreshServerView();
    // server.properties of the open server as just written (the Config Editor's save).
    void ShowProperties(const PropertyCache& properties);
    void RepaintServerList();
    // Shows the open server's tabs by the user's page rights.
    void ApplyPageAccess();
    // A status poll that waits for its answer. Throws std::runtime_error when the session listing
    // cannot be read.
    void StatusPoll();
    // The status poll of the background refresh thread and of the lifecycle actions: the listing is
    // queued and applied when it comes; failed gets the message when it cannot be read (the thread
    // pauses and says so); done, when set, is called after it, with whether the listing was read.
    void SubmitStatusPoll(std::function<void(const QString&)> failed, std::function<void(bool polled)> done = {});
    // The console whose change the poll asks for along with the sessions while its tab is on screen.
    void SetConsole(ConsoleController* console);
    // While sessionsChanged is emitted by a poll that brought the open server's console along: that
    // poll (StatusPollBatch::HasCapture), so that the console needs no command of its own.
    const StatusPollBatch* PollConsole() const { return m_pollConsole; }

signals:
    // The server view (true) or the "No server selected" hint (false) is to show.
    void serverViewShown(bool shown);
    // A server was opened; the console's output, last text and history start afresh.
    void serverOpened(int index);
    // Reloading empties the console state as opening a server does.
    void consoleStateReset();
    // The header's close button: the server timers stop.
    void serverPaneClosed();
    // A status poll re-linked the sessions (the console refreshes when its tab is active).
    void sessionsChanged();

private:
    void ApplyStatusPoll(const Result<bool>& poll, const StatusPollBatch* batch = nullptr);
    bool ConsoleTabCurrent() const;
    void OnServerClicked(int index);
    void OnReloadClicked();
    void OnCloseClicked();

    const TAccess& m_access;
    ICommandRunner& m_runner;
    ServerRegistry m_registry;
    ServerListModel* m_model = nullptr;
    // Owned by the window that shows them once they are placed.
    QPointer<ServerListPanel> m_listPanel;
    QPointer<ServerView> m_view;
    std::function<void()> m_stopTimers;
    std::function<void()> m_resumeTimers;
    std::function<void(const QString&)> m_loadStatus;
    // server.properties as last shown, and the server it belongs to.
    PropertyCache m_properties;
    QString m_propertiesID;
    QPointer<ConsoleController> m_console;
    const StatusPollBatch* m_pollConsole = nullptr;
};
