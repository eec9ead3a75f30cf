// Upload and download of one file through Velmora's remote files and, in the same run, through
// OpenSSH's scp (on a shared master connection, so neither side pays for a handshake), to the same
// host. Prints MB/s of each and the ratio Velmora/scp.
#include "core/remotefs/RemoteFiles.h"
#include "core/transport/CommandRunner.h"
#include "core/transport/SshExec.h"
#include "core/transport/SshSession.h"
#include "TestHost.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/socket.h>
#include <vector>

namespace {

QByteArray fileMd5(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(&file);
    return hash.result().toHex();
}

// Best of the rounds, in MB/s (1 MB = 2^20 bytes); a failed round ends the benchmark.
double bestRate(int rounds, qint64 bytes, const std::function<bool()>& run, const char* what)
{
    std::vector<double> rates;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!run()) {
            fprintf(stderr, "%s failed\n", what);
            exit(1);
        }
        rates.push_back(double(bytes) / (1024.0 * 1024.0) / (double(timer.nsecsElapsed()) / 1e9));
    }
    return *std::max_element(rates.begin(), rates.end());
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? atoi(argv[1]) : 50;
    const int rounds = argc > 2 ? atoi(argv[2]) : 3;
    const qint64 size = megabytes * 1024 * 1024;
    TestHost host;
    QString error;
    if (!TestHost::load(host, &error)) {
        fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    QTemporaryDir dir;
    const QString source = dir.filePath("source.bin");
    {
        QFile file(source);
        file.open(QIODevice::WriteOnly);
        QByteArray block(1024 * 1024, Qt::Uninitialized);
        QRandomGenerator generator(7);
        for (qint64 i = 0; i < megabytes; ++i) {
            generator.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
            file.write(block);
        }
    }
    const QByteArray sum = fileMd5(source);

    // Velmora.
    ISshSessionPtr session = NewSshSession(host.host, host.port);
    session->SetKnownHostsFile(QString());
    session->OpenConnection(AF_INET);
    if (!session->AuthPassword(host.user, host.password)) {
        fprintf(stderr, "authentication failed\n");
        return 1;
    }
    TCommandRunner runner;
    runner.SetActiveExec(NewSshExec(session));
    RemoteFiles files(runner);
    const QString remote = "~/bench-remotefs.bin";
    const QString back = dir.filePath("velmora-back.bin");
    const double oursUp = bestRate(
        rounds, size, [&] { return files.Upload(source, remote); }, "velmora upload");
    const double oursDown = bestRate(
        rounds, size, [&] { return files.Download(remote, back); }, "velmora download");
    if (fileMd5(host.path("bench-remotefs.bin")) != sum || fileMd5(back) != sum) {
        fprintf(stderr, "velmora: the bytes did not arrive intact\n");
        return 1;
    }

    // scp on a shared master connection; the password comes from an askpass script.
    const QString askpass = dir.filePath("askpass.sh");
    QFile script(askpass);
    script.open(QIODevice::WriteOnly);
    script.write(QString("#!/bin/sh\necho '%1'\n").arg(host.password).toUtf8());
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QString control = dir.filePath("cm-%r@%h:%p");
    const QStringList common = {
        "-o", "ControlMaster=auto",       "-o", "ControlPath=" + control,       "-o", "ControlPersist=60",
        "-o", "StrictHostKeyChecking=no", "-o", "UserKnownHostsFile=/dev/null", "-o", "LogLevel=ERROR"};
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SSH_ASKPASS", askpass);
    env.insert("SSH_ASKPASS_REQUIRE", "force");
    env.insert("DISPLAY", ":0");
    auto run = [&](const QString& program, const QStringList& arguments) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(program, arguments);
        process.closeWriteChannel();
        process.waitForFinished(600000);
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    };
    const QString target = host.user + "@" + host.host;
    run("ssh", common + QStringList{"-p", QString::number(host.port), target, "true"}); // opens the master
    const QString scpBack = dir.filePath("scp-back.bin");
    const QStringList scpPort = {"-P", QString::number(host.port)};
    const double scpUp = bestRate(
        rounds, size,
        [&] {
            return run("scp", common + scpPort + QStringList{source, target + ":bench-scp.bin"});
        },
        "scp upload");
    const double scpDown = bestRate(
        rounds, size,
        [&] {
            return run("scp", common + scpPort + QStringList{target + ":bench-scp.bin", scpBack});
        },
        "scp download");
    run("ssh", {"-o", "ControlPath=" + control, "-O", "exit", "-p", QString::number(host.port), target});
    host.shell("rm -f ~/bench-remotefs.bin ~/bench-scp.bin");
    if (fileMd5(scpBack) != sum) {
        fprintf(stderr, "scp: the bytes did not arrive intact\n");
        return 1;
    }

    printf("file size:                  %lld MB, best of %d rounds\n", megabytes, rounds);
    printf("velmora upload:             %8.1f MB/s\n", oursUp);
    printf("scp upload:                 %8.1f MB/s\n", scpUp);
    printf("ratio upload velmora/scp:   %8.2f (goal >= 0.5)\n", oursUp / scpUp);
    printf("velmora download:           %8.1f MB/s\n", oursDown);
    printf("scp download:               %8.1f MB/s\n", scpDown);
    printf("ratio download velmora/scp: %8.2f (goal >= 0.5)\n", oursDown / scpDown);
    return 0;
}
