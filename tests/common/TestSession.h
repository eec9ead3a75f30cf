#pragma once

#include "core/transport/CommandRunner.h"
#include "TestHost.h"

#include <memory>

// A command runner logged in to the test host, for tests of remote behaviour.
struct TestSession
{
    ISshSessionPtr session;
    ISshExecPtr exec;
    std::unique_ptr<TCommandRunner> runner;

    // Connects and authenticates; returns false with the reason in error.
    bool open(const TestHost& host, QString* error = nullptr);
    void close();
};
