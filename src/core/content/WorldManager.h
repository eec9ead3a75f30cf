#pragma once

#include "core/content/WorldCommands.h"
#include "core/platform/Result.h"

#include <QString>

enum class AccessGuard;
class Authenticator;
class ICommandRunner;
class IContentUi;
class RemoteFiles;
class ServerRegistry;
class TAccess;

// The "World" page of the open server: where its world lies and how large it is, its data packs,
// deleting parts of it, and moving it out and in as a zip archive.
//
// Uploading never leaves the server without a world: the archive is chosen and checked first, then
// sent and unpacked beside the world; only a complete new world takes the old one's place.
class WorldManager
{
public:
    static constexpr const char* Unknown = "unknown";
    static constexpr const char* WorldName = "world";
    static constexpr const char* Seed = "unknown (change from Config Editor)";
    static constexpr const char* DataPacksText = "Installed data packs (edit from Mods & Plugins)";
    static constexpr const char* ErrorTitle = "An error occured";
    static constexpr const char* InfoFailedText = "The world could not be measured.";
    static constexpr const char* DeleteQuestionTitle = "Are you sure?";
    static constexpr const char* DeleteFailedText = "The world data could not be deleted.";
    static constexpr const char* DownloadTitle = "Download World";
    static constexpr const char* DownloadFailedTitle = "World download failed.";
    static constexpr const char* DownloadFailedText = "The world could not be downloaded.";
    static constexpr const char* UploadTitle = "Upload World";
    static constexpr const char* ZipFilter = "Zip Files (*.zip)";
    static constexpr const char* ProposedZip = "world.zip";
    static constexpr const char* ValidateTitle = "Validate world file?";
    static constexpr const char* ValidateText = "Would you like to validate the world zipped file?";
    static constexpr const char* ReplaceTitle = "The current world needs to be deleted";
    static constexpr const char* ReplaceText =
        "You will need to delete the current world to upload a new one. Delete now?";
    static constexpr const char* UploadFailedTitle = "World upload failed.";
    static constexpr const char* UploadFailedText = "The world failed to upload, is the zip file valid?";
    static constexpr const char* LeftoverText =
        "The new world is in place, but the old world could not be removed completely.";

    WorldManager(ICommandRunner& runner, RemoteFiles& files, ServerRegistry& registry, const TAccess& access,
                 Authenticator& admin, IContentUi& ui);

    // The world as last read; ServerID empty before the first read and when no server is open.
    const TWorldInfo& Info() const { return m_info; }
    void Clear() { m_info = TWorldInfo(); }

    // Reads the open server's world: one command.
    Result<> LoadWorldInfo();
    // "Delete!" with the drop-down's index (WorldParts): the right, Authenticate, the question,
    // then the deletion and the new sizes in one command.
    Result<> DeleteWorld(int index);
    Result<> DownloadWorld();
    Result<> UploadWorld();

    // The ".zip" rule of the save dialog: ".zip" is appended unless the name's extension is
    // exactly ".zip".
    static QString ZipName(const QString& chosen);
    // The sizes as shown: FormatByteSize at 2 decimals.
    static QString SizeText(qint64 bytes);

private:
    bool Selected(QString& id, QString& folder) const;
    QString Refusal(AccessGuard guard) const;
    // Runs action (empty: none) followed by the world's listing; the info is replaced by what comes
    // back. Done when both went through; else failure, with the host's reason.
    Result<> RunWithInfo(const QString& action, const QString& failureTitle, const QString& failureText);

    ICommandRunner& m_runner;
    RemoteFiles& m_files;
    ServerRegistry& m_registry;
    const TAccess& m_access;
    Authenticator& m_admin;
    IContentUi& m_ui;
    TWorldInfo m_info;
    // The exit status and error text of the last action run with the info.
    int m_actionStatus = 0;
    QString m_actionError;
};
