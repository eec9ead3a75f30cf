#pragma once

#include "core/transport/CommandResult.h"
#include "core/transport/SshExec.h"

#include <QString>

#include <functional>

class RemoteWorkGate;

// The one door to the host. Every remote action of the core is a call of one of these.
//
// A command runs in one of two ways. Run and RunStream are for the user's own actions: the caller
// waits for the result (the user-interface thread keeps painting, but user input and timer-driven
// remote work wait too). Submit is for background polls: the command is queued and the caller goes
// on at once; the result comes later on the caller's thread. Commands never overlap on the session.
class ICommandRunner
{
public:
    virtual ~ICommandRunner() = default;

    // Runs one command and waits for it. Silent commands never show the wait window. The fifth
    // transport failure in a row forces a log-off: any command may then throw ESilentAbort.
    virtual TCommandResult Run(const QString& command, bool silent = false) = 0;
    // As Run, with standard input and output streamed through io (transfers). io.Progress, when
    // set, is called on the caller's thread while the command runs.
    virtual TCommandResult RunStream(const QString& command, TExecIo& io, bool silent = false) = 0;

    // Queues a silent command and returns at once. done receives the result on the caller's thread,
    // once no wait of that thread is under way; it is dropped when the session was replaced or
    // closed meanwhile (a log-off, a new login) and when the command forced the log-off.
    virtual void Submit(const QString& command, std::function<void(const TCommandResult&)> done) = 0;

    // True while a command runs or waits in line; timer-driven remote work skips its turn then.
    virtual bool CommandBusy() const = 0;

    // The gate that all timer-driven remote work passes (see RemoteWorkGate).
    virtual RemoteWorkGate& Gate() = 0;

    // Runs a shell command and returns true exactly when its exit status is 0. On success data is
    // the command's standard output, unchanged; on failure it is "Error Code<status>: <stderr>"
    // when errShow is set, else empty.
    bool RunCommand(const QString& command, QString& data, bool errShow = true, bool silent = false)
    {
        const TCommandResult result = Run(command, silent);
        if (result.ok()) {
            data = result.Output();
            return true;
        }
        data = errShow ? result.ErrorText() : QString();
        return false;
    }

    // RunStream with the result as RunCommand gives it (data holds the error text on failure).
    bool RunStreamCommand(const QString& command, TExecIo& io, QString& data, bool silent = false)
    {
        const TCommandResult result = RunStream(command, io, silent);
        data = result.ok() ? QString() : result.ErrorText();
        return result.ok();
    }
};
