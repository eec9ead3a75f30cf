#include "core/remotefs/RemoteFiles.h"

#include "core/remotefs/ITransferProgress.h"
#include "core/remotefs/ShellQuote.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QSaveFile>

#include <atomic>
#include <cstring>

namespace {

constexpr int kMaxDecimals = 9;
// Room left in a file name (255 bytes) for the dot, the suffix and three bytes per character.
constexpr int kTempNameChars = 64;

QString ShortName(const QString& name)
{
    if (name.size() <= kTempNameChars)
        return name;
    int cut = kTempNameChars;
    if (name.at(cut - 1).isHighSurrogate())
        --cut;
    return name.left(cut);
}

// A private folder below the temporary folder: mkdir fails when it exists, so no two transfers
// ever share one, and a stale archive of an earlier attempt can never be mixed into a new one.
QString NewTransferFolder(const QString& kind)
{
    const quint64 token = QRandomGenerator::global()->generate64();
    return QString("%1/%2-%3")
        .arg(QString::fromLatin1(RemoteFiles::TempFolder), kind,
             QString::number(token, 16).rightJustified(16, QLatin1Char('0')));
}

// Takes the host-side lock of the file in "$f" (flock on ".<name>.lock" beside it) for the rest of
// the script, or ends it with LockedExitStatus when someone else keeps it too long.
QString LockCommand()
{
    return "exec 9>>\"${f%/*}/.${f##*/}.lock\" && flock -w " + QString::number(RemoteFiles::LockWaitSeconds) +
           " 9 || { echo \"the file is in use by someone else; try again\" >&2; exit " +
           QString::number(RemoteFiles::LockedExitStatus) + "; }";
}

// Script that makes a temporary file "$t" beside filePath, lets produce fill it (produce exits with
// a failure status when it cannot) and then renames it over the target (keeping the target's
// permission bits, or owner-only) or appends it to the target. Whatever happens before that last
// step, the target is untouched and the temporary file is removed. With a lock, that last step runs
// under the host-side lock of the file, after guard (which may refuse with a status). The caller's
// check runs before all of it.
QString StagedCommand(const QString& filePath, const QString& produce, bool append, bool lock = false,
                      const QString& guard = QString(), TFileMode mode = TFileMode::Keep,
                      const QString& check = QString())
{
    QString target = filePath;
    if (!target.contains('/'))
        target = "./" + target;
    const QString pattern = "." + ShortName(target.mid(target.lastIndexOf('/') + 1)) + ".velmora-XXXXXX";
    QStringList script;
    if (!check.isEmpty())
        script << check;
    script << "t=";
    script << "trap 'rm -f -- \"$t\"' EXIT";
    script << "trap 'exit 1' HUP INT PIPE TERM";
    script << "f=" + QuotePath(target);
    // Through a symbolic link the file it points at is replaced, as a plain write would do.
    script << "[ ! -L \"$f\" ] || f=$(readlink -f -- \"$f\") || exit 1";
    // Temporary files of writes that were killed outright (no trap runs then) go after a day.
    script << "find \"${f%/*}\" -maxdepth 1 -type f -name '.*.velmora-\?\?\?\?\?\?' -mmin +1440 -exec rm -f -- {} + "
              "2>/dev/null";
    script << "t=$(mktemp -- \"${f%/*}\"/" + QuoteValue(pattern) + ") || exit 1";
    script << produce;
    if (lock) {
        script << LockCommand();
        if (!guard.isEmpty())
            script << guard;
    }
    if (append)
        script << "cat -- \"$t\" >> \"$f\"";
    else if (mode == TFileMode::OwnerOnly)
        script << "chmod 600 -- \"$t\" && mv -f -- \"$t\" \"$f\"";
    else
        script << "if [ -e \"$f\" ]; then chmod --reference=\"$f\" -- \"$t\"; else chmod =rw -- \"$t\"; fi && "
                  "mv -f -- \"$t\" \"$f\"";
    return script.join("; ");
}

// Shows the transfer window for the life of a transfer and hides it again however the transfer ends.
class TransferWindowScope
{
public:
    explicit TransferWindowScope(ITransferProgress* progress) : m_progress(progress) {}
    ~TransferWindowScope()
    {
        if (m_shown && m_progress->TransferVisible())
            m_progress->HideTransfer();
    }
    TransferWindowScope(const TransferWindowScope&) = delete;
    TransferWindowScope& operator=(const TransferWindowScope&) = delete;

