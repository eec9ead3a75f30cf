#pragma once

#include "core/transport/ICommandRunner.h"
#include "core/transport/RemoteWorkGate.h"

#include <QObject>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// Runs commands on ActiveExec, one after another, on a worker thread of its own. Run waits for its
// command in a LocalWait; Submit queues a background command and hands its result back later.
// Transport failures are counted; the fifth forces a log-off.
class TCommandRunner : public QObject, public ICommandRunner
{
    Q_OBJECT

public:
    explicit TCommandRunner(QObject* parent = nullptr);
    ~TCommandRunner() override;

    // The session's executor; a new one (or none) also starts a new session generation, so that
    // nothing queued for the old session is handed back.
    void SetActiveExec(ISshExecPtr exec);
    ISshExecPtr ActiveExec() const { return m_exec; }
    // Ends a session: a new session generation without an executor, then the connection is closed
    // on the worker after whatever it still runs there, so that no command uses it while it closes.
    void CloseSession(ISshSessionPtr session);

    TCommandResult Run(const QString& command, bool silent = false) override;
    TCommandResult RunStream(const QString& command, TExecIo& io, bool silent = false) override;
    void Submit(const QString& command, std::function<void(const TCommandResult&)> done) override;
    bool CommandBusy() const override { return m_busy || m_queued > 0; }
    RemoteWorkGate& Gate() override { return m_gate; }

    int ServerErrorCount() const { return m_serverErrorCount; }
    void ResetServerErrorCount() { m_serverErrorCount = 0; }

    // Called on the fifth transport failure, before the caller is aborted silently: stop the
    // timers, disable the main window, log off, close the session, arm the log-back-in question.
    void SetForcedLogOffHandler(std::function<void()> handler) { m_forcedLogOff = std::move(handler); }

    static constexpr int MaxServerErrors = 5;

signals:
    // A command the caller waits for began; silent commands never show the wait window.
    void commandStarted(bool silent);
    void commandFinished();

private:
    void WorkerLoop();
    void Enqueue(std::function<void()> job);
    // Runs on the worker: the command on exec, with every failure turned into the result.
    static TCommandResult Execute(const ISshExecPtr& exec, const QString& command, TExecIo& io);
    // Counts a transport failure; true when it forced the log-off.
    bool CountFailure(const TCommandResult& result);

    ISshExecPtr m_exec;
    RemoteWorkGate m_gate;
    bool m_busy = false;
    int m_queued = 0;
    int m_serverErrorCount = 0;
    std::function<void()> m_forcedLogOff;

    std::thread m_worker;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
};
