/*
 * Reads the test host's settings from the environment file, then runs shell commands as the host
 * user on this machine through runuser or sudo. load fills the fields that shell, startShell,
 * killTmux, resetTree and path rely on, and checks the user for the marker file before any test
 * touches it.
 */
#include "TestHost.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTextStream>

#include <unistd.h>

bool TestHost::load(TestHost& host, QString* error)
{
    const QString envFile = QProcessEnvironment::systemEnvironment().value("VELMORA_TEST_HOST_ENV");
    QFile file(envFile);
    if (envFile.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (error)
            *error =
                QString("Test host is not running: cannot read '%1' (start it with tests/host/start.sh)").arg(envFile);
        return false;
    }
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        // Skips lines without '=' and lines whose key would be empty.
        const int eq = line.indexOf('=');
        if (eq <= 0)
            continue;
        const QString key = line.left(eq);
        QString value = line.mid(eq + 1);
        // Strips one pair of surrounding single quotes: 'a b' becomes a b; a lone quote is left as
        // it is.
        if (value.size() >= 2 && value.startsWith('\'') && value.endsWith('\''))
            value = value.mid(1, value.size() - 2);
        if (key == "VELMORA_HOST")
            host.host = value;
        else if (key == "VELMORA_PORT")
            host.port = value.toUShort();
        else if (key == "VELMORA_USER")
            host.user = value;
        else if (key == "VELMORA_PASSWORD")
            host.password = value;
        else if (key == "VELMORA_HOME")
            host.home = value;
        else if (key == "VELMORA_STATE")
            host.stateDir = value;
    }
    // Port 0 covers both a missing key and a value toUShort rejects, such as text or 70000.
    if (host.host.isEmpty() || host.port == 0 || host.user.isEmpty()) {
        if (error)
            *error = QString("Test host environment file '%1' is incomplete").arg(envFile);
        return false;
    }
    // The tests end this user's tmux server and replace its ~/Servers: only a user that the test host
    // scripts made (and marked) will do.
    if (host.shell("test -f ~/.velmora-test-host") != 0) {
        if (error)
            *error =
                QString("User '%1' was not made by tests/host/start.sh; the tests refuse to touch it").arg(host.user);
        return false;
    }
    return true;
}

void TestHost::startShell(QProcess& process, const QString& command) const
{
    // As root, runuser switches user without a password; otherwise sudo -n fails instead of
    // prompting.
    if (geteuid() == 0)
        process.start("runuser", {"-u", user, "--", "bash", "-c", "cd ~ && " + command});
    else
        process.start("sudo", {"-n", "-u", user, "--", "bash", "-c", "cd ~ && " + command});
    // Gives the command end of input at once, so nothing it runs waits on stdin.
    process.closeWriteChannel();
}

int TestHost::shell(const QString& command, QByteArray* out) const
{
    QProcess process;
    startShell(process, command);
    // Five minutes; a timeout and an abnormal exit both give -1.
    if (!process.waitForFinished(300000))
        return -1;
    if (out)
        *out = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

bool TestHost::killTmux() const
{
    // Checks up to 200 times, 0.05 s apart (about 10 s), and succeeds once no tmux process of the
    // user's id is left.
    return shell("tmux kill-server 2>/dev/null; for i in $(seq 200); do "
                 "pgrep -u \"$(id -u)\" tmux >/dev/null || exit 0; sleep 0.05; done; exit 1") == 0;
}

bool TestHost::resetTree() const
{
    QProcess process;
    const QString script =
        QProcessEnvironment::systemEnvironment().value("VELMORA_SOURCE_DIR") + "/tests/host/reset-tree.sh";
    process.start("bash", {script, stateDir});
    // Two minutes; success needs a normal exit with code 0.
    process.waitForFinished(120000);
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
