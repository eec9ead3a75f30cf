#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

class ICommandRunner;

// Waits for a condition on the host by polling: up to a number of rounds, each a pause and then one
// poll, until the condition holds. Runs on the user-interface thread from a timer and passes the
// runner's gate: a round whose turn comes while the gate is shut (another command, the timers
// stopped, a login in progress) is put off a moment, and a new session ends the wait: what it
// waited for belonged to the old one.
class PollWait : public QObject
{
    Q_OBJECT

public:
    enum class Outcome
    {
        Met,      // the condition held after a poll
        TimedOut, // every round passed without it
        Aborted,  // a poll threw (a forced log-off, for one), or the session was replaced or closed
    };

    static constexpr int BusyRetryMs = 50;

    PollWait(ICommandRunner& runner, int rounds, int intervalMs, std::function<void()> poll,
             std::function<bool()> condition, QObject* parent = nullptr);

    void Start();
    bool IsRunning() const { return m_running; }

signals:
    void finished(PollWait::Outcome outcome);

private:
    void Tick();
    void Finish(Outcome outcome);

    ICommandRunner& m_runner;
    int m_rounds;
    int m_intervalMs;
    int m_round = 0;
    bool m_running = false;
    quint64 m_generation = 0;
    std::function<void()> m_poll;
    std::function<bool()> m_condition;
    QTimer m_timer;
};
