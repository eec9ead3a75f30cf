#pragma once

#include <QtGlobal>

#include <functional>

// The one gate for timer-driven remote work: the status poll, the waits of a stop or restart, the
// console and online-players timers, the chat and player-list polls. Work asks MayRun() before each
// turn and skips the turn when the gate is shut.
//
// The gate is shut while any reason holds it (the timers are stopped, nobody is logged in, a login
// is in progress, the forced log-off happened), while a command runs or waits in line, and while the
// user-interface thread waits for other work. The session generation changes whenever the session
// is replaced or closed; work begun under one generation (a stop's wait) ends when it changes.
class RemoteWorkGate
{
public:
    enum Reason : unsigned
    {
        TimersStopped = 1u << 0,
        LoggedOff = 1u << 1,
        LoggingIn = 1u << 2,
        ForcedLogOff = 1u << 3,
    };

    void Close(Reason reason) { m_reasons |= reason; }
    void Open(Reason reason) { m_reasons &= ~unsigned(reason); }
    bool IsClosed(Reason reason) const { return (m_reasons & reason) != 0; }
    unsigned Reasons() const { return m_reasons; }

    // Timer-driven remote work may take its turn now. Asked on the user-interface thread.
    bool MayRun() const;

    // The session was replaced or closed: work of the old one must not go on.
    void NewSession() { ++m_generation; }
    quint64 Generation() const { return m_generation; }

    // Set by the runner that owns the gate: whether a command runs or waits in line.
    void SetBusy(std::function<bool()> busy) { m_busy = std::move(busy); }

private:
    unsigned m_reasons = 0;
    quint64 m_generation = 0;
    std::function<bool()> m_busy;
};
