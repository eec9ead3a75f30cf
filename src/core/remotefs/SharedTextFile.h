#pragma once

#include "core/platform/Result.h"
#include "core/remotefs/FileMode.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class ICommandRunner;
class RemoteFiles;

// How a text file's bytes were read, so that it is written back the same way.
enum class TTextEncoding
{
    Utf8,  // valid UTF-8 (a byte-order mark is kept as a character)
    Latin1 // anything else: one byte for one character, so that nothing is lost
};

// A text file of the host as it was read.
struct TTextFile
{
    QString Text;
    TTextEncoding Encoding = TTextEncoding::Utf8;
    // The stamp of the bytes read (RemoteFiles::Stamp), or RemoteFiles::MissingStamp.
    QByteArray Stamp;
    bool Exists = false;
};

// Text files that several people's copies of the program share (the server registry, accounts, the
// online list, server.properties, player lists...). A read returns the text with how it was encoded
// and a stamp of its bytes; a write goes back in the same encoding, atomically, under the file's
// host-side lock, and only while the host still holds the bytes that were read. Update is the
// read-change-write with retries that merges a change into whatever the file holds now.
class SharedTextFile
{
public:
    explicit SharedTextFile(RemoteFiles& files);

    // Reads path in one command. A file that does not exist is read as empty (Exists false); one that
    // was written in place while it was read fails with the status Conflict (read it again).
    Result<TTextFile> Read(const QString& path);

    // The command Read runs and the reading of its output, for a caller that puts other sections
    // in front of it in one command (output then starts where this command's output starts).
    static QString ReadCommand(const QString& path);
    static Result<TTextFile> ParseRead(const QString& path, const QByteArray& output);

    // Reads several files in one command; one TTextFile per path, in order. Fails with the status
    // Conflict when a file was written in place while it was read (read them again).
    Result<QList<TTextFile>> ReadAll(const QStringList& paths);
    // The same for a command of the caller's: ReadAllCommand prints the files (and sets nothing the
    // rest of the command line depends on), ParseReadAll reads them back from the command's output.
    // rest receives the output after the last file, that of whatever followed on the command line.
    static QString ReadAllCommand(const QStringList& paths);
    static Result<QList<TTextFile>> ParseReadAll(const QByteArray& output, const QStringList& paths,
                                                 QByteArray* rest = nullptr);

    // Writes text in loaded's encoding in place of the file loaded was read from. Fails with the
    // status Conflict (nothing written) when the file changed since then, and with a text when the
    // write failed or the encoding cannot hold a character of text.
    // mode OwnerOnly leaves the file readable by the host user alone. check: see RemoteFiles.
    Result<> Write(const QString& path, const QString& text, const TTextFile& loaded, TFileMode mode = TFileMode::Keep,
                   const QString& check = QString());

    // Reads the file, lets change make the new text from what it holds now, and writes it back
    // unless someone changed the file in between, in which case it starts over (up to tries times).
    // change may refuse (its failure is returned and nothing is written).
    using Change = std::function<Result<QString>(const TTextFile& current)>;
    Result<> Update(const QString& path, const Change& change, int tries = 10);

    // Appends text (UTF-8) under the file's lock.
    Result<> Append(const QString& path, const QString& text);

    // The bytes of text in encoding; fails naming a character the encoding cannot hold.
    static Result<QByteArray> Encode(const QString& text, TTextEncoding encoding);
    static TTextFile Decode(const QByteArray& bytes);

private:
    RemoteFiles& m_files;
};
