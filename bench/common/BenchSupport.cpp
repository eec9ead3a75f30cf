/*
 * Shared helpers for the benchmark programs: reading command-line options, summarising timings,
 * loading the test host and opening an authenticated session to it, reading this process's memory
 * from /proc, and driving OpenSSH's ssh and scp as a reference. Failures while loading the host or
 * connecting print a message and end the process, so callers only ever get a usable host or
 * session. OpenSsh keeps a temporary directory holding an askpass script and the control socket.
 * Open must run first so that later Ssh and Scp calls reuse its master connection, and the
 * destructor stops that master.
 */
#include "BenchSupport.h"

#include "core/transport/SshErrors.h"

#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/socket.h>

namespace Bench {

// Returns the word after name, so "--rtt 0,20" gives "0,20". When name is absent or is the last
// argument, the fallback is returned.
QString Option(const QStringList& arguments, const QString& name, const QString& fallback)
{
    const int at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : fallback;
}

// The upper middle for even counts, taken on a sorted copy; 0 when empty.
double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Min(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

TestHost LoadHost()
{
    TestHost host;
    QString error;
    if (!TestHost::load(host, &error)) {
        fprintf(stderr, "%s\n", qPrintable(error));
        exit(1);
    }
    return host;
}

// A refused password or an ESshError both print a message and exit, so a returned session is
// always connected and authenticated.
ISshSessionPtr Connect(const TestHost& host, quint16 port)
{
    try {
        ISshSessionPtr session = NewSshSession(host.host, port);
        session->SetKnownHostsFile(QString());
        session->OpenConnection(AF_INET);
        if (!session->AuthPassword(host.user, host.password)) {
            fprintf(stderr, "the test host refused the password\n");
            exit(1);
        }
        return session;
    } catch (const ESshError& error) {
        fprintf(stderr, "cannot connect: %s\n", qPrintable(error.Message()));
        exit(1);
    }
}

namespace {

// /proc/self/status gives sizes in kB. For "VmHWM:   20480 kB", the text after the key trims to
// "20480 kB", and its first word gives 20480 / 1024 = 20.0 MiB. An unreadable file or a missing
// key gives 0.
double statusMiB(const char* key)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(strlen(key))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

} // namespace

void ResetPeakMemory()
{
    // "5" resets the peak resident size (VmHWM) to the size now.
    QFile refs("/proc/self/clear_refs");
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// Used together with ResetPeakMemory: reset before a transfer and read after it, this gives that
// transfer's peak.
double PeakMemoryMiB()
{
    return statusMiB("VmHWM:");
}

double MemoryMiB()
{
    return statusMiB("VmRSS:");
}

// Waits up to 5 s; if uptime cannot run, the result is empty.
QString MachineLoad()
{
    QProcess uptime;
    uptime.start("uptime", QStringList());
    uptime.waitForFinished(5000);
    return QString::fromLocal8Bit(uptime.readAllStandardOutput()).trimmed();
}

// The password reaches ssh and scp through an askpass script in m_dir that only the owner can read
// and run. SSH_ASKPASS_REQUIRE=force makes OpenSSH call that script even without a terminal.
OpenSsh::OpenSsh(const TestHost& host, quint16 port) : m_host(host), m_port(port)
{
    const QString askpass = m_dir.filePath("askpass.sh");
    QFile script(askpass);
    script.open(QIODevice::WriteOnly);
    script.write(QString("#!/bin/sh\necho '%1'\n").arg(host.password).toUtf8());
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    m_env = QProcessEnvironment::systemEnvironment();
    m_env.insert("SSH_ASKPASS", askpass);
    m_env.insert("SSH_ASKPASS_REQUIRE", "force");
    m_env.insert("DISPLAY", ":0");
}

// Tells the master to quit with -O exit; otherwise ControlPersist=600 would keep it running for up
// to 600 s after its last use.
OpenSsh::~OpenSsh()
{
    QProcess exit;
    exit.setProcessEnvironment(m_env);
    exit.start("ssh",
               Common() + QStringList{"-O", "exit", "-p", QString::number(m_port), m_host.user + "@" + m_host.host});
    exit.waitForFinished(10000);
}

// With ControlMaster=auto, the first connection becomes the master and later ones reuse its socket
// in m_dir. The %r@%h:%p path gives one socket per user, host and port.
QStringList OpenSsh::Common() const
{
    return {"-o", "ControlMaster=auto",           "-o", "ControlPath=" + m_dir.filePath("cm-%r@%h:%p"),
            "-o", "ControlPersist=600",           "-o", "StrictHostKeyChecking=no",
            "-o", "UserKnownHostsFile=/dev/null", "-o", "LogLevel=ERROR"};
}

// One trivial command sets up the master, so later timed calls skip the handshake.
bool OpenSsh::Open()
{
    return Ssh("true");
}

bool OpenSsh::Ssh(const QString& command, const QString& inputFile, const QString& outputFile)
{
    QProcess ssh;
    ssh.setProcessEnvironment(m_env);
    if (!inputFile.isEmpty())
        ssh.setStandardInputFile(inputFile);
    if (!outputFile.isEmpty())
        ssh.setStandardOutputFile(outputFile);
    ssh.start("ssh", Common() + QStringList{"-p", QString::number(m_port), m_host.user + "@" + m_host.host, command});
    // With no input file, stdin is closed so that a remote command reading it sees end of input
    // instead of waiting.
    if (inputFile.isEmpty())
        ssh.closeWriteChannel();
    ssh.waitForFinished(-1);
    // Success needs a normal exit with status 0; waitForFinished(-1) waits with no timeout.
    return ssh.exitStatus() == QProcess::NormalExit && ssh.exitCode() == 0;
}

bool OpenSsh::Scp(const QString& from, const QString& to)
{
    QProcess scp;
    scp.setProcessEnvironment(m_env);
    scp.start("scp", Common() + QStringList{"-q", "-P", QString::number(m_port), from, to});
    scp.closeWriteChannel();
    scp.waitForFinished(-1);
    return scp.exitStatus() == QProcess::NormalExit && scp.exitCode() == 0;
}

// Builds scp's user@host:path form; a relative path is taken from the remote user's home.
QString OpenSsh::Remote(const QString& path) const
{
    return m_host.user + "@" + m_host.host + ":" + path;
}

} // namespace Bench
