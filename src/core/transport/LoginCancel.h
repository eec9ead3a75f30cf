#pragma once

#include "core/transport/SshSession.h"

#include <mutex>

// Lets a login under way be cancelled: the login window's Cancel button (or anything else, on any
// thread) calls Cancel, and the connection being made is ended at once. One per login attempt.
class LoginCancel
{
public:
    void Cancel();
    bool Cancelled() const;

    // The login tells which session it is making; a cancel that came first ends it at once.
    void Watch(const ISshSessionPtr& session);
    void Unwatch();

private:
    mutable std::mutex m_mutex;
    bool m_cancelled = false;
    ISshSessionPtr m_session;
};
