#pragma once

#include "core/platform/Result.h"
#include "core/remotefs/SharedTextFile.h"
#include "core/servers/ServerProperties.h"

#include <QObject>
#include <QString>

class IConfigEditorUi;
class ICommandRunner;
class RemoteFiles;
class ServerRegistry;
class TAccess;

// The "Config Editor" of the open server: its server.properties as loaded, the changes made to it
// since, and Save. Opening the tab (or Reload) reads the file and whether the server runs in one
// command; while it ran then, the editor stays read-only until the next load.
//
// Save writes the loaded file back with the changed values in place, in its own encoding, atomically
// and only while the host still holds what was loaded; a file that changed in between is not
// replaced: the user may reload it instead.
class ConfigEditor : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* FileName = "server.properties";
    static constexpr const char* ReadOnlyBanner = "[READ ONLY] Can't edit configuration while server is online.";
    static constexpr const char* SaveQuestionTitle = "Are you sure?";
    static constexpr const char* SaveQuestion =
        "Editing this configuration is NOT recommended as some string data could potentially be lost. Continue?";
    static constexpr const char* SaveFailedTitle = "Could not save";
    static constexpr const char* SaveFailedText = "Could not save server.properties: ";
    static constexpr const char* LoadFailedTitle = "Could not load";
    static constexpr const char* LoadFailedText = "Could not read server.properties: ";
    static constexpr const char* ChangedTitle = "server.properties changed";
    static constexpr const char* ChangedQuestion =
        "server.properties was changed on the host since this tab loaded it (by the server or another user), "
        "so it was not saved. Reload it from the host? Your unsaved changes will be lost.";

    ConfigEditor(ICommandRunner& runner, RemoteFiles& files, ServerRegistry& registry, const TAccess& access,
                 IConfigEditorUi& ui, QObject* parent = nullptr);

    // Reads the open server's file and running state. A missing file gives no
    // settings; one that cannot be read gives none either, and its failure.
    Result<> LoadConfigEditor();
    // Forgets the loaded file (no server open).
    void Clear();

    // The command Load runs for server: "running" or "stopped" on the first line, then the file.
    static QString LoadCommand(const QString& id, const QString& path);
    static QString PropertiesPath(const QString& folder);

    const ServerProperties& Properties() const { return m_properties; }
    // Whether the server ran when the file was loaded.
    bool ReadOnly() const { return m_readOnly; }
    // Changes not saved yet (Save is enabled).
    bool Modified() const { return m_modified; }
    // The ID of the server whose file is loaded; empty when none is.
    const QString& LoadedID() const { return m_id; }

    // Sets the value of a key the file holds; false (nothing changes) for an unknown key or while
    // read-only.
    bool SetConfigValue(const QString& key, const QString& value);

    // Save: the "Save Configuration" right, the "Are you sure?" question, then SaveProperties.
    Result<> Save();

signals:
    // A load (or Clear) replaced what the editor holds.
    void loaded();
    void modifiedChanged(bool modified);
    // The file on the host now holds text (the information page shows its values).
    void saved(const QString& text);

private:
    void Forget();
    // Writes the file with the changed values over the one loaded, unless the host's file changed.
    Result<> SaveProperties();
    void SetModified(bool modified);

    ICommandRunner& m_runner;
    RemoteFiles& m_files;
    ServerRegistry& m_registry;
    const TAccess& m_access;
    IConfigEditorUi& m_ui;

    QString m_id;
    QString m_path;
    TTextFile m_file; // as loaded (or last saved): its encoding and stamp
    bool m_haveFile = false;
    ServerProperties m_properties;
    bool m_readOnly = false;
    bool m_modified = false;
};
