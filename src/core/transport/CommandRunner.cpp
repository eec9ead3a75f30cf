/*
 * Runs every command on one worker thread fed by a mutex-guarded job queue, so commands never
 * overlap on the session. Run and RunStream queue the job and hold the caller in a LocalWait until
 * the worker calls Finish. Submit queues the job and returns at once, then posts the result back
 * to the runner's thread. Both paths pass each result through CountFailure.
 */
#include "core/transport/CommandRunner.h"

#include "core/platform/LocalWait.h"
#include "core/platform/SilentAbort.h"
#include "core/transport/SshErrors.h"

#include <QPointer>

#include <atomic>

TCommandRunner::TCommandRunner(QObject* parent) : QObject(parent)
{
    // The gate's busy test reads m_busy and m_queued, so timer work pauses while a command runs or
    // waits in line.
    m_gate.SetBusy([this] { return CommandBusy(); });
    m_worker = std::thread([this] { WorkerLoop(); });
}

TCommandRunner::~TCommandRunner()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The worker returns only once the queue is empty, so jobs already queued (a session
        // close) still run before the join.
        m_stopping = true;
    }
    m_wake.notify_all();
    m_worker.join();
}

void TCommandRunner::SetActiveExec(ISshExecPtr exec)
{
    m_exec = std::move(exec);
    m_gate.NewSession();
}

void TCommandRunner::CloseSession(ISshSessionPtr session)
{
    SetActiveExec(nullptr);
    if (!session)
        return;
    // The job owns the session, so it lives until the worker reaches it; any exception from
    // closing is dropped.
    Enqueue([session = std::move(session)] {
        try {
            session->CloseConnection();
        } catch (const std::exception&) {
        }
    });
}

void TCommandRunner::WorkerLoop()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
    }
}

void TCommandRunner::Enqueue(std::function<void()> job)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

TCommandResult TCommandRunner::Execute(const ISshExecPtr& exec, const QString& command, TExecIo& io)
{
    TCommandResult result;
    try {
        if (!exec)
            throw ESshError("LibSsh2 session is not connected and authorised");
        exec->ExecuteIo(command, io);
        result.ExitStatus = io.ExitCode;
        result.Signal = io.ExitSignal;
        result.StdOut = io.StdOut;
        result.StdErr = io.StdErr;
        // An abort that left status 0 becomes a failure with the local error; a nonzero status
        // from the host is kept as it came.
        if (io.Aborted && result.ExitStatus == 0) {
            result.ExitStatus = -1;
            result.Failure = io.LocalError;
        }
    } catch (const std::exception& error) {
        result.ExitStatus = -1;
        result.TransportFailure = true;
        result.Failure = QString::fromUtf8(error.what());
    }
    return result;
}

bool TCommandRunner::CountFailure(const TCommandResult& result)
{
    if (result.TransportFailure)
        ++m_serverErrorCount;
    // Failures of other kinds leave the count alone, but once it reaches five every later result
    // calls the handler again and reports true.
    if (m_serverErrorCount < MaxServerErrors)
        return false;
    if (m_forcedLogOff)
        m_forcedLogOff();
    return true;
}

TCommandResult TCommandRunner::Run(const QString& command, bool silent)
{
    TExecIo io;
    return RunStream(command, io, silent);
}

TCommandResult TCommandRunner::RunStream(const QString& command, TExecIo& io, bool silent)
{
    if (m_busy) {
        // Never reached through the GUI (input and timers wait meanwhile), but commands must not overlap.
        TCommandResult refused;
        refused.ExitStatus = -1;
        refused.Failure = QStringLiteral("another command is still running");
        return refused;
    }
    m_busy = true;
    emit commandStarted(silent);

    // Progress is reported on this thread, from counters the worker updates.
    std::atomic<qint64> sent{0};
    std::atomic<qint64> received{0};
    const auto callerProgress = io.Progress;
    if (callerProgress)
        io.Progress = [&](qint64 s, qint64 r) {
            sent = s;
            received = r;
        };
    TCommandResult result;
    LocalWait wait;
    // Copied, so that a SetActiveExec during the wait does not change the executor this command
    // uses.
    const ISshExecPtr exec = m_exec;
    // Capturing locals by reference holds because Wait does not return until this job has called
    // Finish.
    Enqueue([&] {
        result = Execute(exec, command, io);
        wait.Finish();
    });
    wait.Wait(callerProgress ? std::function<void()>([&] { callerProgress(sent, received); })
                             : std::function<void()>());
    // Puts the caller's callback back, as the one set above refers to locals of this call.
    io.Progress = callerProgress;

    m_busy = false;
    emit commandFinished();
    if (CountFailure(result))
        throw ESilentAbort();
    return result;
}

void TCommandRunner::Submit(const QString& command, std::function<void(const TCommandResult&)> done)
{
    // Lowered only when the result reaches the runner's thread, so CommandBusy stays true until
    // then, even for a dropped result.
    ++m_queued;
    const ISshExecPtr exec = m_exec;
    // The generation at queueing time; a result from an older session is dropped after m_queued is
    // lowered.
    const quint64 generation = m_gate.Generation();
    QPointer<TCommandRunner> self(this);
    Enqueue([self, exec, command, generation, done = std::move(done)]() mutable {
        TExecIo io;
        TCommandResult result = Execute(exec, command, io);
        // Back on the owner's thread, never inside a wait of it.
        QMetaObject::invokeMethod(
            self.data(),
            [self, result = std::move(result), generation, done = std::move(done)]() mutable {
                LocalWait::WhenUiIdle([self, result = std::move(result), generation, done = std::move(done)] {
                    if (!self)
                        return;
                    --self->m_queued;
                    if (generation != self->m_gate.Generation())
                        return;
                    if (self->CountFailure(result))
                        return;
                    // Applying the answer may run commands of its own; the forced log-off has
                    // then done all there is to do.
                    try {
                        done(result);
                    } catch (const ESilentAbort&) {
                    }
                });
            },
            Qt::QueuedConnection);
    });
}
