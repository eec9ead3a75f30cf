#pragma once

#include "core/access/TAccess.h"
#include "core/platform/Result.h"

#include <functional>
#include <QDateTime>

enum class AuthOutcome
{
    Granted,  // go on with the administrator task
    Refused,  // the access has no administrator right: show the refusal and abandon the task
    Declined, // the security login was cancelled or failed: do nothing further
};

// The guard of administrator tasks. A successful security login is trusted for the next 60 whole
// seconds from the moment it happened; using it does not extend it.
class Authenticator
{
public:
    static constexpr qint64 TrustSeconds = 60;

    using Clock = std::function<QDateTime()>;
    // Shows the security login window modally; true when it closed with Yes.
    using SecurityLoginPrompt = std::function<bool()>;

    explicit Authenticator(SecurityLoginPrompt prompt = {}, Clock clock = {});

    void SetPrompt(SecurityLoginPrompt prompt) { m_prompt = std::move(prompt); }
    void SetClock(Clock clock);

    AuthOutcome Authenticate(const TAccess& access);
    // Authenticate as the result of an administrator task's guard: Refused with the refusal text,
    // Cancelled when the security login was not made, else Done.
    Result<> Require(const TAccess& access);
    // The text of the "Access error" box for AuthOutcome::Refused.
    static QString RefusalText();

    // Drops a remembered security login (for example at log off).
    void Forget() { m_lastLogin = QDateTime(); }

private:
    SecurityLoginPrompt m_prompt;
    Clock m_clock;
    QDateTime m_lastLogin;
};
