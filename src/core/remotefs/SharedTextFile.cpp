/*
 * Reads host text files with a stamp of their bytes and writes them back only while the host still
 * holds those bytes. Read and ReadAll run a shell command that prints each file framed by its
 * size, then parse that output and Decode the bytes into text, encoding and stamp. Write encodes
 * in the loaded encoding and lets RemoteFiles::WriteFileLocked compare stamps. Update repeats
 * read, change and write while either step reports Conflict.
 */
#include "core/remotefs/SharedTextFile.h"

#include "core/remotefs/RemoteFiles.h"
#include "core/remotefs/ShellQuote.h"
#include "core/transport/ICommandRunner.h"

#include <QStringDecoder>

SharedTextFile::SharedTextFile(RemoteFiles& files) : m_files(files) {}

TTextFile SharedTextFile::Decode(const QByteArray& bytes)
{
    TTextFile file;
    file.Exists = true;
    // The stamp is taken over the raw bytes, so it compares with what the host holds whatever the
    // decoding.
    file.Stamp = RemoteFiles::Stamp(bytes);
    // A byte-order mark is kept as a character, so that writing the text back keeps it too.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    file.Text = utf8.decode(bytes);
    // Invalid UTF-8 falls back to Latin-1, one character per byte, so Encode restores the same
    // bytes: a lone 0xE9 becomes U+00E9 and is written as 0xE9 again.
    if (utf8.hasError()) {
        file.Text = QString::fromLatin1(bytes);
        file.Encoding = TTextEncoding::Latin1;
    }
    return file;
}

Result<QByteArray> SharedTextFile::Encode(const QString& text, TTextEncoding encoding)
{
    if (encoding == TTextEncoding::Utf8)
        return text.toUtf8();
    for (const QChar c : text) {
        // The first code unit above U+00FF stops the write before any byte is made: a euro sign
        // gives U+20AC, padded to four upper-case hex digits.
        if (c.unicode() > 0xFF)
            return Result<QByteArray>::Failure(
                QStringLiteral("The file is not UTF-8 and cannot hold the character \"%1\" (U+%2); "
                               "nothing was written.")
                    .arg(QString(c), QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper()));
    }
    return text.toLatin1();
}

QString SharedTextFile::ReadCommand(const QString& path)
{
    // The size first, so that a file cut short on the way shows. Both come from one opening of the
    // file, so a file replaced in the meantime (a rename over it) is still read whole.
    return "f=" + QuotePath(path) +
           "; if [ -e \"$f\" ]; then { stat -L -c %s /dev/stdin && cat; } < \"$f\"; else echo " +
           QString::fromLatin1(RemoteFiles::MissingStamp) + "; fi";
}

Result<TTextFile> SharedTextFile::ParseRead(const QString& path, const QByteArray& output)
{
    // Output with no line feed at all, empty output included, reads as a missing file, as does the
    // MissingStamp line.
    const int end = output.indexOf('\n');
    const QByteArray header = output.left(end);
    if (end < 0 || header == RemoteFiles::MissingStamp) {
        TTextFile missing;
        missing.Stamp = RemoteFiles::MissingStamp;
        return missing;
    }
    bool ok = false;
    const qint64 size = header.toLongLong(&ok);
    const QByteArray bytes = output.mid(end + 1);
    // A non-numeric header, or a size that differs from the bytes after it ("12" then 10 bytes),
    // is a Conflict, so callers read again.
    if (!ok || size != bytes.size())
        return Result<TTextFile>::Conflict(QStringLiteral("%1 changed or was cut short while it was read.").arg(path));
    return Decode(bytes);
}

Result<TTextFile> SharedTextFile::Read(const QString& path)
{
    const TCommandResult result = m_files.Runner().Run(ReadCommand(path), false);
    // A failed command is a Failure, not a Conflict, so Update returns it without retrying.
    if (!result.ok())
        return Result<TTextFile>::Failure(result.ErrorText());
    return ParseRead(path, result.StdOut);
}

QString SharedTextFile::ReadAllCommand(const QStringList& paths)
{
    QStringList quoted;
    for (const QString& path : paths)
        quoted.append(QuotePath(path));
    // Each file is framed by the size stat saw and the number of bytes printed, both counted in
    // bytes (LC_ALL=C): a file written in place meanwhile shows as a difference, and the framing of
    // the files after it still holds. The text is held in the shell with an "x" after it so that
    // its final line feeds survive the command substitution. The subshell keeps LC_ALL to itself.
    return "(LC_ALL=C; for p in " + quoted.join(QLatin1Char(' ')) +
           "; do if [ -e \"$p\" ]; then if { n=$(stat -L -c %s /dev/stdin) && c=$(cat && echo x); } < \"$p\"; "
           "then c=${c%x}; printf '%s %s\\n%s' \"$n\" \"${#c}\" \"$c\"; else echo unreadable; fi; "
           "else echo " +
           QString::fromLatin1(RemoteFiles::MissingStamp) + "; fi; done) 2>/dev/null";
}

