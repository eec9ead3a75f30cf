#pragma once

#include "SshExec.h"

#include <QString>

#include <functional>

// The one door to the host. Every remote action of the core is a call of one of these.
class ICommandRunner
{
public:
    virtual ~ICommandRunner() = default;

    // Runs a shell command and returns true exactly when its exit status is 0. On success data is
    // the command's standard output, unchanged; on failure it is "Error Code<status>: <stderr>"
    // when errShow is set, else empty. Silent commands (background polls) never show the wait window.
    virtual bool RunCommand(const QString& command, QString& data, bool errShow = true, bool silent = false) = 0;

    // Runs a command with streamed standard input and output (transfers). Results and errors as for
    // RunCommand: on failure data holds "Error Code<status>: <stderr>". io.Progress, when set, is
    // called on the caller's thread while the command runs.
    virtual bool RunStreamCommand(const QString& command, TExecIo& io, QString& data, bool silent = false) = 0;

    // True while a command runs; timer-driven remote work skips its turn then.
    virtual bool CommandBusy() const = 0;
};
