/*
 * Loads one host file for the text editor and saves it back, both through the RemoteFiles it was
 * given. Load sends one shell script that resolves the path (confined to m_top when one is set)
 * and refuses anything that is not a file. An oversized or NUL-holding file is reported by a
 * header line alone; otherwise the script prints a "text <size>" header followed by the bytes, and
 * the header is checked against what arrived. The decoded file becomes m_loaded, which Save
 * encodes with and hands to the write so that a changed host file is noticed. SetCreated stands in
 * for Load on a file just made, and exit statuses from BrowserCommands become refusals or failure
 * texts.
 */
#include "core/files/EditorFile.h"

#include "core/files/BrowserCommands.h"
#include "core/files/FileBrowser.h"
#include "core/remotefs/RemoteFiles.h"
#include "core/remotefs/ShellQuote.h"
#include "core/transport/ICommandRunner.h"

namespace {

// Only this many leading bytes are scanned for NUL on the host; a NUL further in is caught after
// transfer by the contains('\0') test on the received bytes.
constexpr int BinaryProbeBytes = 65536;

const char* const SaveErrorTitle = "Save Error";

} // namespace

EditorFile::EditorFile(RemoteFiles& files, const QString& path, const QString& top)
    : m_files(files), m_path(path), m_top(top)
{
}

// An empty top means no confinement, and the check argument handed to RemoteFiles is then an empty
// string.
QString EditorFile::Check() const
{
    return m_top.isEmpty() ? QString() : BrowserCommands::Check(m_top, m_path);
}

Result<TEditorLoad> EditorFile::Load()
{
    const QString max = QString::number(MaxEditBytes);
    const QString gone = QString::number(BrowserCommands::GoneStatus);
    QStringList script;
    script << "LC_ALL=C; export LC_ALL";
    // Without a top folder the path only has to resolve (readlink -e requires it to exist); with
    // one, Confine sets r and also enforces the top folder.
    if (m_top.isEmpty())
        script << "r=$(readlink -e -- " + QuotePath(m_path) + ") || { echo 'no such file' >&2; exit " + gone + "; }";
    else
        script << BrowserCommands::Confine(m_top, m_path, "r", true);
    // The test is made on the resolved path r, so a link is judged by what it points to.
    script << "[ -f \"$r\" ] || { echo 'not a file' >&2; exit " + QString::number(BrowserCommands::NotAFileStatus) +
                  "; }";
    // Neither a large file nor a binary one comes over the wire.
    script << "n=$(stat -L -c %s -- \"$r\") || exit 1";
    // The size limit is tested before the NUL probe, so a large binary file is reported as large.
    script << "if [ \"$n\" -gt " + max + " ]; then printf 'large %s\\n' \"$n\"; exit 0; fi";
    // tr keeps only the NUL bytes of the probe and wc counts them, so z is the number of NULs
    // among the first BinaryProbeBytes bytes.
    script << "z=$(head -c " + QString::number(BinaryProbeBytes) + " -- \"$r\" | tr -dc '\\000' | wc -c)";
    script << "if [ $((z)) -gt 0 ]; then printf 'binary %s\\n' \"$n\"; exit 0; fi";
    // Size and bytes from one opening of the file, so a file replaced meanwhile is still read whole.
    script << "{ n=$(stat -L -c %s /dev/stdin) || exit 1; if [ \"$n\" -gt " + max +
                  " ]; then printf 'large %s\\n' \"$n\"; exit 0; fi; printf 'text %s\\n' \"$n\"; cat; } < \"$r\"";

    // Each successful run ends with a header "<kind> <size>" on the first line, e.g. "text 12"
    // followed by 12 bytes; every check that fails ends the script with a non-zero status instead.
    const TCommandResult result = m_files.Runner().Run(script.join('\n'));
    if (!result.ok()) {
        if (result.ExitStatus == BrowserCommands::OutsideStatus)
            return Result<TEditorLoad>::Refused(FileBrowser::SecurityRefusal);
        if (result.ExitStatus == BrowserCommands::GoneStatus)
            return Result<TEditorLoad>::Failure(QStringLiteral("The file no longer exists."),
                                                QStringLiteral("Text Editor"));
        if (result.ExitStatus == BrowserCommands::NotAFileStatus)
            return Result<TEditorLoad>::Failure(QStringLiteral("That is not a file that can be edited."),
                                                QStringLiteral("Text Editor"));
        return Result<TEditorLoad>::Failure(QStringLiteral("The file could not be read.\n") + result.ErrorText(),
                                            QStringLiteral("Text Editor"));
    }

    // With no line break end is -1, the end > 0 test below fails, and the read is reported as
    // failed.
    const int end = result.StdOut.indexOf('\n');
    const QList<QByteArray> header = result.StdOut.left(end).split(' ');
    bool sized = false;
    TEditorLoad load;
    if (end > 0 && header.size() == 2)
        load.Size = header.at(1).toLongLong(&sized);
    if (!sized)
        return Result<TEditorLoad>::Failure(QStringLiteral("The file could not be read."),
                                            QStringLiteral("Text Editor"));
    // For "large 9000000" only the size is kept; no content was sent.
    if (header.at(0) == "large") {
        load.Content = TEditorLoad::TooLarge;
        return load;
    }
    const QByteArray bytes = result.StdOut.mid(end + 1);
    if (header.at(0) == "binary" || bytes.contains('\0')) {
        load.Content = TEditorLoad::Binary;
        return load;
    }
    // The size comes from the same opening the bytes were read from, so a header of 12 with only 9
    // bytes arriving means the file changed during cat.
    if (bytes.size() != load.Size)
        return Result<TEditorLoad>::Failure(QStringLiteral("The file changed while it was read. Try again."),
                                            QStringLiteral("Text Editor"));
    // m_loaded keeps the decoded file, including the Encoding that Save encodes with.
    load.File = SharedTextFile::Decode(bytes);
    m_loaded = load.File;
    return load;
}

