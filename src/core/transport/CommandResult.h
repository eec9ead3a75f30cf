#pragma once

#include <QByteArray>
#include <QString>

// What one command came to: its exit status, both output streams and, when the command could not be
// carried out, why. Everything the core learns about a command it learns from here; the
// "Error Code<n>: ..." text of the command runner's contract is made in ErrorText and nowhere else.
struct TCommandResult
{
    // The command's exit status; -1 when it never ended on the host by itself (a transport failure,
    // a local read or write error, a command cut short).
    int ExitStatus = 0;
    // Name of the signal that ended the command ("KILL", "TERM"...); empty when it exited.
    QString Signal;
    QByteArray StdOut;
    QByteArray StdErr;
    // The SSH layer failed; these count towards the forced log-off.
    bool TransportFailure = false;
    // Why the command could not be carried out (transport or local error); empty otherwise.
    QString Failure;

    bool ok() const { return ExitStatus == 0 && Signal.isEmpty() && Failure.isEmpty(); }
    // Standard output, decoded whole as UTF-8.
    QString Output() const { return QString::fromUtf8(StdOut); }
    // What went wrong in words: the failure, else standard error (with the signal, if any).
    QString ErrorMessage() const
    {
        if (!Failure.isEmpty())
            return Failure;
        const QString err = QString::fromUtf8(StdErr);
        if (Signal.isEmpty())
            return err;
        const QString ended = QStringLiteral("ended by signal SIG") + Signal;
        return err.isEmpty() ? ended : ended + QStringLiteral(": ") + err;
    }
    // "Error Code<status>: <message>", the text a failed RunCommand leaves in its data.
    QString ErrorText() const
    {
        return QStringLiteral("Error Code%1: %2").arg(QString::number(ExitStatus), ErrorMessage());
    }
};
