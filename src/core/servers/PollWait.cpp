/*
 * Runs a PollWait on a single-shot timer: Start arms it at zero delay, and each Tick either puts
 * the round off or sends one poll through m_poll. The poll's callback lands in Polled, which ends
 * the wait or re-arms the timer for the next round after the interval. Finish is the only exit; it
 * stops the timer and emits finished. A generation snapshot taken in Start, together with a
 * per-poll sequence number, makes answers from a replaced session or a superseded poll count for
 * nothing.
 */
#include "core/servers/PollWait.h"

#include "core/transport/ICommandRunner.h"
#include "core/transport/RemoteWorkGate.h"

#include <QPointer>

PollWait::PollWait(ICommandRunner& runner, int rounds, int intervalMs, SubmitPoll poll, std::function<bool()> condition,
                   QObject* parent)
    : QObject(parent), m_runner(runner), m_rounds(rounds), m_intervalMs(intervalMs), m_poll(std::move(poll)),
      m_condition(std::move(condition))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &PollWait::Tick);
}

void PollWait::Start()
{
    m_round = 0;
    m_running = true;
    m_pending = false;
    // The snapshot is compared on every Tick and in Polled; any change ends the wait as Aborted.
    m_generation = m_runner.Gate().Generation();
    m_timer.start(0);
}

void PollWait::Tick()
{
    if (!m_running)
        return;
    const RemoteWorkGate& gate = m_runner.Gate();
    if (gate.Generation() != m_generation) {
        Finish(Outcome::Aborted);
        return;
    }
    // The answer of a new session's poll never comes: the runner drops it.
    if (m_pending) {
        // While a poll is out, the Tick only re-checks the generation every PendingCheckMs and
        // does not count a round.
        m_timer.start(PendingCheckMs);
        return;
    }
    // The timer also fires inside another command's wait (that command owns the session now), and
    // while the timers are stopped or a login runs.
    if (!gate.MayRun()) {
        m_timer.start(BusyRetryMs);
        return;
    }
    // A round counts when its poll is sent: with rounds = 3, the third answer that fails the
    // condition gives TimedOut.
    ++m_round;
    m_pending = true;
    const quint64 sequence = ++m_sequence;
    // The QPointer lets a late callback see that the object was deleted meanwhile, and the
    // sequence lets it drop an answer to an older poll.
    QPointer<PollWait> self(this);
    // The timer is armed before the poll goes out, so a poll whose answer never comes still gets
    // generation checks.
    m_timer.start(PendingCheckMs);
    try {
        m_poll([self, sequence](bool polled) {
            if (self && self->m_running && self->m_sequence == sequence)
                self->Polled(polled);
        });
    } catch (...) {
        if (self && m_running && m_sequence == sequence)
            Finish(Outcome::Aborted);
    }
}

void PollWait::Polled(bool polled)
{
    m_pending = false;
    // A failed poll or a new session wins first, and the condition is tested before the round
    // limit, so a condition met on the last round still counts as Met.
    if (!polled || m_runner.Gate().Generation() != m_generation)
        Finish(Outcome::Aborted);
    else if (m_condition())
        Finish(Outcome::Met);
    else if (m_round >= m_rounds)
        Finish(Outcome::TimedOut);
    else
        m_timer.start(m_intervalMs);
}

void PollWait::Finish(Outcome outcome)
{
    m_running = false;
    m_pending = false;
    m_timer.stop();
    emit finished(outcome);
}