    void Show(const QString& title, qint64 total)
    {
        if (!m_progress || m_shown)
            return;
        m_progress->ShowTransfer(title, "This may take a while", total);
        m_shown = true;
    }
    bool Shown() const { return m_shown; }
    void Update(qint64 done, qint64 total)
    {
        // A window the user closed by hand no longer follows the transfer.
        if (m_shown && m_progress->TransferVisible())
            m_progress->UpdateTransfer(done, total);
    }

private:
    ITransferProgress* m_progress;
    bool m_shown = false;
};

} // namespace

RemoteFiles::RemoteFiles(ICommandRunner& runner, ITransferProgress* progress) : m_runner(runner), m_progress(progress)
{
}

// ---- Quoting and names ----

QString RemoteFiles::ServExtractFileName(const QString& path)
{
    // Host paths are POSIX paths: "/" is the only separator; backslashes and colons are ordinary
    // characters of a name there.
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith('/'))
        trimmed.chop(1);
    if (trimmed == "/")
        return QString();
    return trimmed.mid(trimmed.lastIndexOf('/') + 1);
}

QString RemoteFiles::FormatByteSize(qint64 size, int decimals)
{
    static const char* const units[] = {"B", "KB", "MB", "GB"};
    decimals = qBound(0, decimals, kMaxDecimals);
    // Work on the magnitude in unsigned arithmetic so that the lowest qint64 has one too.
    const bool negative = size < 0;
    const quint64 magnitude = negative ? quint64(0) - quint64(size) : quint64(size);
    int unit = 0;
    if (magnitude >= 1073741824ull)
        unit = 3;
    else if (magnitude >= 1048576ull)
        unit = 2;
    else if (magnitude >= 1024ull)
        unit = 1;
    const quint64 divisor = 1ull << (10 * unit);
    quint64 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    // Truncated towards zero at the last decimal, without floating-point rounding.
    const quint64 whole = magnitude / divisor;
    const quint64 fraction = (magnitude % divisor) * scale / divisor;

    QString text = QString::number(whole);
    QString digits = decimals > 0 ? QString("%1").arg(fraction, decimals, 10, QChar('0')) : QString();
    while (digits.endsWith('0'))
        digits.chop(1);
    if (!digits.isEmpty())
        text += QLocale().decimalPoint() + digits;
    if (negative && (whole != 0 || !digits.isEmpty()))
        text.prepend('-');
    return text + ' ' + units[unit];
}

// ---- Running commands ----

bool RemoteFiles::Run(const QString& command, QString& data, bool errShow)
{
    // The error text is always asked for, so that LastError has it; errShow only decides whether
    // the caller sees it in data.
    const TCommandResult result = m_runner.Run(command, false);
    const bool ok = result.ok();
    m_lastStatus = result.ExitStatus;
    data = ok ? result.Output() : result.ErrorText();
    m_lastError = ok ? QString() : data;
    if (!ok && !errShow)
        data.clear();
    return ok;
}

bool RemoteFiles::FailLocal(const QString& why)
{
    TCommandResult result;
    result.ExitStatus = -1;
    result.Failure = why;
    return Fail(result.ErrorText());
}

bool RemoteFiles::Fail(const QString& error)
{
    m_lastError = error;
    m_lastStatus = -1;
    return false;
}

QStringList RemoteFiles::LineList(const QString& command, bool errShow)
{
    QString data;
    Run(command, data, errShow);
    return data.split('\n', Qt::SkipEmptyParts);
}

QString RemoteFiles::SingleValue(const QString& command)
{
    QString data;
    Run(command, data, true);
    return data.remove('\n');
}

// ---- Queries and operations ----

bool RemoteFiles::FileExists(const QString& path)
{
    return SingleValue(QString("if [ -f %1 ]; then echo \"true\"; else echo \"false\"; fi").arg(QuotePath(path))) ==
           "true";
}

bool RemoteFiles::FolderExists(const QString& path)
{
    return SingleValue(QString("if [ -d %1 ]; then echo \"true\"; else echo \"false\"; fi").arg(QuotePath(path))) ==
           "true";
}

