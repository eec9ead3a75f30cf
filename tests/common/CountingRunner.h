#pragma once

#include "core/transport/ICommandRunner.h"

#include <QStringList>

// Passes every command on to another runner and counts them, for tests and benchmarks that care
// how many round trips an operation costs.
class CountingRunner : public ICommandRunner
{
public:
    explicit CountingRunner(ICommandRunner& inner) : m_inner(inner) {}

    int count() const { return m_commands.size(); }
    // How many command lines contain part.
    int count(const QString& part) const { return m_commands.filter(part).size(); }
    const QStringList& commands() const { return m_commands; }
    void reset() { m_commands.clear(); }

    TCommandResult Run(const QString& command, bool silent = false) override
    {
        m_commands.append(command);
        return m_inner.Run(command, silent);
    }

    TCommandResult RunStream(const QString& command, TExecIo& io, bool silent = false) override
    {
        m_commands.append(command);
        return m_inner.RunStream(command, io, silent);
    }

    void Submit(const QString& command, std::function<void(const TCommandResult&)> done) override
    {
        m_commands.append(command);
        m_inner.Submit(command, std::move(done));
    }

    bool CommandBusy() const override { return m_inner.CommandBusy(); }
    RemoteWorkGate& Gate() override { return m_inner.Gate(); }

private:
    ICommandRunner& m_inner;
    QStringList m_commands;
};
