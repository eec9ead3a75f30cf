#pragma once

#include "core/transport/ICommandRunner.h"
#include "core/transport/RemoteWorkGate.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// A command runner that runs nothing: it records every command line and answers from a script of
// replies, for tests where the exact command lines are the point. Submitted commands are answered
// at once, in order with the others. A batch of commands (CommandBatch) is taken apart: each of its
// commands is recorded and answered on its own, as if it had been sent alone, and the answers go
// back in the batch's frame; its shell text between commands is not run (every command answers).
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
        static const QRegularExpression section(
            QStringLiteral("\\{ e=\\$\\( \\( (.*?)\n\\) 2>&1 >&3 3>&- </dev/null; s=\\$\\?; printf x; exit "
                           "\\$s \\); s=\\$\\?; \\} 3>&1; printf '\\\\n(@@batch-[0-9a-f]+) (\\d+) "),
            QRegularExpression::DotMatchesEverythingOption);
        QRegularExpressionMatchIterator sections = section.globalMatch(command);
        if (!sections.hasNext())
            return AnswerOne(command);
        TCommandResult whole;
        while (sections.hasNext()) {
            const QRegularExpressionMatch match = sections.next();
            const TCommandResult part = AnswerOne(match.captured(1));
            const QByteArray marker = match.captured(2).toLatin1();
            whole.StdOut += part.StdOut + "\n" + marker + " " + match.captured(3).toLatin1() + " " +
                            QByteArray::number(part.ExitStatus) + "\n" + part.StdErr + "\n" + marker + ".\n";
        }
        return whole;
    }

    TCommandResult AnswerOne(const QString& command)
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
