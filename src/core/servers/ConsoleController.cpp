/*
 * Shows the selected server's tmux console and sends it commands. The console comes whole from
 * capture-pane (RefreshConsole, and the batch after sent keys), or asynchronously as a
 * ConsoleDelta against the last raw capture, which ShowCapture keeps together with its server ID.
 * Show emits consoleReplaced only when the text differs from m_lastConsoleText, which also feeds
 * the online-player replay. RunCommand checks the write right, records history, and routes start,
 * terminate and stop.
 */
#include "core/servers/ConsoleController.h"

#include "core/access/AccessGuards.h"
#include "core/servers/ConsoleDelta.h"
#include "core/servers/ServerLifecycle.h"
#include "core/servers/ServerRegistry.h"
#include "core/servers/TmuxCommand.h"
#include "core/transport/CommandBatch.h"
#include "core/transport/ICommandRunner.h"

#include <QPointer>

ConsoleController::ConsoleController(ICommandRunner& runner, ServerRegistry& registry, const TAccess& access,
                                     QObject* parent)
    : QObject(parent), m_runner(runner), m_registry(registry), m_access(access)
{
}

void ConsoleController::Reset()
{
    // Clearing the raw capture makes the next delta start from an empty base.
    m_lastConsoleText.clear();
    m_captureRaw.clear();
    m_captureID.clear();
    m_shown = TConsoleText();
    m_history.Reset();
    emit consoleReplaced(m_shown);
}

bool ConsoleController::SelectedRunning(QString& id) const
{
    const int index = m_registry.SelectedIndex;
    if (index < 0 || index >= m_registry.Servers.size())
        return false;
    // id is set even for a stopped server; only the return value tells whether it runs.
    id = m_registry.Servers.at(index).UXID;
    return m_registry.Servers.at(index).Running();
}

QString ConsoleController::Refusal(AccessGuard guard) const
{
    return AccessGuards::Refusal(guard, m_access, m_registry.SelectedIndex, m_registry.ServerIDs());
}

bool ConsoleController::OfflineView(TConsoleText& text) const
{
    text = TConsoleText::FromPlain(QString::fromLatin1(OfflineText));
    // With keepLogs, a console that showed other text is left as it was instead of the offline
    // text, so the last output of a stopped server stays on screen.
    return !(m_keepLogs && !m_lastConsoleText.isEmpty() && m_lastConsoleText != text.Text);
}

bool ConsoleController::CaptureView(const TCommandResult& capture, TConsoleText& text) const
{
    // With keepLogs, a failed capture changes nothing on screen.
    if (!capture.ok() && m_keepLogs)
        return false;
    QString answer = capture.ok() ? capture.Output() : capture.ErrorText();
    if (answer.endsWith(QLatin1Char('\n')))
        answer.chop(1);
    if (capture.ok())
        text = TConsoleText::FromAnsi(answer);
    else if (capture.ExitStatus == 1) // tmux: the session is gone
        text = TConsoleText::FromPlain(QString::fromLatin1(SessionGoneText));
    else
        text = TConsoleText::FromPlain(answer);
    return true;
}

void ConsoleController::Show(TConsoleText text)
{
    // An unchanged console is left alone, so a selection or a scrolled-back view stays.
    if (text.Text == m_lastConsoleText)
        return;
    // The text is remembered before trailing empty lines go, so the next comparison is against
    // what was received.
    m_lastConsoleText = text.Text;
    text.RemoveTrailingEmptyLines();
    m_shown = text;
    emit consoleReplaced(m_shown);
}

void ConsoleController::ShowCapture(const QString& id, const TCommandResult& capture)
{
    if (capture.ok()) {
        // Only a successful capture becomes the base of the next delta; a failed one clears it, so
        // the next delta starts from nothing.
        m_captureRaw = capture.StdOut;
        m_captureID = id;
    } else {
        m_captureRaw.clear();
    }
    TConsoleText text;
    if (CaptureView(capture, text))
        Show(text);
}

void ConsoleController::RefreshConsole()
{
    const int index = m_registry.SelectedIndex;
    if (index < 0 || index >= m_registry.Servers.size())
        return;
    const TServer& server = m_registry.Servers.at(index);
    if (server.Running()) {
        const QString id = server.UXID;
        ShowCapture(id, m_runner.Run(TmuxCommand::CapturePane(id), true));
        return;
    }
    TConsoleText text;
    if (OfflineView(text))
        Show(text);
}

void ConsoleController::SubmitRefreshConsole(std::function<void()> done)
{
    const int index = m_registry.SelectedIndex;
    if (index < 0 || index >= m_registry.Servers.size()) {
        if (done)
            done();
        return;
    }
    const TServer& server = m_registry.Servers.at(index);
    if (!server.Running()) {
        TConsoleText text;
        if (OfflineView(text))
            Show(text);
        if (done)
            done();
        return;
    }
    // The answer may arrive after the controller is destroyed; QPointer then makes the callback do
    // nothing.
    QPointer<ConsoleController> self(this);
    const QString id = server.UXID;
    const ConsoleDelta delta = Delta(id);
    m_runner.Submit(delta.Command(id), [self, id, delta, done = std::move(done)](const TCommandResult& answer) {
        if (self)
            self->ApplyDelta(id, delta, answer, done);
    });
}

ConsoleDelta ConsoleController::Delta(const QString& id) const
{
    // A raw capture kept for another server is not a base for this one, so the delta then starts
    // from an empty capture.
    return ConsoleDelta(m_captureID == id ? m_captureRaw : QByteArray());
}

