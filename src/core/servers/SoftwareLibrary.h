#pragma once

#include "core/platform/Result.h"
#include "core/servers/ProvisionCommands.h"

#include <QString>
#include <QStringList>
#include <QVector>

class Authenticator;
class ICommandRunner;
class IProvisionUi;
class RemoteFiles;
class ServerRegistry;
class TAccess;

// The host's shared library of server software in ~/Servers/Data/Software: jar files and folders
// whose contents form an installation. Lists it, installs an item into a server and downloads a
// new jar into it.
class SoftwareLibrary
{
public:
    static constexpr const char* InstallTitle = "Change Server Software";
    static constexpr const char* RunningText = "Can't change server software while  server is running";
    static constexpr const char* InstallFailedTitle = "Error";
    static constexpr const char* InstallFailedText = "Could not install server software";
    static constexpr const char* UrlTitle = "Download new server version - URL";
    static constexpr const char* UrlPrompt = "Enter the URL for the file to be downloaded.";
    static constexpr const char* FileNameTitle = "Download new server version - FileName";
    static constexpr const char* FileNamePrompt = "Enter the Filename for the downloaded server client.";
    static constexpr const char* InvalidJarTitle = "Invalid server client";
    static constexpr const char* InvalidJarText = "The downloaded server must be a valid JAR file.";
    static constexpr const char* DownloadFailedTitle = "Download Failed";
    static constexpr const char* DownloadFailedText = "The file could not be downloaded.";
    static constexpr const char* ListTitle = "Server Software";

    SoftwareLibrary(ICommandRunner& runner, RemoteFiles& files, ServerRegistry& registry, const TAccess& access,
                    Authenticator& admin, IProvisionUi& ui);

    // The list as last loaded (empty until then, and after a failed load).
    const QVector<TSoftwareItem>& Items() const { return m_items; }
    QStringList Names() const;
    // Why the last load failed; empty after a success.
    const QString& LoadError() const { return m_loadError; }

    // Reads the library in one command. A library that cannot be read leaves the list empty and
    // fails with the reason.
    Result<> LoadSoftwareList();

    // "Install Software" for the open server: the right, never while it runs, then Install.
    Result<> InstallSoftware(const QString& item);
    // Installs item into the server at index and records it in the registry as its software. The
    // server's old jar stays when the copy fails.
    Result<> Install(int index, const QString& item);

    // "Manually download sever JAR": Authenticate, the address and the file name, then the
    // download on the host and a reload of the list.
    Result<> ManualDownload();
    // The text after the last "/" of url.
    static QString ProposedFileName(const QString& url);

private:
    ICommandRunner& m_runner;
    RemoteFiles& m_files;
    ServerRegistry& m_registry;
    const TAccess& m_access;
    Authenticator& m_admin;
    IProvisionUi& m_ui;
    QVector<TSoftwareItem> m_items;
    QString m_loadError;
};
