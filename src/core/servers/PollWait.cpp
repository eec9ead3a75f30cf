#include "core/servers/PollWait.h"

#include "core/transport/ICommandRunner.h"

PollWait::PollWait(ICommandRunner& runner, int rounds, int intervalMs, std::function<void()> poll,
                   std::function<bool()> condition, QObject* parent)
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
    m_timer.start(m_intervalMs);
}

void PollWait::Tick()
{
    if (!m_running)
        return;
    // The timer also fires inside another command's wait; that command owns the session now.
    if (m_runner.CommandBusy()) {
        m_timer.start(BusyRetryMs);
        return;
    }
    ++m_round;
    try {
        m_poll();
    } catch (...) {
        Finish(Outcome::Aborted);
        return;
    }
    if (m_condition())
        Finish(Outcome::Met);
    else if (m_round >= m_rounds)
        Finish(Outcome::TimedOut);
    else
        m_timer.start(m_intervalMs);
}

void PollWait::Finish(Outcome outcome)
{
    m_running = false;
    m_timer.stop();
    emit finished(outcome);
}
