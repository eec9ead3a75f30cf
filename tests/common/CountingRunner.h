#pragma once

#include "transport/ICommandRunner.h"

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

    bool RunCommand(const QString& command, QString& data, bool errShow = true, bool silent = false) override
    {
        m_commands.append(command);
        return m_inner.RunCommand(command, data, errShow, silent);
    }

    bool RunStreamCommand(const QString& command, TExecIo& io, QString& data, bool silent = false) override
    {
        m_commands.append(command);
        return m_inner.RunStreamCommand(command, io, data, silent);
    }

    bool CommandBusy() const override { return m_inner.CommandBusy(); }

private:
    ICommandRunner& m_inner;
    QStringList m_commands;
};
