#pragma once

#include "transport/ICommandRunner.h"

#include <QList>
#include <QString>
#include <QStringList>

// A command runner that runs nothing: it records every command line and answers from a script of
// replies, for tests where the exact command lines are the point.
class RecordingRunner : public ICommandRunner
{
public:
    struct Reply
    {
        int exitCode = 0;
        QString out;
        QString err;
    };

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

    bool RunCommand(const QString& command, QString& data, bool errShow = true, bool silent = false) override
    {
        Q_UNUSED(silent);
        m_commands.append(command);
        const Reply reply = m_replies.isEmpty() ? Reply{} : m_replies.takeFirst();
        if (reply.exitCode != 0) {
            data = errShow ? QString("Error Code%1: %2").arg(reply.exitCode).arg(reply.err) : QString();
            return false;
        }
        data = reply.out;
        return true;
    }

    bool RunStreamCommand(const QString& command, TExecIo& io, QString& data, bool silent = false) override
    {
        Q_UNUSED(silent);
        m_commands.append(command);
        const Reply reply = m_replies.isEmpty() ? Reply{} : m_replies.takeFirst();
        if (io.ReadInput) {
            char buffer[65536];
            while (io.ReadInput(buffer, sizeof buffer) > 0) {
            }
        }
        const QByteArray out = reply.out.toUtf8();
        if (io.WriteOutput)
            io.WriteOutput(out.constData(), out.size());
        else
            io.StdOut = out;
        io.StdErr = reply.err.toUtf8();
        io.ExitCode = reply.exitCode;
        if (reply.exitCode != 0) {
            data = QString("Error Code%1: %2").arg(reply.exitCode).arg(reply.err);
            return false;
        }
        data.clear();
        return true;
    }

    bool CommandBusy() const override { return false; }

private:
    QStringList m_commands;
    QList<Reply> m_replies;
};
