/*
 * One mutex guards the flag and the watched session, so Cancel and Watch abort the session
 * whichever comes first, on any thread.
 */
#include "core/transport/LoginCancel.h"

void LoginCancel::Cancel()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cancelled = true;
    if (m_session)
        m_session->Abort();
}

bool LoginCancel::Cancelled() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_cancelled;
}

void LoginCancel::Watch(const ISshSessionPtr& session)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_session = session;
    if (m_cancelled && m_session)
        m_session->Abort();
}

void LoginCancel::Unwatch()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_session.reset();
}
