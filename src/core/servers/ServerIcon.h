#pragma once

#include <QByteArray>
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

    static QString IconPath(const QString& folder) { return "~/Servers/" + folder + "/server-icon.png"; }

    // One command that prints, for each folder in order, a line feed and then the base64 text of
    // the folder's icon (nothing when it is missing or unreadable). Every path is quoted.
    static QString FetchCommand(const QStringList& folders);
    // The icons of the answer to FetchCommand, one per folder; a record that is missing, not
    // base64, too large or not a PNG picture gives an empty picture.
    static QVector<QByteArray> ParseFetchAnswer(const QString& answer, int count);

    // Whether data is a well-formed PNG file: the signature, then chunks with correct lengths and
    // checksums, IHDR first and IEND last.
    static bool IsPng(const QByteArray& data);
};
