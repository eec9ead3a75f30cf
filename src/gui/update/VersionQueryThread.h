#pragma once

#include "core/update/UpdateChecker.h"

#include <QThread>

#include <condition_variable>
#include <mutex>

// Asks the update service for its version on a thread of its own, so the window stays responsive
// however long the service takes. The answer comes back by the queued signal answered; what follows
// from it (boxes, download) is the receiver's business on the user-interface thread.
class VersionQueryThread : public QThread
{
    Q_OBJECT

public:
    VersionQueryThread(const UpdateCheckOptions& options, int delayMs, QObject* parent = nullptr);
    // Cuts a query short and waits for the thread: its owner may go while the service is being asked.
    ~VersionQueryThread() override;

signals:
    void answered(const UpdateClient::TVersionQuery& query);

protected:
    void run() override;

private:
    const UpdateCheckOptions m_options;
    const int m_delayMs;
    std::mutex m_mutex;
    std::condition_variable m_cancel; // ends the pause before the query at once
    bool m_cancelled = false;
};
