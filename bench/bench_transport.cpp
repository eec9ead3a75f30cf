// Round trip of a trivial command over one SSH session: Velmora's transport against OpenSSH with
// connection sharing, on the same host. Also the cost of the first command of a new session.
#include "core/transport/SshExec.h"
#include "core/transport/SshSession.h"
#include "TestHost.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <sys/socket.h>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

ISshExecPtr connect(const TestHost& host, ISshSessionPtr& session)
{
    session = NewSshSession(host.host, host.port);
    session->SetKnownHostsFile(QString());
    session->OpenConnection(AF_INET);
    if (!session->AuthPassword(host.user, host.password))
        qFatal("authentication failed");
    return NewSshExec(session);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? atoi(argv[1]) : 300;
    TestHost host;
    QString error;
    if (!TestHost::load(host, &error)) {
        fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    // Velmora's transport.
    ISshSessionPtr session;
    ISshExecPtr exec = connect(host, session);
    std::vector<double> ours;
    QString out, err;
    int code = 0;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        exec->Execute("true", out, err, code);
        ours.push_back(timer.nsecsElapsed() / 1e6);
    }

    // First command of fresh sessions against the later ones.
    std::vector<double> firsts;
    std::vector<double> seconds;
    for (int i = 0; i < 10; ++i) {
        ISshSessionPtr fresh;
        ISshExecPtr freshExec = connect(host, fresh);
        for (int n = 0; n < 2; ++n) {
            QElapsedTimer timer;
            timer.start();
            freshExec->Execute("true", out, err, code);
            (n == 0 ? firsts : seconds).push_back(timer.nsecsElapsed() / 1e6);
        }
    }

    // OpenSSH with a shared master connection; the password comes from an askpass script.
    QTemporaryDir dir;
    const QString askpass = dir.filePath("askpass.sh");
    QFile script(askpass);
    script.open(QIODevice::WriteOnly);
    script.write(QString("#!/bin/sh\necho '%1'\n").arg(host.password).toUtf8());
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QStringList sshArgs = {"-o",
                                 "ControlMaster=auto",
                                 "-o",
                                 "ControlPath=" + dir.filePath("cm-%r@%h:%p"),
                                 "-o",
                                 "ControlPersist=60",
                                 "-o",
                                 "StrictHostKeyChecking=no",
                                 "-o",
                                 "UserKnownHostsFile=/dev/null",
                                 "-o",
                                 "LogLevel=ERROR",
                                 "-p",
                                 QString::number(host.port),
                                 host.user + "@" + host.host};
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SSH_ASKPASS", askpass);
    env.insert("SSH_ASKPASS_REQUIRE", "force");
    env.insert("DISPLAY", ":0");
    auto runSsh = [&](const QString& command) {
        QProcess ssh;
        ssh.setProcessEnvironment(env);
        ssh.start("ssh", sshArgs + QStringList{command});
        ssh.closeWriteChannel();
        ssh.waitForFinished(30000);
        return ssh.exitCode();
    };
    runSsh("true"); // opens the master
    std::vector<double> openssh;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (runSsh("true") != 0) {
            fprintf(stderr, "ssh failed\n");
            return 1;
        }
        openssh.push_back(timer.nsecsElapsed() / 1e6);
    }
    QProcess::execute("ssh", {"-o", "ControlPath=" + dir.filePath("cm-%r@%h:%p"), "-O", "exit", "-p",
                              QString::number(host.port), host.user + "@" + host.host});

    const double oursMedian = median(ours);
    const double sshMedian = median(openssh);
    printf("commands per side:                 %d\n", rounds);
    printf("velmora transport, median:         %.2f ms\n", oursMedian);
    printf("openssh shared connection, median: %.2f ms\n", sshMedian);
    printf("ratio velmora/openssh:             %.2f (goal <= 0.5)\n", oursMedian / sshMedian);
    printf("first command of a new session:    %.2f ms (median of 10)\n", median(firsts));
    printf("second command of a new session:   %.2f ms (median of 10)\n", median(seconds));
    return 0;
}
