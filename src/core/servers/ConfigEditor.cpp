/*
 * Holds the selected server's server.properties between a load and a save. LoadConfigEditor reads
 * the session's running state and the file in one command, keeping the TTextFile for its encoding
 * and stamp and parsing it into ServerProperties, which SetConfigValue edits in memory. Save
 * checks the selection, the access right and the user's consent, then SaveProperties writes
 * through SharedTextFile::Write. A Conflict there leads to an offer to reload.
 */
#include "core/servers/ConfigEditor.h"

#include "core/access/AccessGuards.h"
#include "core/remotefs/RemoteFiles.h"
#include "core/servers/IConfigEditorUi.h"
#include "core/servers/ServerRegistry.h"
#include "core/servers/TmuxCommand.h"
#include "core/transport/ICommandRunner.h"

namespace {

// LoadCommand's echo and the first-line check in LoadConfigEditor both use this word.
constexpr QLatin1String Running("running");
// A file being rewritten in place while it is read is read again; a rename over it is not seen.
constexpr int ReadTries = 3;

} // namespace

ConfigEditor::ConfigEditor(ICommandRunner& runner, RemoteFiles& files, ServerRegistry& registry, const TAccess& access,
                           IConfigEditorUi& ui, QObject* parent)
    : QObject(parent), m_runner(runner), m_files(files), m_registry(registry), m_access(access), m_ui(ui)
{
}

QString ConfigEditor::PropertiesPath(const QString& folder)
{
    return "~/Servers/" + folder + "/" + QString::fromLatin1(FileName);
}

QString ConfigEditor::LoadCommand(const QString& id, const QString& path)
{
    // Output is "running" or "stopped", a line feed, then exactly ReadCommand's output, which is
    // what ParseRead gets.
    return "if " + TmuxCommand::HasSession(id) + " 2>/dev/null; then echo " + Running + "; else echo stopped; fi; " +
           SharedTextFile::ReadCommand(path);
}

void ConfigEditor::Clear()
{
    Forget();
    emit loaded();
}

void ConfigEditor::Forget()
{
    m_id.clear();
    m_path.clear();
    m_file = TTextFile();
    m_haveFile = false;
    m_properties = ServerProperties();
    m_readOnly = false;
    SetModified(false);
}

Result<> ConfigEditor::LoadConfigEditor()
{
    const int index = m_registry.SelectedIndex;
    if (index < 0 || index >= m_registry.Servers.size()) {
        Clear();
        return Result<>::Ignored();
    }
    const TServer server = m_registry.Servers.at(index);
    const QString path = PropertiesPath(server.Folder);

    Result<TTextFile> file = Result<TTextFile>::Failure(QString());
    bool running = false;
    // Only a Conflict (the file was written during the read) tries again; a failed command stops
    // at once.
    for (int attempt = 0; attempt < ReadTries; ++attempt) {
        const TCommandResult result = m_runner.Run(LoadCommand(server.UXID, path), false);
        if (!result.ok()) {
            file = Result<TTextFile>::Failure(result.ErrorText());
            break;
        }
        const int end = result.StdOut.indexOf('\n');
        running = result.StdOut.left(end) == QByteArray(Running.data(), Running.size());
        // Output with no line feed leaves ParseRead an empty array, which it reads as a missing
        // file.
        file = SharedTextFile::ParseRead(path, end < 0 ? QByteArray() : result.StdOut.mid(end + 1));
        if (!file.conflict())
            break;
    }

    // Forget runs even on failure, so edits and the old file never outlive a load. m_id and m_path
    // are still set, so LoadedID names the server that was tried.
    Forget();
    m_id = server.UXID;
    m_path = path;
    if (!file) {
        // Nothing loaded, so nothing can be changed or written over the file.
        emit loaded();
        return Result<>::Failure(QString::fromLatin1(LoadFailedText) + file.text().trimmed(),
                                 QString::fromLatin1(LoadFailedTitle));
    }
    // Read-only follows the running state at this load only; a later start or stop is seen at the
    // next load.
    m_readOnly = running;
    m_file = file.value();
    m_haveFile = true;
    m_properties = ServerProperties::Parse(m_file.Text);
    emit loaded();
    return Result<>::Done();
}

bool ConfigEditor::SetConfigValue(const QString& key, const QString& value)
{
    if (!m_haveFile || m_readOnly || !m_properties.SetConfigValue(key, value))
        return false;
    SetModified(true);
    return true;
}

Result<> ConfigEditor::Save()
{
    if (!m_haveFile || m_readOnly)
        return Result<>::Ignored();
    // The tab always shows the open server; a file loaded for another one is not written.
    const int index = m_registry.SelectedIndex;
    if (index < 0 || index >= m_registry.Servers.size() || m_registry.Servers.at(index).UXID != m_id)
        return Result<>::Ignored();
    const QString refusal =
        AccessGuards::Refusal(AccessGuard::SaveConfiguration, m_access, index, m_registry.ServerIDs());
    if (!refusal.isEmpty())
        return Result<>::Refused(refusal);
    if (!m_ui.Confirm(QString::fromLatin1(SaveQuestionTitle), QString::fromLatin1(SaveQuestion)))
        return Result<>::Cancelled();

    const Result<> written = SaveProperties();
    if (written.conflict()) {
        if (!m_ui.Confirm(QString::fromLatin1(ChangedTitle), QString::fromLatin1(ChangedQuestion)))
            return Result<>::Cancelled();
        // Reloading replaces the unsaved edits with the host's file and returns the load's own
        // result.
        return LoadConfigEditor();
    }
    return written;
}

Result<> ConfigEditor::SaveProperties()
{
    const QString text = m_properties.Text();
    // m_file carries the stamp of the last load or save, so the host must still hold those bytes.
    const Result<> written = SharedTextFile(m_files).Write(m_path, text, m_file);
    if (written.conflict())
        return written;
    if (!written)
        return Result<>::Failure(QString::fromLatin1(SaveFailedText) + written.text().trimmed(),
                                 QString::fromLatin1(SaveFailedTitle));

    // What the host holds now is what the next save must find there.
    m_file.Text = text;
    // Write already encoded this text successfully, so value() exists and the stamp equals that of
    // the bytes written. Exists is set, so a file missing at load now counts as present.
    m_file.Stamp = RemoteFiles::Stamp(SharedTextFile::Encode(text, m_file.Encoding).value());
    m_file.Exists = true;
    SetModified(false);
    emit saved(text);
    return Result<>::Done();
}

void ConfigEditor::SetModified(bool modified)
{
    // Signals only on a real change.
    if (m_modified == modified)
        return;
    m_modified = modified;
    emit modifiedChanged(modified);
}
