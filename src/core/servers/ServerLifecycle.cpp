#include "core/servers/ServerLifecycle.h"

#include "core/access/AccessGuards.h"
#include "core/servers/ConsoleController.h"
#include "core/servers/ILifecycleUi.h"
#include "core/servers/ServerRegistry.h"
#include "core/servers/TmuxCommand.h"
#include "core/transport/ICommandRunner.h"

ServerLifecycle::ServerLifecycle(ICommandRunner& runner, RemoteFiles& files, ServerRegistry& registry,
                                 ConsoleController& console, const TAccess& access, ILifecycleUi& ui, QObject* parent)
    : QObject(parent), m_runner(runner), m_registry(registry), m_console(console), m_access(access), m_ui(ui),
      m_scripts(runner, files)
{
}

ServerLifecycle::~ServerLifecycle() = default;

bool ServerLifecycle::SelectedID(QString& id) const
{
    const int index = m_registry.SelectedIndex;
    if (index < 0 || index >= m_registry.Servers.size())
        return false;
    id = m_registry.Servers.at(index).UXID;
    return true;
}

QString ServerLifecycle::Refusal(AccessGuard guard) const
{
    return AccessGuards::Refusal(guard, m_access, m_registry.SelectedIndex, m_registry.ServerIDs());
}

bool ServerLifecycle::SessionRunning(const QString& id) const
{
    for (const TSession& session : m_registry.Sessions) {
        if (session.ID == id)
            return true;
    }
    return false;
}

Result<> ServerLifecycle::Start()
{
    QString id;
    if (!SelectedID(id))
        return Result<>::Ignored();
    const QString refusal = Refusal(AccessGuard::StartServer);
    if (!refusal.isEmpty())
        return Result<>::Refused(refusal);
    const QString unsafe = ServiceScript::CheckServer(m_registry.SelectedServer());
    if (!unsafe.isEmpty())
        return Result<>::Failure(unsafe, StartFailedTitle);
    if (!StartServer(id))
        return Result<>::Failure(StartFailedText, StartFailedTitle);
    // "Running" shows as soon as the host has the session, not at the next periodic poll.
    m_ui.SubmitStatusPoll({});
    return Result<>::Done();
}

Result<> ServerLifecycle::Stop()
{
    QString id;
    if (!SelectedID(id) || m_registry.StoppingIDs.contains(id))
        return Result<>::Ignored();
    const QString refusal = Refusal(AccessGuard::StopServer);
    if (!refusal.isEmpty())
        return Result<>::Refused(refusal);
    m_console.SendConsoleCommand(id, QStringLiteral("stop"));
    m_registry.StoppingIDs.append(id);
    m_ui.RefreshServerView();
    BeginWait(id, WaitKind::Stop, false);
    return Result<>::Done();
}

Result<> ServerLifecycle::Restart()
{
    QString id;
    if (!SelectedID(id) || m_registry.RestartingIDs.contains(id))
        return Result<>::Ignored();
    const QString refusal = Refusal(AccessGuard::RestartServer);
    if (!refusal.isEmpty())
        return Result<>::Refused(refusal);
    // The restart would end in a start, which such a server never gets.
    const QString unsafe = ServiceScript::CheckServer(m_registry.SelectedServer());
    if (!unsafe.isEmpty())
        return Result<>::Failure(unsafe, StartFailedTitle);
    m_console.SendConsoleCommand(id, QStringLiteral("stop"));
    m_registry.RestartingIDs.append(id);
    m_ui.RefreshServerView();
    BeginWait(id, WaitKind::Restart, false);
    return Result<>::Done();
}

Result<> ServerLifecycle::Terminate()
{
    QString id;
    if (!SelectedID(id))
        return Result<>::Ignored();
    const QString refusal = Refusal(AccessGuard::TerminateServer);
    if (!refusal.isEmpty())
        return Result<>::Refused(refusal);
    if (!m_ui.Confirm(TerminateTitle, TerminateText))
        return Result<>::Cancelled();
    m_registry.StoppingIDs.removeAll(id);
    m_registry.RestartingIDs.removeAll(id);
    QString data;
    m_runner.RunCommand(TmuxCommand::KillSession(id), data, true, false);
    m_ui.SubmitStatusPoll({});
    // The poll repaints only when the sessions changed; the marks are gone either way.
    m_ui.RefreshServerView();
    return Result<>::Done();
}

bool ServerLifecycle::IsWaiting(const QString& id) const
{
    for (const Wait& wait : m_waits) {
        if (wait.ID == id)
            return true;
    }
    return false;
}

// The watch follows the server's ID, not its registry index: a reload of the registry during the
// wait may put another server at that index.
void ServerLifecycle::BeginWait(const QString& id, WaitKind kind, bool untilRunning)
{
    const int rounds = untilRunning ? StartRounds : StopRounds;
    auto condition = [this, id, untilRunning] { return SessionRunning(id) == untilRunning; };
    auto submit = [this](std::function<void(bool)> done) { m_ui.SubmitStatusPoll(std::move(done)); };
    auto* poll = new PollWait(m_runner, rounds, m_pollIntervalMs, submit, condition, this);
    m_waits.append({id, kind, untilRunning, poll});
    connect(poll, &PollWait::finished, this, [this, poll](PollWait::Outcome outcome) { WaitEnded(poll, outcome); });
    poll->Start();
}

void ServerLifecycle::WaitEnded(PollWait* poll, PollWait::Outcome outcome)
{
    poll->deleteLater();
    int at = -1;
    for (int i = 0; i < m_waits.size(); ++i) {
        if (m_waits.at(i).Poll == poll)
            at = i;
    }
    if (at < 0)
        return;
    const Wait wait = m_waits.takeAt(at);

    // A restart whose server went down starts it again (a failure stays silent: the server then
    // reads Stopped) and watches for its session; a server that ignored "stop" is left running.
    if (wait.Kind == WaitKind::Restart && !wait.UntilRunning && outcome != PollWait::Outcome::Aborted &&
        !SessionRunning(wait.ID)) {
        try {
            StartServer(wait.ID);
        } catch (...) {
            EndWait(wait.ID, wait.Kind);
            return;
        }
        BeginWait(wait.ID, wait.Kind, true);
        return;
    }
    EndWait(wait.ID, wait.Kind);
}

void ServerLifecycle::EndWait(const QString& id, WaitKind kind)
{
    // Another watch of the same kind (a restart pressed again after a terminate) keeps the mark.
    for (const Wait& other : m_waits) {
        if (other.ID == id && other.Kind == kind)
            return;
    }
    if (kind == WaitKind::Stop)
        m_registry.StoppingIDs.removeAll(id);
    else
        m_registry.RestartingIDs.removeAll(id);
    m_ui.RefreshServerView();
    emit waitFinished(id);
}
