#pragma once

#include "core/transport/ICommandRunner.h"

#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <functional>

// Forwards every command to a real runner. A streamed upload can be held once a given number of
// its bytes has gone out (a download once that many have come in), until the test lets it go on:
// the test then knows the transfer is under way on the host and can do something to it meanwhile.
class GatedRunner : public ICommandRunner
{
public:
    struct Hold
    {
        std::atomic<qint64> holdAt{-1};
        std::atomic<bool> held{false};
        std::atomic<bool> released{false};
    };

    GatedRunner(ICommandRunner& inner, Hold& gate) : m_inner(inner), m_gate(gate) {}

    // Called on the caller's thread before each streamed command is forwarded.
    std::function<void(const QString& command)> BeforeStream;

    TCommandResult Run(const QString& command, bool silent = false) override { return m_inner.Run(command, silent); }

    TCommandResult RunStream(const QString& command, TExecIo& io, bool silent = false) override
    {
        if (BeforeStream)
            BeforeStream(command);
        const qint64 holdAt = m_gate.holdAt;
        if (holdAt >= 0 && !io.ReadInput && io.WriteOutput)
            return HoldOutput(command, io, silent, holdAt);
        if (holdAt < 0 || !io.ReadInput)
            return m_inner.RunStream(command, io, silent);
        const auto read = io.ReadInput;
        qint64 done = 0;
        io.ReadInput = [&](char* buffer, qint64 size) -> qint64 {
            if (done >= holdAt && !m_gate.released)
                WaitForRelease();
            const qint64 count = read(buffer, done < holdAt ? qMin(size, holdAt - done) : size);
            if (count > 0)
                done += count;
            return count;
        };
        const TCommandResult result = m_inner.RunStream(command, io, silent);
        io.ReadInput = read;
        return result;
    }

    void Submit(const QString& command, std::function<void(const TCommandResult&)> done) override
    {
        m_inner.Submit(command, std::move(done));
    }

    bool CommandBusy() const override { return m_inner.CommandBusy(); }
    RemoteWorkGate& Gate() override { return m_inner.Gate(); }

private:
    void WaitForRelease()
    {
        m_gate.held = true;
        QElapsedTimer waited;
        waited.start();
        while (!m_gate.released && waited.elapsed() < 60000)
            QThread::msleep(5);
    }

    TCommandResult HoldOutput(const QString& command, TExecIo& io, bool silent, qint64 holdAt)
    {
        const auto write = io.WriteOutput;
        qint64 done = 0;
        io.WriteOutput = [&](const char* data, qint64 size) {
            if (done >= holdAt && !m_gate.released)
                WaitForRelease();
            done += size;
            return write(data, size);
        };
        const TCommandResult result = m_inner.RunStream(command, io, silent);
        io.WriteOutput = write;
        return result;
    }

    ICommandRunner& m_inner;
    Hold& m_gate;
};
