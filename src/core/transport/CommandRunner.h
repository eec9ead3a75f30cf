#pragma once

#include "ICommandRunner.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Runs commands on ActiveExec. The exec runs on a worker thread while the caller waits in a local
// event loop that keeps painting but holds back user input, so the caller sees a synchronous call
// and commands never overlap. Transport failures are counted; the fifth forces a log-off.
class TCommandRunner : public QObject, public ICommandRunner
{
    Q_OBJECT

public:
    explicit TCommandRunner(QObject* parent = nullptr);
    ~TCommandRunner() override;

    void SetActiveExec(ISshExecPtr exec) { m_exec = std::move(exec); }
    ISshExecPtr ActiveExec() const { return m_exec; }

    bool RunCommand(const QString& command, QString& data, bool errShow = true, bool silent = false) override;
    bool RunStreamCommand(const QString& command, TExecIo& io, QString& data, bool silent = false) override;
    bool CommandBusy() const override { return m_busy; }

    int ServerErrorCount() const { return m_serverErrorCount; }
    void ResetServerErrorCount() { m_serverErrorCount = 0; }

    // Called on the fifth transport failure, before the caller is aborted silently: stop the
    // timers, disable the main window, log off, close the session, arm the log-back-in question.
    void SetForcedLogOffHandler(std::function<void()> handler) { m_forcedLogOff = std::move(handler); }

    static constexpr int MaxServerErrors = 5;

signals:
    // A command began; silent commands never show the wait window.
    void commandStarted(bool silent);
    void commandFinished();

private:
    // Runs job on the worker thread and waits for it in a local event loop.
    void RunOnWorker(const std::function<void()>& job, const std::function<void()>& onTick);
    void WorkerLoop();
    bool RunIo(const QString& command, TExecIo& io, bool errShow, bool silent, QString& data);
    bool Finish(int exitCode, const QString& stdErr, bool errShow, QString& data, bool transportFailure);

    ISshExecPtr m_exec;
    bool m_busy = false;
    int m_serverErrorCount = 0;
    std::function<void()> m_forcedLogOff;

    std::thread m_worker;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::function<void()> m_job;
    bool m_stopping = false;
    std::atomic<bool> m_jobDone{false};
};
