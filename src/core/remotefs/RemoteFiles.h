#pragma once

#include "core/remotefs/FileMode.h"
#include "core/remotefs/SharedTextFile.h"
#include "core/transport/ICommandRunner.h"

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <functional>

class ITransferProgress;

// The host's files and folders, reached only through shell commands on the command runner.
//
// Every path argument is a plain, unquoted host path such as "~/Servers/My World (1)/server.properties":
// these operations quote each value themselves (QuotePath). Callers never quote.
//
// Where an operation takes a check, that is a shell snippet the caller built (for example the file
// browser's confinement test) that runs first in the same command; when it exits, the operation
// fails with its exit status before anything was read or touched.
class RemoteFiles
{
public:
    explicit RemoteFiles(ICommandRunner& runner, ITransferProgress* progress = nullptr);

    ICommandRunner& Runner() { return m_runner; }

    // Last component of a host path: "~/Servers/world/" -> "world", "~/Servers/a.zip" -> "a.zip".
    static QString ServExtractFileName(const QString& path);
    // "66.4 KB", "132.81 KB", "1000 B", GB from 1 GiB up.
    static QString FormatByteSize(qint64 size, int decimals = 2);

    // Uploads from this size on show the transfer window; downloads from the larger size on.
    static constexpr qint64 LargeUploadBytes = 17000;
    static constexpr qint64 LargeDownloadBytes = 1024 * 1024;
    // Folders travel through private sub-folders of this one.
    static constexpr const char* TempFolder = "~/Servers/Data/Temp";

    // Queries and operations (silent false: the wait window may show).
    bool FileExists(const QString& path);
    bool FolderExists(const QString& path);
    QStringList ListDirectory(const QString& path);
    QStringList ListFiles(const QString& path);
    QStringList ListFolders(const QString& path);
    qint64 GetItemSize(const QString& path);
    QString GetModifyDate(const QString& path);
    bool CopyFile(const QString& source, const QString& destination);
    bool CopyFolder(const QString& source, const QString& destination);
    bool MoveFile(const QString& source, const QString& destination);
    bool MoveFolder(const QString& source, const QString& destination);
    bool DeleteFile(const QString& path);
    bool DeleteFolder(const QString& path);
    bool CreateDirectory(const QString& path);

    // Whole text files as UTF-8; a file that is not valid UTF-8 is read byte for byte (Latin-1).
    // The encoding found is remembered for the path: a later write or append to it uses the same
    // one, so a text saved unedited gives back the same bytes, and a character the encoding cannot
    // hold fails the write (LastError names it) without touching the file. A path that was not read
    // is written as UTF-8.
    QString LoadFileText(const QString& filePath);
    bool WriteFileText(const QString& filePath, const QString& data); // atomic replace
    bool AppendFileText(const QString& filePath, const QString& data, bool newLine);
    // The encoding the last LoadFileText of filePath found; UTF-8 for a path not read.
    TTextEncoding TextEncoding(const QString& filePath) const;
    // LoadFileText in two halves, for a read that shares one command with others (CommandBatch):
    // the command that prints the file, and the text from its answer, with LastError and the
    // encoding of the path set as LoadFileText sets them.
    static QString FileTextCommand(const QString& filePath);
    QString FileTextFromAnswer(const QString& filePath, const TCommandResult& answer);

    // Whole files as bytes.
    bool LoadFileStream(const QString& filePath, QByteArray& data);
    bool WriteFileStream(const QString& filePath, const QByteArray& data); // atomic replace
    bool AppendFileStream(const QString& filePath, const QByteArray& data);

    // Shared files (several people's copies of the program write them): the write or append runs
    // under the host-side lock of the file (flock on ".<name>.lock" beside it), so two copies never
    // interleave. With a stamp (see Stamp), the file is replaced only while it still holds the bytes
    // the stamp was made of; otherwise nothing is written and LastExitStatus() is ChangedExitStatus.
    bool WriteFileLocked(const QString& filePath, const QByteArray& data, const QByteArray& stamp = QByteArray(),
                         TFileMode mode = TFileMode::Keep, const QString& check = QString());
    bool AppendFileLocked(const QString& filePath, const QByteArray& data);
    // Moves a shared file under the lock of its source. An existing destination is never replaced:
    // the move fails instead, as it does when the source is gone.
    bool MoveFileLocked(const QString& source, const QString& destination);
    // Deletes a shared file under its lock; a file that is gone already is a failure.
    bool DeleteFileLocked(const QString& path);
    // The stamp of a file's bytes (their MD5 in hex, as the host's md5sum prints it).
    static QByteArray Stamp(const QByteArray& bytes);
    // The stamp of a file that does not exist.
    static constexpr const char* MissingStamp = "missing";
    static constexpr int ChangedExitStatus = 73;
    static constexpr int LockedExitStatus = 75;
    static constexpr int LockWaitSeconds = 20;

    // Between this computer and the host; folders travel as zip archives through ~/Servers/Data/Temp.
    bool Download(const QString& source, const QString& localDestination, const QString& check = QString());
    bool Upload(const QString& localSource, const QString& destination, const QString& check = QString());
    // With a check, symbolic links inside the folder are packed as links, so nothing outside it is.
    bool DownloadFolder(const QString& source, const QString& localZipDestination, const QString& check = QString());
    bool UploadFolder(const QString& localZipSource, const QString& destination);
    bool ZipFolder(const QString& folderName, const QString& dest, const QString& check = QString());
    bool UnzipFile(const QString& path, const QString& directory);
    bool DownloadFile(const QString& url, const QString& path, const QString& check = QString());
    // The command lines of UnzipFile and DownloadFile, for callers that run them together with
    // other work in one command. Each exits with a failure status, its reason on standard error.
    static QString UnzipCommand(const QString& path, const QString& directory);
    static QString DownloadFileCommand(const QString& url, const QString& path, const QString& check = QString());

    // The error text ("Error Code<n>: ...") of the last operation when it failed, for callers that
    // show it; empty after a success.
    QString LastError() const { return m_lastError; }
    // The exit status of the last operation's command (0 after a success, -1 for a local failure).
    int LastExitStatus() const { return m_lastStatus; }

private:
    // Runs one command; on failure keeps its error text in m_lastError and, when errShow is set,
    // leaves it in data as well.
    bool Run(const QString& command, QString& data, bool errShow);
    QStringList LineList(const QString& command, bool errShow);
    QString SingleValue(const QString& command);
    // Streams size bytes from read into a temporary file beside filePath and, once all of them
    // have arrived, renames it over filePath (or appends it to filePath).
    bool StreamBytesToFile(const QString& filePath, const QByteArray& data, bool append, bool lock = false,
                           const QString& guard = QString(), TFileMode mode = TFileMode::Keep,
                           const QString& check = QString());
    bool StreamToFile(const QString& filePath, qint64 size, const std::function<qint64(char*, qint64)>& read,
                      bool append, bool lock = false, const QString& guard = QString(),
                      TFileMode mode = TFileMode::Keep, const QString& check = QString());
    // Streams the bytes of filePath into write as they arrive.
    bool StreamFromFile(const QString& filePath, const std::function<bool(const char*, qint64)>& write,
                        const QString& check = QString());
    bool Fail(const QString& error);
    // A failure of ours rather than of a command (a local file, a short transfer), in the runner's words.
    bool FailLocal(const QString& why);

    ICommandRunner& m_runner;
    ITransferProgress* m_progress;
    QString m_lastError;
    QHash<QString, TTextEncoding> m_textEncodings; // paths LoadFileText found not to be UTF-8
    int m_lastStatus = 0;
};