QStringList RemoteFiles::ListDirectory(const QString& path)
{
    return LineList(QString("ls %1 | grep -v /").arg(QuotePath(path)), true);
}

QStringList RemoteFiles::ListFiles(const QString& path)
{
    return LineList(QString("ls %1 -p | grep -v /").arg(QuotePath(path)), false);
}

QStringList RemoteFiles::ListFolders(const QString& path)
{
    return LineList(QString("find %1 -mindepth 1 -maxdepth 1 -type d -exec basename {} \\;").arg(QuotePath(path)),
                    true);
}

qint64 RemoteFiles::GetItemSize(const QString& path)
{
    // The size is the first line: du goes on with the name, which may hold line feeds of its own.
    QString data;
    Run(QString("du %1 -sh -b | cut -f1").arg(QuotePath(path)), data, true);
    bool ok = false;
    const qint64 size = data.section('\n', 0, 0).toLongLong(&ok);
    return ok ? size : 0;
}

QString RemoteFiles::GetModifyDate(const QString& path)
{
    return SingleValue(QString("stat -c %Y %1 | cut -d\" \" -f1").arg(QuotePath(path)));
}

bool RemoteFiles::CopyFile(const QString& source, const QString& destination)
{
    QString data;
    return Run(QString("cp %1 %2").arg(QuotePath(source), QuotePath(destination)), data, true);
}

bool RemoteFiles::CopyFolder(const QString& source, const QString& destination)
{
    QString data;
    return Run(QString("cp %1 %2 -r").arg(QuotePath(source), QuotePath(destination)), data, true);
}

bool RemoteFiles::MoveFile(const QString& source, const QString& destination)
{
    QString data;
    return Run(QString("mv %1 %2").arg(QuotePath(source), QuotePath(destination)), data, true);
}

bool RemoteFiles::MoveFolder(const QString& source, const QString& destination)
{
    return MoveFile(source, destination);
}

bool RemoteFiles::DeleteFile(const QString& path)
{
    QString data;
    return Run(QString("rm %1").arg(QuotePath(path)), data, true);
}

bool RemoteFiles::DeleteFolder(const QString& path)
{
    QString data;
    return Run(QString("rm %1 -R").arg(QuotePath(path)), data, false);
}

bool RemoteFiles::CreateDirectory(const QString& path)
{
    QString data;
    return Run(QString("mkdir %1").arg(QuotePath(path)), data, true);
}

// ---- Text files ----

QString RemoteFiles::LoadFileText(const QString& filePath)
{
    QByteArray bytes;
    if (!LoadFileStream(filePath, bytes)) {
        m_textEncodings.remove(filePath);
        return QString();
    }
    const TTextFile file = SharedTextFile::Decode(bytes);
    if (file.Encoding == TTextEncoding::Utf8)
        m_textEncodings.remove(filePath);
    else
        m_textEncodings.insert(filePath, file.Encoding);
    return file.Text;
}

QString RemoteFiles::FileTextCommand(const QString& filePath)
{
    return "cat -- " + QuotePath(filePath);
}

QString RemoteFiles::FileTextFromAnswer(const QString& filePath, const TCommandResult& answer)
{
    if (!answer.ok()) {
        m_lastError = answer.ErrorText();
        m_lastStatus = answer.ExitStatus;
        m_textEncodings.remove(filePath);
        return QString();
    }
    m_lastError.clear();
    m_lastStatus = 0;
    const TTextFile file = SharedTextFile::Decode(answer.StdOut);
    if (file.Encoding == TTextEncoding::Utf8)
        m_textEncodings.remove(filePath);
    else
        m_textEncodings.insert(filePath, file.Encoding);
    return file.Text;
}

TTextEncoding RemoteFiles::TextEncoding(const QString& filePath) const
{
    return m_textEncodings.value(filePath, TTextEncoding::Utf8);
}

bool RemoteFiles::WriteFileText(const QString& filePath, const QString& data)
{
    const Result<QByteArray> bytes = SharedTextFile::Encode(data, TextEncoding(filePath));
    if (!bytes)
        return FailLocal(bytes.text());
    return WriteFileStream(filePath, bytes.value());
}

