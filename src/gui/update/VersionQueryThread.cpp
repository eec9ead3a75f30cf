#include "gui/update/VersionQueryThread.h"

#include <QDeadlineTimer>

VersionQueryThread::VersionQueryThread(const UpdateCheckOptions& options, int delayMs, QObject* parent)
    : QThread(parent), m_options(options), m_delayMs(delayMs)
{
}

VersionQueryThread::~VersionQueryThread()
{
    requestInterruption();
    // Ends the event loop the query waits in; later ones of this thread return at once.
    quit();
    wait();
}

void VersionQueryThread::run()
{
    const QDeadlineTimer pause(m_delayMs);
    while (!pause.hasExpired() && !isInterruptionRequested())
        msleep(20);
    if (isInterruptionRequested())
        return;
    const UpdateClient::TVersionQuery query =
        UpdateClient::QueryServerVersion(m_options.appId, m_options.serviceUrl, m_options.caFile, m_options.timeoutMs);
    if (!isInterruptionRequested())
        emit answered(query);
}
