/*
 * Helpers that build and run the velmora installer and the installed program from the installer
 * tests. Every child process goes through Run, which by default gets the Headless environment and
 * a 120-second limit and always hands back exit code, stdout and stderr. The header's comments say
 * what each helper is for; Installer, NextVersion and MakeNextInstaller are tied to build-time
 * settings, and InstalledVersion reads back what an installed copy reports.
 */
#include "InstallerProcess.h"

#include "BuildConfig.h"
#include "core/update/TAppVersion.h"

#include <QDir>
#include <QProcess>

namespace InstallerProcess {

// Empty output still splits into one empty element, so last() is never called on an empty list and
// the result is an empty string.
QString TRun::LastLine() const
{
    const QList<QByteArray> lines = Out.trimmed().split('\n');
    return QString::fromLocal8Bit(lines.last().trimmed());
}

QString Installer()
{
    return QStringLiteral(VELMORA_INSTALLER_RUN);
}

QProcessEnvironment Headless()
{
    // Starts from the test's own environment and drops only the three display variables, so PATH,
    // HOME and the rest pass through unchanged.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

TRun Run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment, int timeoutMs)
{
    TRun run;
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // A crash counts as not finished just like a timeout, so callers only need to check Finished
    // and ExitCode.
    run.Finished = process.waitForFinished(timeoutMs) && process.exitStatus() == QProcess::NormalExit;
    if (!run.Finished) {
        process.kill();
        // Waits after kill so the exit code and the output buffers below are read from a process
        // that has ended.
        process.waitForFinished(5000);
    }
    run.ExitCode = process.exitCode();
    run.Out = process.readAllStandardOutput();
    run.Err = process.readAllStandardError();
    return run;
}

QString NextVersion()
{
    const QString own = QString::fromLatin1(BuildConfig::VersionText);
    TAppVersion next = TAppVersion::ProgramVersion();
    ++next.Maintenance;
    if (next.VersionToText(4).size() != own.size()) {
        --next.Maintenance;
        ++next.Build;
    }
    return next.VersionToText(4);
}

bool MakeNextInstaller(const QString& output, QString* error)
{
    const TRun run = Run(QStringLiteral("sh"), {QStringLiteral(VELMORA_MAKE_INSTALLER), QStringLiteral("--as-version"),
                                                NextVersion(), QStringLiteral(VELMORA_INSTALLER_STAGE), output,
                                                QString::fromLatin1(BuildConfig::VersionText)});
    // The error pointer is only dereferenced here, on failure, so it must be non-null whenever the
    // script can fail.
    if (!run.Finished || run.ExitCode != 0) {
        *error = QStringLiteral("make-installer.sh failed: ") + QString::fromLocal8Bit(run.Err);
        return false;
    }
    return true;
}

QString InstalledVersion(const QString& prefix)
{
    // Uses Run's default headless environment and 120-second limit; a program that prints nothing
    // yields an empty string.
    return Run(QDir(prefix).filePath(QStringLiteral("bin/velmora")), {QStringLiteral("--version")}).LastLine();
}

} // namespace InstallerProcess
