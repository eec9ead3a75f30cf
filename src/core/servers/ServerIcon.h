#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

// Server icons: "server-icon.png" in each server folder, fetched for many folders in one command.
// An empty picture stands for the built-in default one, which the GUI draws.
class ServerIcon
{
public:
    // Icons larger than this are not transferred; the server shows the default picture.
    static constexpr int MaxIconBytes = 256 * 1024;
    // Folders per command, so that a command line stays well below the host's argument limit.
    static constexpr int FoldersPerCommand = 500;

    // The icon's path relative to ~/Servers, as the archive names it.
    static QString ArchiveName(const QString& folder) { return "./" + folder + "/server-icon.png"; }

    // One command that prints the base64 text of a tar archive holding the icons of the folders
    // that have one of at most MaxIconBytes: a handful of processes on the host, whatever the
    // number of folders. Every path is quoted.
    static QString FetchCommand(const QStringList& folders);
    // The same for every folder right under ~/Servers, for a read that cannot wait for the
    // registry to name the folders (the first list after a login). A folder deeper down is not in
    // its answer (see IsTopFolder).
    static QString FetchAllCommand();
    static bool IsTopFolder(const QString& folder) { return !folder.isEmpty() && !folder.contains(QLatin1Char('/')); }
    // The icons of the answer to FetchCommand, one per folder in order; a folder without a usable
    // icon (missing, too large, not a PNG picture) gets an empty picture.
    static QVector<QByteArray> ParseFetchAnswer(const QString& answer, const QStringList& folders);
    // The files of a tar archive (ustar with GNU long names) by name; stops at the first damage.
    static QHash<QString, QByteArray> ReadTar(const QByteArray& archive);

    // Whether data is a well-formed PNG file: the signature, then chunks with correct lengths and
    // checksums, IHDR first and IEND last.
    static bool IsPng(const QByteArray& data);
};