bool RemoteFiles::AppendFileText(const QString& filePath, const QString& data, bool newLine)
{
    const Result<QByteArray> bytes =
        SharedTextFile::Encode(newLine ? QString(QLatin1Char('\n')) + data : data, TextEncoding(filePath));
    if (!bytes)
        return FailLocal(bytes.text());
    return AppendFileStream(filePath, bytes.value());
}

// ---- Whole files as bytes ----

bool RemoteFiles::StreamToFile(const QString& filePath, qint64 size, const std::function<qint64(char*, qint64)>& read,
                               bool append, bool lock, const QString& guard, TFileMode mode, const QString& check)
{
    // The host takes exactly the announced number of bytes and checks that they all came: a stream
    // that ends early (a dropped connection gives the host an ordinary end of input) changes nothing.
    const QString produce = QString("head -c %1 > \"$t\" && [ \"$(wc -c < \"$t\")\" -eq %1 ] || "
                                    "{ echo \"the data arrived incomplete\" >&2; exit 1; }")
                                .arg(size);
    TransferWindowScope window(m_progress);
    if (size >= LargeUploadBytes)
        window.Show("Uploading large file", size);

    TExecIo io;
    qint64 remaining = size;
    io.ReadInput = [&](char* buffer, qint64 capacity) -> qint64 {
        const qint64 count = read(buffer, qMin(capacity, remaining));
        if (count > 0)
            remaining -= count;
        return count;
    };
    if (window.Shown())
        io.Progress = [&](qint64 sent, qint64) { window.Update(qMin(sent, size), size); };
    const TCommandResult result =
        m_runner.RunStream(StagedCommand(filePath, produce, append, lock, guard, mode, check), io, false);
    m_lastStatus = result.ExitStatus;
    m_lastError = result.ok() ? QString() : result.ErrorText();
    return result.ok();
}

bool RemoteFiles::StreamFromFile(const QString& filePath, const std::function<bool(const char*, qint64)>& write,
                                 const QString& check)
{
    // The first line is the file's size, for the progress; the file's bytes follow unchanged.
    const QString file = QuotePath(filePath);
    QString command = QString("stat -L -c %s -- %1 && cat -- %1").arg(file);
    if (!check.isEmpty())
        command.prepend(check + "; ");

    QByteArray header;
    bool headerDone = false;
    std::atomic<qint64> total{-1};
    std::atomic<qint64> done{0};
    TExecIo io;
    io.WriteOutput = [&](const char* bytes, qint64 count) {
        if (!headerDone) {
            const char* end = static_cast<const char*>(memchr(bytes, '\n', size_t(count)));
            if (!end) {
                header.append(bytes, int(count));
                return true;
            }
            const qint64 used = end - bytes + 1;
            header.append(bytes, int(used - 1));
            headerDone = true;
            total = header.toLongLong();
            bytes += used;
            count -= used;
            if (count == 0)
                return true;
        }
        if (!write(bytes, count)) {
            if (io.LocalError.isEmpty())
                io.LocalError = "Could not write the local data";
            return false;
        }
        done += count;
        return true;
    };
    TransferWindowScope window(m_progress);
    if (m_progress)
        io.Progress = [&](qint64, qint64) {
            const qint64 size = total;
            if (!window.Shown() && size >= LargeDownloadBytes)
                window.Show("Downloading large file", size);
            window.Update(done, size);
        };
    const TCommandResult result = m_runner.RunStream(command, io, false);
    if (!result.ok()) {
        m_lastError = result.ErrorText();
        m_lastStatus = result.ExitStatus;
        return false;
    }
    if (!headerDone)
        return FailLocal("the host sent no data");
    // A file cut short (or grown) on the way is no copy of it.
    if (done != total)
        return FailLocal(QString("the host sent %1 of the %2 bytes of %3")
                             .arg(QString::number(done), QString::number(total), filePath));
    m_lastError.clear();
    m_lastStatus = 0;
    return true;
}

bool RemoteFiles::LoadFileStream(const QString& filePath, QByteArray& data)
{
    QByteArray bytes;
    const bool ok = StreamFromFile(filePath, [&](const char* chunk, qint64 count) {
        bytes.append(chunk, int(count));
        return true;
    });
    if (ok)
        data = bytes;
    return ok;
}

