#pragma once

#include "core/platform/Result.h"
#include "core/servers/TServer.h"

#include <QByteArray>
#include <QString>

class ICommandRunner;
class IProvisionUi;
class RemoteFiles;
class ServerRegistry;
struct TScriptSources;
class TAccess;

// The "Personalise" group of the open server: its name, its ID (also its tmux session and service
// script), its folder on the host and its icon. An ID or folder change changes the host first
// (the new service script, the moved folder) and the registry only when that worked; a registry
// write that fails puts the host back as it was.
class ServerIdentity
{
public:
    static constexpr const char* NameTitle = "Change Server Name";
    static constexpr const char* NamePrompt = "Please enter a server name";
    static constexpr const char* LimitedTitle = "Message";
    static constexpr const char* LimitedText = "Changing this setting may not allow you to access the server anymore.";
    static constexpr const char* IDTitle = "Change Server ID";
    static constexpr const char* IDPrompt = "Please enter a new server ID";
    static constexpr const char* IDFailedTitle = "Could not change ID";
    static constexpr const char* IDTakenText = "That ID is already used by another server";
    static constexpr const char* FolderTitle = "Change Server Folder Name";
    static constexpr const char* FolderPrompt = "Please enter a new server folder name";
    static constexpr const char* FolderFailedTitle = "Could not change Folder Name";
    static constexpr const char* FolderTakenText = "That Name is already used by another server";
    static constexpr const char* PictureTitle = "Load new picture";
    static constexpr const char* PictureFilter = "PNG pictures (*.png);;All files (*)";
    static constexpr const char* ImageErrorTitle = "Image error";
    static constexpr const char* NotPngText = "The server icon must be a valid PNG file.";
    static constexpr const char* WrongSizeText = "The server icon must be a 64x64 png file.";
    static constexpr const char* UploadFailedText = "Could not upload server icon.";
    static constexpr int IconSize = 64;

    ServerIdentity(ICommandRunner& runner, RemoteFiles& files, ServerRegistry& registry, const TAccess& access,
                   IProvisionUi& ui);

    // Each asks for the new value itself. Done: the window shows the changed server (name, ID,
    // folder) or reloads the registry (picture).
    Result<> ChangeName();
    Result<> ChangeID();
    Result<> ChangeFolder();
    Result<> LoadNewPicture();

    // Whether bytes are a PNG picture of 64 by 64 pixels: empty text, else the box's text.
    static QString CheckIcon(const QByteArray& bytes);

private:
    // The open server when the right to edit it is there; its index in index.
    Result<> Editable(int& index) const;
    // Fills the template for id and folder from the prepare command's answer.
    Result<QByteArray> Script(const QByteArray& answer, TScriptSources& sources, const QString& id,
                              const QString& folder, const QString& title) const;
    // Writes entry at index, or runs undo and says so when the registry refuses.
    Result<> Commit(int index, const TServer& entry, const QString& undo, const QString& title);
    // The open server when it may get another ID or folder (editable, stopped, its stored values
    // sound); its index in index.
    Result<> Movable(int& index, const QString& title) const;
    // Moves server to entry's new ID or folder: its files and service script, then its entry.
    Result<> Move(int index, const TServer& server, const TServer& entry, const QString& title);

    ICommandRunner& m_runner;
    RemoteFiles& m_files;
    ServerRegistry& m_registry;
    const TAccess& m_access;
    IProvisionUi& m_ui;
};
