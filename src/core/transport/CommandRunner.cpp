#include "CommandRunner.h"

#include "platform/SilentAbort.h"
#include "SshErrors.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

TCommandRunner::TCommandRunner(QObject* parent) : QObject(parent)
{
    m_worker = std::thread([this] { WorkerLoop(); });
}

TCommandRunner::~TCommandRunner()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_worker.join();
}

void TCommandRunner::WorkerLoop()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || m_job; });
            if (m_stopping && !m_job)
                return;
            job = std::move(m_job);
            m_job = nullptr;
        }
        job();
    }
}

void TCommandRunner::RunOnWorker(const std::function<void()>& job, const std::function<void()>& onTick)
{
    QEventLoop loop;
    QPointer<QEventLoop> loopGuard(&loop);
    m_jobDone = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_job = [this, job, loopGuard] {
            job();
            m_jobDone = true;
            // Wake the waiting loop on its own thread.
            QMetaObject::invokeMethod(
                this,
                [loopGuard] {
                    if (loopGuard)
                        loopGuard->quit();
                },
                Qt::QueuedConnection);
        };
    }
    m_wake.notify_one();

    QTimer tick;
    if (onTick) {
        tick.setInterval(100);
        connect(&tick, &QTimer::timeout, this, onTick);
        tick.start();
    }
    // Painting and timers go on; keyboard and mouse input waits until the command has ended.
    while (!m_jobDone)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (onTick)
        onTick();
}

bool TCommandRunner::RunCommand(const QString& command, QString& data, bool errShow, bool silent)
{
    TExecIo io;
    const bool ok = RunIo(command, io, errShow, silent, data);
    if (ok)
        data = QString::fromUtf8(io.StdOut); // decoded whole, so no character is split
    return ok;
}

bool TCommandRunner::RunStreamCommand(const QString& command, TExecIo& io, QString& data, bool silent)
{
    return RunIo(command, io, true, silent, data);
}

bool TCommandRunner::RunIo(const QString& command, TExecIo& io, bool errShow, bool silent, QString& data)
{
    data.clear();
    if (m_busy) {
        // Never reached through the GUI (timers skip while busy), but commands must not overlap.
        if (errShow)
            data = "Error Code-1: another command is still running";
        return false;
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
    bool transportFailure = false;
    QString stdErr;
    ISshExecPtr exec = m_exec;
    RunOnWorker(
        [&] {
            try {
                if (!exec)
                    throw ESshError("LibSsh2 session is not connected and authorised");
                exec->ExecuteIo(command, io);
                stdErr = QString::fromUtf8(io.StdErr);
            } catch (const std::exception& error) {
                io.ExitCode = -1;
                stdErr = QString::fromUtf8(error.what());
                transportFailure = true;
            }
        },
        callerProgress ? std::function<void()>([&] { callerProgress(sent, received); }) : std::function<void()>());
    io.Progress = callerProgress;
    int exitCode = io.ExitCode;
    if (io.Aborted && exitCode == 0) {
        exitCode = -1;
        stdErr = io.LocalError;
    }
    return Finish(exitCode, stdErr, errShow, data, transportFailure);
}

bool TCommandRunner::Finish(int exitCode, const QString& stdErr, bool errShow, QString& data, bool transportFailure)
{
    if (transportFailure)
        ++m_serverErrorCount;
    bool result = true;
    if (exitCode != 0) {
        data = errShow ? QString("Error Code%1: %2").arg(exitCode).arg(stdErr) : QString();
        result = false;
    }
    m_busy = false;
    emit commandFinished();
    if (m_serverErrorCount >= MaxServerErrors) {
        if (m_forcedLogOff)
            m_forcedLogOff();
        throw ESilentAbort();
    }
    return result;
}
