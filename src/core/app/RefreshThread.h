#pragma once

#include <QObject>

#include <condition_variable>
#include <functional>
#include <mutex>

class QThread;

// The one background refresh thread. It does no work of its own: about every 3 seconds it hands
// one step (the server status poll) to the thread that owns this object, and waits for it. The step
// runs only when the gate says so at that moment (window shown and active, the remote-work gate
// open). Pause and resume take effect between steps: a step that has begun always runs to its end.
// A step that only queues its command reports a failure of the answer later through ReportFailure.
class RefreshThread : public QObject
{
    Q_OBJECT

public:
    using Step = std::function<void()>;
    using Gate = std::function<bool()>;

    static constexpr int SleepStepMs = 30;
    static constexpr int SleepSteps = 100;

    explicit RefreshThread(QObject* parent = nullptr);
    ~RefreshThread() override;

    // Both run on the owner's thread.
    void SetStep(Step step) { m_step = std::move(step); }
    void SetGate(Gate gate) { m_gate = std::move(gate); }
    // Time between steps; 3 seconds unless a test wants it shorter. Takes effect from the next pause.
    void SetInterval(int milliseconds);

    // Starts the thread (ThreadsRunning := true) at the lowest priority.
    void Start();
    void Pause();
    void Resume();
    // Ends the loop (ThreadsRunning := false); a paused thread ends too. Does not wait.
    void Stop();
    // Waits up to timeoutMs for the loop to end (RefreshThreadDone); true when it has.
    bool WaitDone(int timeoutMs);

    bool IsStarted() const;
    bool IsPaused() const;
    bool IsFinished() const;
    bool ThreadsRunning() const;

    // What a failing step does, for a failure found after the step: pauses the thread (until the
    // next Resume) and emits stepFailed. Runs on the owner's thread.
    void ReportFailure(const QString& message);

signals:
    // The step raised: the thread is paused (until the next Resume) and this tells why.
    void stepFailed(const QString& message);

private:
    void Loop();
    void RunStep();

    Step m_step;
    Gate m_gate;
    QThread* m_thread = nullptr;
    mutable std::mutex m_mutex; // guards what follows
    int m_intervalMs = SleepStepMs * SleepSteps;
    std::condition_variable m_wake;
    bool m_running = false;
    bool m_paused = false;
    bool m_done = false;
    bool m_stepDone = false;
};