bool RemoteFiles::WriteFileStream(const QString& filePath, const QByteArray& data)
{
    return StreamBytesToFile(filePath, data, false);
}

bool RemoteFiles::AppendFileStream(const QString& filePath, const QByteArray& data)
{
    return StreamBytesToFile(filePath, data, true);
}

bool RemoteFiles::StreamBytesToFile(const QString& filePath, const QByteArray& data, bool append, bool lock,
                                    const QString& guard, TFileMode mode, const QString& check)
{
    qint64 offset = 0;
    return StreamToFile(
        filePath, data.size(),
        [&](char* buffer, qint64 capacity) {
            const qint64 count = qMin(capacity, qint64(data.size()) - offset);
            memcpy(buffer, data.constData() + offset, size_t(count));
            offset += count;
            return count;
        },
        append, lock, guard, mode, check);
}

bool RemoteFiles::WriteFileLocked(const QString& filePath, const QByteArray& data, const QByteArray& stamp,
                                  TFileMode mode, const QString& check)
{
    QString guard;
    if (!stamp.isEmpty()) {
        // The host's file as it is now, under the lock, against the bytes the caller read.
        guard = "if [ -e \"$f\" ]; then c=$(md5sum < \"$f\" | cut -c1-32) || exit 1; else c=" +
                QString::fromLatin1(MissingStamp) + "; fi; [ \"$c\" = " + QuoteValue(QString::fromLatin1(stamp)) +
                " ] || { echo \"the file was changed by someone else since it was read\" >&2; exit " +
                QString::number(ChangedExitStatus) + "; }";
    }
    return StreamBytesToFile(filePath, data, false, true, guard, mode, check);
}

bool RemoteFiles::AppendFileLocked(const QString& filePath, const QByteArray& data)
{
    return StreamBytesToFile(filePath, data, true, true);
}

bool RemoteFiles::MoveFileLocked(const QString& source, const QString& destination)
{
    // mv -n never replaces the destination; whether the source is gone afterwards tells whether it
    // moved (mv -n itself may report success for a move it skipped).
    const QString command =
        "f=" + QuotePath(source) + "; d=" + QuotePath(destination) + "; " + LockCommand() +
        "; if [ ! -e \"$f\" ] && [ ! -L \"$f\" ]; then echo \"the file to move no longer exists\" >&2; exit 1; fi"
        "; if [ -e \"$d\" ] || [ -L \"$d\" ]; then echo \"the destination already exists\" >&2; exit 1; fi"
        "; mv -n -- \"$f\" \"$d\" && [ ! -e \"$f\" ] && [ ! -L \"$f\" ] || "
        "{ echo \"the file could not be moved\" >&2; exit 1; }";
    QString data;
    return Run(command, data, true);
}

bool RemoteFiles::DeleteFileLocked(const QString& path)
{
    const QString command = "f=" + QuotePath(path) + "; " + LockCommand() + "; rm -- \"$f\"";
    QString data;
    return Run(command, data, true);
}

