#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// This build's self-extracting installer (velmora-download.run), the same installer stamped with the
// next version, and running them or an installed program.
namespace InstallerProcess {

struct TRun
{
    bool Finished = false; // started and ended by itself within the time allowed
    int ExitCode = -1;
    QByteArray Out;
    QByteArray Err;

    // The last line of the output, trimmed.
    QString LastLine() const;
};

// The installer the build made.
QString Installer();

// The environment of a program that must need no display: no DISPLAY, no WAYLAND_DISPLAY, no
// QT_QPA_PLATFORM.
QProcessEnvironment Headless();

TRun Run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment = Headless(),
         int timeoutMs = 120000);

// This program's version with the maintenance part one up, as long as the program's own text
// (1.11.4.0 -> 1.11.5.0), so the installed program can be stamped with it in place.
QString NextVersion();

// An installer of this build stamped with NextVersion().
bool MakeNextInstaller(const QString& output, QString* error);

// What prefix/bin/velmora --version prints, without a display.
QString InstalledVersion(const QString& prefix);

} // namespace InstallerProcess
