/*
 * Runs one version query after a pause that the destructor can end early, and reports it with
 * answered unless interruption was requested. m_cancelled is shared under m_mutex.
 */
#include "gui/update/VersionQueryThread.h"

#include <chrono>

VersionQueryThread::VersionQueryThread(const UpdateCheckOptions& options, int delayMs, QObject* parent)
    : QThread(parent), m_options(options), m_delayMs(delayMs)
{
}

VersionQueryThread::~VersionQueryThread()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the lock, so run cannot miss it between testing the predicate and starting to
        // wait.
        m_cancelled = true;
    }
    m_cancel.notify_all();
    requestInterruption();
    // Ends the event loop the query waits in; later ones of this thread return at once.
    quit();
    wait();
}

void VersionQueryThread::run()
{
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // True when cancelled before or during the pause: a 1000 ms delay with destruction after
        // 200 ms returns at once without asking.
        if (m_cancel.wait_for(lock, std::chrono::milliseconds(m_delayMs), [this] { return m_cancelled; }))
            return;
    }
    const UpdateClient::TVersionQuery query =
        UpdateClient::QueryServerVersion(m_options.appId, m_options.serviceUrl, m_options.caFile, m_options.timeoutMs);
    // Once the destructor has requested interruption the answer is dropped.
    if (!isInterruptionRequested())
        emit answered(query);
}
