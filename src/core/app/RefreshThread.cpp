/*
 * Runs a low-priority worker thread that only paces a periodic step. Loop waits out the interval,
 * posts RunStep to the owner's thread through the event queue, then blocks until RunStep sets
 * m_stepDone. One mutex and one condition variable carry every flag between the two threads. Each
 * flag change is followed by notify_all, so whichever wait is pending checks its condition again.
 * Stop ends the loop, and the destructor then waits for the thread.
 */
#include "core/app/RefreshThread.h"

#include "core/platform/SilentAbort.h"

#include <QThread>

#include <chrono>

RefreshThread::RefreshThread(QObject* parent) : QObject(parent) {}

RefreshThread::~RefreshThread()
{
    // Stop must come before wait: Loop may be blocked in the paused or step-done wait, and only
    // m_running going false releases it.
    Stop();
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void RefreshThread::Start()
{
    // A second Start is ignored, including one after Stop, because m_thread is kept until
    // destruction.
    if (m_thread)
        return;
    {
        // The flags are set before the thread exists, so Loop's first check already sees m_running
        // true.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_running = true;
        m_done = false;
    }
    m_thread = QThread::create([this] { Loop(); });
    m_thread->start(QThread::LowestPriority);
}

void RefreshThread::SetInterval(int milliseconds)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_intervalMs = milliseconds;
}

void RefreshThread::ReportFailure(const QString& message)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_paused = true;
    }
    emit stepFailed(message);
}

void RefreshThread::Pause()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_paused = true;
}

void RefreshThread::Resume()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_paused = false;
    }
    m_wake.notify_all();
}

void RefreshThread::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_running = false;
    }
    m_wake.notify_all();
}

bool RefreshThread::WaitDone(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_thread)
        return true;
    return m_wake.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_done; });
}

bool RefreshThread::IsStarted() const
{
    return m_thread != nullptr;
}

bool RefreshThread::IsPaused() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_paused;
}

bool RefreshThread::IsFinished() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_done;
}

bool RefreshThread::ThreadsRunning() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_running;
}

void RefreshThread::Loop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (m_running) {
        // Blocks while paused; the interval wait below starts only once the thread is resumed.
        m_wake.wait(lock, [this] { return !m_running || !m_paused; });
        if (!m_running)
            break;
        // Reads m_intervalMs afresh each round, 3000 ms by default (30 × 100); Stop cuts the wait
        // short.
        m_wake.wait_for(lock, std::chrono::milliseconds(m_intervalMs), [this] { return !m_running; });
        if (!m_running)
            break;
        // A Pause during the interval sends the loop back to the paused wait without a step.
        if (m_paused)
            continue;
        // The step runs on the owner's thread; this one only waits for it (or for the end).
        m_stepDone = false;
        lock.unlock();
        QMetaObject::invokeMethod(this, &RefreshThread::RunStep, Qt::QueuedConnection);
        lock.lock();
        // Stop also releases this wait, so a step the owner never runs cannot hold up the end of
        // the loop.
        m_wake.wait(lock, [this] { return m_stepDone || !m_running; });
    }
    m_done = true;
    lock.unlock();
    m_wake.notify_all();
}

void RefreshThread::RunStep()
{
    bool skip;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Paused or stopped after the step was handed over: it does not run.
        skip = !m_running || m_paused;
    }
    QString failure;
    bool failed = false;
    if (!skip && m_step && (!m_gate || m_gate())) {
        try {
            m_step();
        } catch (const ESilentAbort&) {
            // The forced log-off has already stopped everything and will ask the user.
        } catch (const std::exception& error) {
            failed = true;
            failure = QString::fromUtf8(error.what());
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (failed)
            m_paused = true;
        // Also set when the step was skipped or failed; otherwise Loop would wait here forever.
        m_stepDone = true;
    }
    m_wake.notify_all();
    // Told after the thread is released: the handler may show a box and wait for the user.
    if (failed)
        emit stepFailed(failure);
}
