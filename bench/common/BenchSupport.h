#pragma once

#include "core/transport/SshExec.h"
#include "core/transport/SshSession.h"
#include "TestHost.h"

#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

// What the benchmarks share: options, statistics, a Velmora session and an OpenSSH master connection
// to the test host (directly or through a DelayRelay), and the process's memory figures.
namespace Bench {

// "--name value" from the command line; fallback when absent.
QString Option(const QStringList& arguments, const QString& name, const QString& fallback = QString());

double Median(std::vector<double> values);
double Min(const std::vector<double>& values);

// Loads the test host or ends the program with the reason.
TestHost LoadHost();

// A Velmora session to the test host's user on the given port (the relay's, or the host's own).
ISshSessionPtr Connect(const TestHost& host, quint16 port);

// The peak resident size of this process is measured from here on.
void ResetPeakMemory();
// Peak resident size since the last reset, and the resident size now, in MiB.
double PeakMemoryMiB();
double MemoryMiB();

// The load of the machine as `uptime` prints it, for the record next to the figures.
QString MachineLoad();

// OpenSSH's ssh and scp to the test host on one shared master connection (ControlMaster), so that no
// command pays for a handshake; the password comes from an askpass script.
class OpenSsh
{
public:
    OpenSsh(const TestHost& host, quint16 port);
    ~OpenSsh();

    // Opens the master connection; false when it could not.
    bool Open();
    // Runs ssh with a command on the master; true on exit status 0. input, when set, is fed to it.
    bool Ssh(const QString& command, const QString& inputFile = QString(), const QString& outputFile = QString());
    bool Scp(const QString& from, const QString& to);
    // "user@host:" prefix of remote paths for Scp.
    QString Remote(const QString& path) const;

private:
    QStringList Common() const;

    TestHost m_host;
    quint16 m_port;
    QTemporaryDir m_dir;
    QProcessEnvironment m_env;
};

} // namespace Bench