void EditorFile::SetCreated()
{
    // m_loaded becomes what no bytes decode to, so Save has a state to encode with and write
    // against without any read.
    m_loaded = SharedTextFile::Decode(QByteArray());
}

Result<> EditorFile::Save(const QString& text, bool replaceChanged)
{
    // If encoding fails, Save returns before anything is sent to the host.
    const Result<QByteArray> bytes = SharedTextFile::Encode(text, m_loaded.Encoding);
    if (!bytes)
        return Result<>::Failure(bytes.text(), QString::fromLatin1(SaveErrorTitle));

    Result<> written = Result<>::Done();
    if (replaceChanged) {
        // Replacing writes under the lock without handing over m_loaded; the other path gives
        // m_loaded to SharedTextFile::Write, which can answer with a conflict.
        if (!m_files.WriteFileLocked(m_path, bytes.value(), QByteArray(), TFileMode::Keep, Check()))
            written = Result<>::Failure(m_files.LastError());
    } else {
        written = SharedTextFile(m_files).Write(m_path, text, m_loaded, TFileMode::Keep, Check());
    }
    // The stamp of the bytes just written becomes the new base, so the next Save is judged against
    // this save rather than the first load.
    if (written.ok()) {
        m_loaded.Text = text;
        m_loaded.Stamp = RemoteFiles::Stamp(bytes.value());
        m_loaded.Exists = true;
        return written;
    }
    if (written.conflict())
        return Result<>::Conflict(QStringLiteral("The file was changed on the host since it was loaded."));
    // A confinement refusal is recognised by the last command's exit status.
    if (m_files.LastExitStatus() == BrowserCommands::OutsideStatus)
        return Result<>::Refused(FileBrowser::SecurityRefusal);
    return Result<>::Failure(QStringLiteral("The file could not be saved; your changes are still in the editor.\n") +
                                 written.text(),
                             QString::fromLatin1(SaveErrorTitle));
}
