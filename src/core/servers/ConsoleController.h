#pragma once

#include "core/platform/Result.h"
#include "core/servers/CommandHistory.h"
#include "core/servers/ConsoleDelta.h"
#include "core/servers/JoinLeaveReplay.h"
#include "core/servers/TConsoleText.h"

#include <QObject>
#include <QString>

#include <functional>

enum class AccessGuard;
class ICommandRunner;
struct TCommandResult;
class ServerLifecycle;
class ServerRegistry;
class TAccess;

// The console of the server open in the server view: the captured pane, the commands typed into
// it with their history, and the online players read from it.
class ConsoleController : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* OfflineText = "[Info] Server is offline";
    static constexpr const char* SessionGoneText = "[Info] Server is offline, state update is required";

    ConsoleController(ICommandRunner& runner, ServerRegistry& registry, const TAccess& access,
                      QObject* parent = nullptr);

    // The words "start" and "terminate" typed into the console run these actions.
    void SetLifecycle(ServerLifecycle* lifecycle) { m_lifecycle = lifecycle; }

    // "Keep logs after shutdown": the last capture stays on screen after the server stops.
    bool KeepLogs() const { return m_keepLogs; }
    void SetKeepLogs(bool keep) { m_keepLogs = keep; }

    // The plain text last put into the view (before its trailing empty lines were dropped).
    const QString& LastConsoleText() const { return m_lastConsoleText; }
    // What the view shows.
    const TConsoleText& Shown() const { return m_shown; }
    CommandHistory& History() { return m_history; }

    // A server was opened or the registry reloaded: empty view, no last text, fresh history.
    void Reset();

    // Captures the open server's pane and replaces the view when the text differs from the last.
    void RefreshConsole();
    // The same in the background (the console timer): the capture is queued and applied when it
    // comes, then done runs; an answer for a server that is no longer open is dropped, done with it.
    // Only what changed since the last capture travels (ConsoleDelta); an unchanged pane repaints
    // nothing.
    void SubmitRefreshConsole(std::function<void()> done = {});
    // The refresh with a capture of the open server's pane that came with another command (a
    // change to a player list); a server without a session shows as offline.
    void ApplyCapture(const TCommandResult& capture);
    // The one way to ask for a change of the pane of server id: the request against the capture
    // held for it (none held: the whole capture), and what its answer does, which
    // SubmitRefreshConsole runs and a command that carried the request along (the status poll)
    // too. An answer that does not rebuild the host's capture asks for the whole one; done runs
    // once the console is up to date. An answer for a server no longer open is dropped, done with it.
    ConsoleDelta Delta(const QString& id) const;
    void ApplyDelta(const QString& id, const ConsoleDelta& delta, const TCommandResult& answer,
                    std::function<void()> done = {});

    // Types text into the session, then refreshes the console; nothing happens unless the host's
    // session list holds that session.
    void SendConsoleCommand(const QString& sessionName, const QString& text);
    // SendConsoleCommand to the session at sessionIndex of the session list, if any.
    void SendToSession(int sessionIndex, const QString& text);
    // The command line that types text into the session at sessionIndex, for a caller that runs it
    // as part of a command of its own; empty when the session list holds no such session.
    QString SendToSessionCommand(int sessionIndex, const QString& text) const;

    // The command box's Run: the "Write commands" check, the history, the words start, stop and
    // terminate, then a refresh. A refusal ends it before anything else happens.
    Result<> RunCommand(const QString& text);

    // Refreshes the console and replays its joins and leaves; Running is false when the open
    // server has no session.
    TOnlinePlayers UpdateOnlinePlayers();
    // The same in the background (the online-players timer); show gets the players once the
    // capture is applied, unless the open server changed meanwhile.
    void SubmitOnlinePlayers(std::function<void(const TOnlinePlayers&)> show);

signals:
    // The view's whole content is to be replaced by shown.
    void consoleReplaced(const TConsoleText& shown);
    // A command passed the check and went into the history: the command box empties.
    void commandAccepted();

private:
    bool SelectedRunning(QString& id) const;
    // The view for a server without a session; false when "Keep logs" keeps the last capture.
    bool OfflineView(TConsoleText& text) const;
    // The view for a capture of the pane; false when "Keep logs" keeps the last one.
    bool CaptureView(const TCommandResult& capture, TConsoleText& text) const;
    // Replaces the view when text differs from the last.
    void Show(TConsoleText text);
    // A whole capture of the open server's pane: kept for the next ConsoleDelta, then shown.
    void ShowCapture(const QString& id, const TCommandResult& capture);
    QString Refusal(AccessGuard guard) const;

    ICommandRunner& m_runner;
    ServerRegistry& m_registry;
    const TAccess& m_access;
    ServerLifecycle* m_lifecycle = nullptr;
    bool m_keepLogs = false;
    QString m_lastConsoleText;
    // The last whole capture of a pane and the server it belongs to.
    QByteArray m_captureRaw;
    QString m_captureID;
    TConsoleText m_shown;
    CommandHistory m_history;
};
