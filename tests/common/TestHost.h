#pragma once

#include <QByteArray>
#include <QString>

class QProcess;

// The disposable SSH host started by tests/host/start.sh. Its settings come from the
// environment file the script writes (VELMORA_TEST_HOST_ENV points at it).
struct TestHost
{
    QString host;     // 127.0.0.1
    quint16 port = 0; // sshd's port
    QString user;     // the password user (quarryman)
    QString password;
    QString home;     // the user's home folder on this machine
    QString stateDir; // the script's state folder

    // Reads the environment file. Returns false (and says why in error) when the host is not running.
    static bool load(TestHost& host, QString* error = nullptr);

    // Runs a shell command as the host user on this machine (bypassing SSH), for preparing and
    // inspecting fixtures. Returns the exit code; output goes to out when given.
    int shell(const QString& command, QByteArray* out = nullptr) const;
    // Starts such a command without waiting for it (for work on the host beside a test's own).
    void startShell(QProcess& process, const QString& command) const;

    // Ends the user's tmux server and waits until it is gone: a session started right after a bare
    // kill-server may reach the dying server and fail.
    bool killTmux() const;

    // Puts ~/Servers back to the pristine tree of tests/host/.
    bool resetTree() const;

    // Absolute local path of a path relative to the user's home.
    QString path(const QString& relative) const { return home + "/" + relative; }
};

// Loads the test host or fails the current test; tests never skip when the host is missing.
#define VELMORA_REQUIRE_TEST_HOST(var)                                                                                 \
    TestHost var;                                                                                                      \
    do {                                                                                                               \
        QString loadError_;                                                                                            \
        if (!TestHost::load(var, &loadError_))                                                                         \
            QFAIL(qPrintable(loadError_));                                                                             \
    } while (0)