Result<QList<TTextFile>> SharedTextFile::ParseReadAll(const QByteArray& output, const QStringList& paths,
                                                      QByteArray* rest)
{
    using Files = Result<QList<TTextFile>>;
    QList<TTextFile> files;
    QString changed;
    int pos = 0;
    for (const QString& path : paths) {
        // pos walks the output, and each file begins with a header line: "stat-size byte-count",
        // the MissingStamp or "unreadable".
        const int end = output.indexOf('\n', pos);
        if (end < 0)
            return Files::Failure(QStringLiteral("The host's answer ended before %1.").arg(path));
        const QByteArray header = output.mid(pos, end - pos);
        pos = end + 1;
        if (header == RemoteFiles::MissingStamp) {
            TTextFile missing;
            missing.Stamp = RemoteFiles::MissingStamp;
            files.append(missing);
            continue;
        }
        if (header == "unreadable")
            return Files::Failure(QStringLiteral("%1 could not be read.").arg(path));
        const QList<QByteArray> sizes = header.split(' ');
        bool statOk = false;
        bool countOk = false;
        const qint64 statSize = sizes.value(0).toLongLong(&statOk);
        const int count = sizes.value(1).toInt(&countOk);
        if (sizes.size() != 2 || !statOk || !countOk || count < 0 || output.size() - pos < count)
            return Files::Failure(QStringLiteral("The host's answer for %1 was cut short.").arg(path));
        // The count, not stat's size, frames the text: with header "120 118" the next 118 bytes
        // are taken and pos moves by 118, so the next header is still found.
        files.append(Decode(output.mid(pos, count)));
        pos += count;
        // Only the first changed path is named, but parsing goes on so every file is framed and
        // rest lands after the last one.
        if (statSize != count && changed.isEmpty())
            changed = path;
    }
    if (rest)
        *rest = output.mid(pos);
    if (!changed.isEmpty())
        return Files::Conflict(QStringLiteral("%1 changed while it was read.").arg(changed));
    return files;
}

Result<QList<TTextFile>> SharedTextFile::ReadAll(const QStringList& paths)
{
    const TCommandResult result = m_files.Runner().Run(ReadAllCommand(paths), false);
    if (!result.ok())
        return Result<QList<TTextFile>>::Failure(result.ErrorText());
    return ParseReadAll(result.StdOut, paths);
}

Result<> SharedTextFile::Write(const QString& path, const QString& text, const TTextFile& loaded, TFileMode mode,
                               const QString& check)
{
    const Result<QByteArray> bytes = Encode(text, loaded.Encoding);
    if (!bytes)
        return Result<>::From(bytes);
    QByteArray stamp = loaded.Stamp;
    // A TTextFile not made by Decode has no stamp. Marked Exists, it stands for an empty file;
    // otherwise it stands for no file at all, and the host must then match that.
    if (stamp.isEmpty())
        stamp = loaded.Exists ? RemoteFiles::Stamp(QByteArray()) : QByteArray(RemoteFiles::MissingStamp);
    if (m_files.WriteFileLocked(path, bytes.value(), stamp, mode, check))
        return Result<>::Done();
    // Only the changed exit status of RemoteFiles becomes Conflict; any other failure carries its
    // last error.
    if (m_files.LastExitStatus() == RemoteFiles::ChangedExitStatus)
        return Result<>::Conflict(QStringLiteral("%1 was changed by someone else since it was read.").arg(path));
    return Result<>::Failure(m_files.LastError());
}

Result<> SharedTextFile::Update(const QString& path, const Change& change, int tries)
{
    for (int attempt = 0; attempt < qMax(1, tries); ++attempt) {
        const Result<TTextFile> current = Read(path);
        // A file written during the read is read again without calling change; if this happens on
        // the last attempt, the loop ends in the kept-changing Conflict.
        if (current.conflict())
            continue;
        if (!current)
            return Result<>::From(current);
        // change runs once per attempt, each time on the text just read.
        const Result<QString> changed = change(current.value());
        if (!changed)
            return Result<>::From(changed);
        const Result<> written = Write(path, changed.value(), current.value());
        if (!written.conflict())
            return written;
    }
    return Result<>::Conflict(
        QStringLiteral("%1 kept changing while it was being written; nothing was saved. Try again.").arg(path));
}

Result<> SharedTextFile::Append(const QString& path, const QString& text)
{
    // No stamp is checked, and the text is UTF-8 whatever encoding the file was read in.
    if (m_files.AppendFileLocked(path, text.toUtf8()))
        return Result<>::Done();
    return Result<>::Failure(m_files.LastError());
}
