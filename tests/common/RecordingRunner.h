#pragma once

#include "core/transport/ICommandRunner.h"
#include "core/transport/RemoteWorkGate.h"

#include <QList>
#include <QString>
#include <QStringList>

// A command runner that runs nothing: it records every command line and answers from a script of
// replies, for tests where the exact command lines are the point. Submitted commands are answered
// at once, in order with the others.
class RecordingRunner : public ICommandRunner
{
public:
    struct Reply
    {
        int exitCode = 0;
        QString out;
        QString err;
    };

    // The gate sees the runner busy as CommandBusy says (tests override it).
    RecordingRunner()
    {
        m_gate.SetBusy([this] { return CommandBusy(); });
    }

    // Replies are used in order; when they run out, commands succeed with empty output.
    void queue(const Reply& reply) { m_replies.append(reply); }
    void queue(int exitCode, const QString& out = QString(), const QString& err = QString())
    {
        m_replies.append({exitCode, out, err});
    }

    const QStringList& commands() const { return m_commands; }
    void clear()
    {
        m_commands.clear();
        m_replies.clear();
    }

    TCommandResult Run(const QString& command, bool silent = false) override
    {
        Q_UNUSED(silent);
        return Answer(command);
    }

    TCommandResult RunStream(const QString& command, TExecIo& io, bool silent = false) override
    {
        Q_UNUSED(silent);
        TCommandResult result = Answer(command);
        if (io.ReadInput) {
            char buffer[65536];
            while (io.ReadInput(buffer, sizeof buffer) > 0) {
            }
        }
        if (io.WriteOutput) {
            io.WriteOutput(result.StdOut.constData(), result.StdOut.size());
            result.StdOut.clear();
        }
        return result;
    }

    void Submit(const QString& command, std::function<void(const TCommandResult&)> done) override
    {
        done(Answer(command));
    }

    bool CommandBusy() const override { return false; }
    RemoteWorkGate& Gate() override { return m_gate; }

private:
    TCommandResult Answer(const QString& command)
    {
        m_commands.append(command);
        const Reply reply = m_replies.isEmpty() ? Reply{} : m_replies.takeFirst();
        TCommandResult result;
        result.ExitStatus = reply.exitCode;
        result.StdOut = reply.out.toUtf8();
        result.StdErr = reply.err.toUtf8();
        return result;
    }

    QStringList m_commands;
    QList<Reply> m_replies;
    RemoteWorkGate m_gate;
};
