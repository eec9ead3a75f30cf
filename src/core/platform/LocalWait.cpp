#include "core/platform/LocalWait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <vector>

namespace {

int g_uiDepth = 0;
std::vector<std::function<void()>> g_whenIdle;

bool OnUiThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void RunIdleWork()
{
    // Work queued for idle time may itself wait; what it queues runs on the next round.
    std::vector<std::function<void()>> work;
    work.swap(g_whenIdle);
    for (auto& f : work)
        f();
}

} // namespace

LocalWait::LocalWait() = default;

LocalWait::~LocalWait() = default;

void LocalWait::Finish()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_done = true;
    m_finished.notify_all();
    // The loop lives on the waiting thread and is taken away under the lock before it goes, so
    // the quit reaches it or nothing.
    if (m_loop)
        QMetaObject::invokeMethod(static_cast<QEventLoop*>(m_loop), &QEventLoop::quit, Qt::QueuedConnection);
}

bool LocalWait::Finished() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_done;
}

void LocalWait::Wait(const std::function<void()>& tick, int tickMs)
{
    const bool ui = OnUiThread();
    if (ui)
        ++g_uiDepth;
    QEventLoop loop;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_loop = &loop;
    }
    QTimer ticker;
    if (tick) {
        ticker.setInterval(tickMs);
        QObject::connect(&ticker, &QTimer::timeout, &loop, tick);
        ticker.start();
    }
    while (!Finished()) {
        const auto flags = m_inputAllowed ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
        if (loop.exec(flags) == -1 && !Finished()) {
            // The application is quitting: event loops return at once. Queued calls are still
            // served (the work may ask this thread something), with a pause between rounds.
            if (m_onQuit)
                m_onQuit();
            std::unique_lock<std::mutex> lock(m_mutex);
            while (!m_done) {
                lock.unlock();
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                lock.lock();
                m_finished.wait_for(lock, std::chrono::milliseconds(20), [this] { return m_done; });
            }
        }
    }
    ticker.stop();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_loop = nullptr;
    }
    if (tick)
        tick();
    if (ui && --g_uiDepth == 0 && !g_whenIdle.empty())
        QTimer::singleShot(0, QCoreApplication::instance(), [] {
            if (g_uiDepth == 0)
                RunIdleWork();
        });
}

void LocalWait::RunOnThread(const std::function<void()>& job, bool userInputAllowed)
{
    LocalWait wait;
    wait.SetUserInputAllowed(userInputAllowed);
    QThread* thread = QThread::create([&] {
        job();
        wait.Finish();
    });
    thread->start();
    wait.Wait();
    thread->wait();
    delete thread;
}

int LocalWait::UiDepth()
{
    return g_uiDepth;
}

void LocalWait::WhenUiIdle(std::function<void()> f)
{
    if (g_uiDepth == 0) {
        f();
        return;
    }
    g_whenIdle.push_back(std::move(f));
}