void ConsoleController::ApplyDelta(const QString& id, const ConsoleDelta& delta, const TCommandResult& answer,
                                   std::function<void()> done)
{
    const TServer open = m_registry.SelectedServer();
    // An answer for a server that is no longer selected is dropped.
    if (open.UXID != id || id.isEmpty())
        return;
    if (!open.Running()) {
        // The sessions read meanwhile (or with this answer) say it is gone.
        TConsoleText text;
        if (OfflineView(text))
            Show(text);
        if (done)
            done();
        return;
    }
    TCommandResult capture;
    const ConsoleDelta::Outcome outcome = delta.Read(answer, capture);
    // Mismatch clears the base, so Delta yields an empty one and the resubmission fetches the
    // whole pane; done goes along with it.
    if (outcome == ConsoleDelta::Outcome::Mismatch) {
        // Rare (the screen above the kept lines was rewritten): the whole capture next.
        m_captureRaw.clear();
        SubmitRefreshConsole(std::move(done));
        return;
    }
    // Unchanged leaves the screen and the kept raw capture as they were, so the next delta uses
    // the same base.
    if (outcome != ConsoleDelta::Outcome::Unchanged)
        ShowCapture(id, capture);
    if (done)
        done();
}

void ConsoleController::ApplyCapture(const TCommandResult& capture)
{
    const int index = m_registry.SelectedIndex;
    if (index < 0 || index >= m_registry.Servers.size())
        return;
    const TServer& server = m_registry.Servers.at(index);
    if (server.Running()) {
        ShowCapture(server.UXID, capture);
        return;
    }
    TConsoleText text;
    if (OfflineView(text))
        Show(text);
}

void ConsoleController::SendConsoleCommand(const QString& sessionName, const QString& text)
{
    // Keys go only to a session in the registry's list; an unknown name sends nothing.
    bool exists = false;
    for (const TSession& session : m_registry.Sessions) {
        if (session.ID == sessionName)
            exists = true;
    }
    if (!exists)
        return;
    const TServer open = m_registry.SelectedServer();
    // With no running open server there is no capture to join, so the keys are sent alone and
    // RefreshConsole then shows the stopped server's view.
    if (!open.Running()) {
        QString data;
        m_runner.RunCommand(TmuxCommand::SendKeys(sessionName, text), data, true, true);
        RefreshConsole();
        return;
    }
    // The keys, then the capture that shows them: one round trip.
    CommandBatch batch;
    batch.Add(TmuxCommand::SendKeys(sessionName, text));
    const int capture = batch.Add(TmuxCommand::CapturePane(open.UXID));
    batch.Parse(m_runner.Run(batch.Command(), true));
    ShowCapture(open.UXID, batch.Result(capture));
}

void ConsoleController::SendToSession(int sessionIndex, const QString& text)
{
    if (sessionIndex < 0 || sessionIndex >= m_registry.Sessions.size())
        return;
    SendConsoleCommand(m_registry.Sessions.at(sessionIndex).ID, text);
}

QString ConsoleController::SendToSessionCommand(int sessionIndex, const QString& text) const
{
    if (sessionIndex < 0 || sessionIndex >= m_registry.Sessions.size())
        return QString();
    return TmuxCommand::SendKeys(m_registry.Sessions.at(sessionIndex).ID, text);
}

Result<> ConsoleController::RunCommand(const QString& text)
{
    // The refusal comes before the history, so a refused command is not recorded.
    const QString refusal = Refusal(AccessGuard::WriteCommands);
    if (!refusal.isEmpty())
        return Result<>::Refused(refusal);
    if (text.isEmpty())
        return Result<>::Ignored();
    m_history.Store(text);
    emit commandAccepted();

    QString id;
    const bool running = SelectedRunning(id);
    Result<> outcome = Result<>::Done();
    // The keywords act only in the matching state: "start" on a running server, for example, falls
    // through and is sent as console text to its session.
    if (text == QLatin1String("start") && !running && m_lifecycle) {
        outcome = m_lifecycle->Start();
    } else if (text == QLatin1String("terminate") && running && m_lifecycle) {
        outcome = m_lifecycle->Terminate();
    } else if (text == QLatin1String("stop") && running) {
        // stop also needs the stop right. If that is refused, it returns before the refresh,
        // though the command is already in the history.
        const QString stopRefusal = Refusal(AccessGuard::StopServer);
        if (!stopRefusal.isEmpty())
            return Result<>::Refused(stopRefusal);
        SendConsoleCommand(id, text);
    } else if (!id.isEmpty()) {
        SendConsoleCommand(id, text);
    }
    // A refused lifecycle call returns without a refresh; a failure still refreshes before it is
    // returned.
    if (outcome.status() == TResultStatus::Refused)
        return outcome;
    RefreshConsole();
    return outcome;
}

TOnlinePlayers ConsoleController::UpdateOnlinePlayers()
{
    QString id;
    if (!SelectedRunning(id))
        return TOnlinePlayers();
    RefreshConsole();
    // The players are replayed from the console text the synchronous refresh just left.
    return JoinLeaveReplay::Replay(m_lastConsoleText);
}

void ConsoleController::SubmitOnlinePlayers(std::function<void(const TOnlinePlayers&)> show)
{
    QString id;
    if (!SelectedRunning(id)) {
        show(TOnlinePlayers());
        return;
    }
    QPointer<ConsoleController> self(this);
    // show runs after the refresh finishes, on whatever console text it left.
    SubmitRefreshConsole([self, show = std::move(show)] { show(JoinLeaveReplay::Replay(self->m_lastConsoleText)); });
}
