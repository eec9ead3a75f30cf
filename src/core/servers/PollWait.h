#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

class ICommandRunner;

// Waits for a condition on the host by polling: up to a number of rounds, each one poll and then a
// pause, until the condition holds. The first poll goes out at once. Runs on the user-interface
// thread from a timer and passes the runner's gate: a round whose turn comes while the gate is shut
// (another command, the timers stopped, a login in progress) is put off a moment. A poll is queued
// (ICommandRunner::Submit), so that the wait never holds the user's input; it reports back whether
// it could read the host. A new session ends the wait, also while a poll is out whose answer the
// runner then drops: what it waited for belonged to the old one.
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
    // How often a poll that is out is checked for a session that went meanwhile.
    static constexpr int PendingCheckMs = 250;

    // Queues one poll; calls done(polled) once it is applied, polled false when it failed.
    using SubmitPoll = std::function<void(std::function<void(bool polled)> done)>;

    PollWait(ICommandRunner& runner, int rounds, int intervalMs, SubmitPoll poll, std::function<bool()> condition,
             QObject* parent = nullptr);

    void Start();
    bool IsRunning() const { return m_running; }

signals:
    void finished(PollWait::Outcome outcome);

private:
    void Tick();
    void Polled(bool polled);
    void Finish(Outcome outcome);

    ICommandRunner& m_runner;
    int m_rounds;
    int m_intervalMs;
    int m_round = 0;
    bool m_running = false;
    bool m_pending = false; // a poll is out
    quint64 m_generation = 0;
    quint64 m_sequence = 0; // the poll whose answer counts
    SubmitPoll m_poll;
    std::function<bool()> m_condition;
    QTimer m_timer;
};
