#pragma once

#include "core/transport/SshSession.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

// Input, output and results of one streamed command. Standard input comes from ReadInput (none:
// the command sees end of input at once); standard output goes to WriteOutput as it arrives, or
// is collected in StdOut when WriteOutput is not set. Standard error is always collected.
struct TExecIo
{
    // Fills buffer with up to size bytes; returns the count, 0 at the end, negative on a local error.
    std::function<qint64(char* buffer, qint64 size)> ReadInput;
    // Takes a piece of standard output; returns false on a local error, which ends the command.
    std::function<bool(const char* data, qint64 size)> WriteOutput;
    // Told after each step how many bytes went out and came in so far.
    std::function<void(qint64 sent, qint64 received)> Progress;

    // The command may stay silent for long (a large copy, a download by the host): it is then
    // ended only when the host itself stops answering, not when the command sends nothing.
    bool ExpectQuiet = false;

    QByteArray StdOut;
    QByteArray StdErr;
    // The exit status; -1 when a signal ended the command (ExitSignal names it: "KILL", "TERM"...).
    int ExitCode = 0;
    QString ExitSignal;
    // Set when the command was cut short by a local input or output error (LocalError says which).
    bool Aborted = false;
    QString LocalError;
};

class ISshExec
{
public:
    virtual ~ISshExec() = default;

    // Runs one command; the two texts are the whole standard output and error, decoded as UTF-8.
    virtual void Execute(const QString& command, QString& stdOut, QString& stdErr, int& exitCode) = 0;

    // Runs one command with streamed standard input and output (see TExecIo).
    virtual void ExecuteIo(const QString& command, TExecIo& io) = 0;

    // How long a command may go without any data either way before it fails with the timeout error
    // (commands that ExpectQuiet: without any answer from the host). Tests shorten it.
    static constexpr int DefaultIdleLimitMs = 30000;
    virtual void SetIdleLimit(int milliseconds) = 0;
};

using ISshExecPtr = std::shared_ptr<ISshExec>;

ISshExecPtr NewSshExec(ISshSessionPtr session);
