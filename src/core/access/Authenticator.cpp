/*
 * Guards administrator tasks. Authenticate refuses access without the administrator right, grants
 * within the trust window after an earlier security login, and otherwise runs the prompt and
 * stamps the login time from the clock. Require turns that outcome into a Result.
 */
#include "core/access/Authenticator.h"

#include "core/access/AccessGuards.h"

Authenticator::Authenticator(SecurityLoginPrompt prompt, Clock clock) : m_prompt(std::move(prompt))
{
    SetClock(std::move(clock));
}

void Authenticator::SetClock(Clock clock)
{
    m_clock = clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); });
}

QString Authenticator::RefusalText()
{
    return QString::fromUtf8(AccessGuards::RuleFor(AccessGuard::AdministratorTasks).Refusal);
}

AuthOutcome Authenticator::Authenticate(const TAccess& access)
{
    if (!access.AllowAdmin())
        return AuthOutcome::Refused;

    const QDateTime now = m_clock();
    // A clock that went back does not count as within the window.
    if (m_lastLogin.isValid() && now > m_lastLogin && m_lastLogin.msecsTo(now) / 1000 < TrustSeconds)
        return AuthOutcome::Granted;

    // Cleared before prompting, so a declined or failed login leaves nothing trusted.
    m_lastLogin = QDateTime();
    if (!m_prompt || !m_prompt())
        return AuthOutcome::Declined;
    m_lastLogin = m_clock();
    return AuthOutcome::Granted;
}

Result<> Authenticator::Require(const TAccess& access)
{
    switch (Authenticate(access)) {
    case AuthOutcome::Granted:
        return Result<>::Done();
    case AuthOutcome::Refused:
        return Result<>::Refused(RefusalText());
    case AuthOutcome::Declined:
        break;
    }
    return Result<>::Cancelled();
}