QByteArray RemoteFiles::Stamp(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

// ---- Between this computer and the host ----

bool RemoteFiles::Download(const QString& source, const QString& localDestination, const QString& check)
{
    // The local file is replaced only by a complete download.
    QSaveFile file(localDestination);
    if (!file.open(QIODevice::WriteOnly))
        return FailLocal(QString("%1: %2").arg(localDestination, file.errorString()));
    const bool ok = StreamFromFile(
        source, [&](const char* bytes, qint64 count) { return file.write(bytes, count) == count; }, check);
    if (!ok) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return FailLocal(QString("%1: %2").arg(localDestination, file.errorString()));
    return true;
}

bool RemoteFiles::Upload(const QString& localSource, const QString& destination, const QString& check)
{
    QFile file(localSource);
    if (!file.open(QIODevice::ReadOnly))
        return FailLocal(QString("%1: %2").arg(localSource, file.errorString()));
    // A local file that changes its size meanwhile arrives short or is cut at the announced size;
    // either way the host refuses it.
    return StreamToFile(
        destination, file.size(), [&](char* buffer, qint64 capacity) { return file.read(buffer, capacity); }, false,
        false, QString(), TFileMode::Keep, check);
}

bool RemoteFiles::DownloadFolder(const QString& source, const QString& localZipDestination, const QString& check)
{
    QString name = ServExtractFileName(source);
    if (name.isEmpty() || name == "." || name == ".." || name == "~")
        name = "folder";
    const QString folder = NewTransferFolder("download");
    if (!CreateDirectory(folder))
        return false;
    const QString archive = folder + "/" + name + ".zip";
    bool ok = ZipFolder(source, archive, check);
    if (ok)
        ok = Download(archive, localZipDestination);
    const QString error = m_lastError;
    DeleteFolder(folder);
    m_lastError = error;
    return ok;
}

bool RemoteFiles::UploadFolder(const QString& localZipSource, const QString& destination)
{
    const QFileInfo local(localZipSource);
    if (!local.isFile() || !local.isReadable())
        return FailLocal(QString("%1: cannot read the file").arg(localZipSource));
    const QString folder = NewTransferFolder("upload");
    if (!CreateDirectory(folder))
        return false;
    const QString archive = folder + "/" + local.fileName();
    bool ok = Upload(localZipSource, archive);
    if (ok)
        ok = UnzipFile(archive, destination);
    const QString error = m_lastError;
    DeleteFolder(folder);
    m_lastError = error;
    return ok;
}

bool RemoteFiles::ZipFolder(const QString& folderName, const QString& dest, const QString& check)
{
    // "." takes every entry, hidden ones included. zip refuses to make an empty archive, so an empty
    // folder gets the 22-byte end record alone, which is one. zip prints its errors on standard
    // output: they go to the error text. With a check, links are packed as links: a link to
    // somewhere else must not bring that place's files along.
    QString command = QString("(cd %1 && entries=$(ls -A) && if [ -n \"$entries\" ]; then zip -q -r %3%2 . >&2; "
                              "else { printf 'PK\\005\\006' && head -c 18 /dev/zero; } > %2; fi)")
                          .arg(QuotePath(folderName), QuotePath(dest), check.isEmpty() ? QString() : QString("-y "));
    if (!check.isEmpty())
        command.prepend(check + "; ");
    QString data;
    return Run(command, data, true);
}

QString RemoteFiles::UnzipCommand(const QString& path, const QString& directory)
{
    // unzip matches the archive's own name against the folder as a wildcard: "[1.20] mod.zip" would
    // open "1.zip" and "x*.zip" every archive starting with x. In brackets the three wildcard
    // characters stand for themselves; the folder part of the path is taken as it is.
    const int slash = path.lastIndexOf('/');
    QString name;
    for (const QChar c : path.mid(slash + 1)) {
        if (c == '*' || c == '?' || c == '[')
            name += QString('[') + c + ']';
        else
            name += c;
    }
    // -o replaces existing files without asking (nobody could answer). An empty archive is no error:
    // the folder is made, as for any other archive. Messages go to the error text.
    const QString archive = QuotePath(path.left(slash + 1) + name);
    const QString folder = QuotePath(directory);
    return QString("unzip -o -q %1 -d %2 >&2 || { s=$?; [ \"$s\" -eq 1 ] && "
                   "[ \"$(unzip -Z1 %1 2>/dev/null)\" = 'Empty zipfile.' ] && mkdir -p %2 || exit \"$s\"; }")
        .arg(archive, folder);
}

bool RemoteFiles::UnzipFile(const QString& path, const QString& directory)
{
    QString data;
    return Run(UnzipCommand(path, directory), data, true);
}

QString RemoteFiles::DownloadFileCommand(const QString& url, const QString& path, const QString& check)
{
    // An HTTP error fails instead of saving the error page; redirects are followed; the address is
    // handed over as the value of --url, so it can never be read as an option, brackets and braces in
    // it are no download ranges, and only web and FTP addresses are fetched (a file:// address would
    // copy any file of the host).
    const QString produce = QString("curl -fsSL --globoff --proto =http,https,ftp,ftps --proto-redir "
                                    "=http,https,ftp,ftps --url %1 --output \"$t\" || exit 1")
                                .arg(QuoteValue(url));
    return StagedCommand(path, produce, false, false, QString(), TFileMode::Keep, check);
}

bool RemoteFiles::DownloadFile(const QString& url, const QString& path, const QString& check)
{
    QString data;
    return Run(DownloadFileCommand(url, path, check), data, true);
}
