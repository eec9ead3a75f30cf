#pragma once

#include "core/platform/Result.h"
#include "core/servers/TServer.h"

#include <QString>

class Authenticator;
class ICommandRunner;
class IProvisionUi;
class ServerRegistry;
class TAccess;

// Creating a server from the host's templates, cloning one (with or without its files) and
// deleting one. Each of them changes the host in one checked command that undoes its own steps
// when one fails, and writes the registry only once the host side is complete; a registry write
// that fails undoes the host side again. The window reloads the registry after each of them.
class ServerProvisioning
{
public:
    static constexpr const char* CreateFailedTitle = "Could not create server";
    static constexpr const char* CloneFailedTitle = "Could not clone server";
    static constexpr const char* DeleteTitle = "Are you sure?";
    static constexpr const char* DeleteText = "Delete the ENTIRE server?";
    static constexpr const char* DeleteFailedTitle = "Could not delete server";

    ServerProvisioning(ICommandRunner& runner, ServerRegistry& registry, const TAccess& access, Authenticator& admin,
                       IProvisionUi& ui);

    // The "Create new server" button: the right to create servers, then Authenticate. Done: the
    // window loads the software list and shows the create dialog.
    Result<> BeginCreate();
    // Makes the server: its folder with the template files, its service script, its software and
    // its registry line. A name, ID or folder that cannot be used fails with the reason; one that
    // a listed server already has does nothing.
    Result<> CreateServer(const QString& AName, const QString& AID, const QString& AFolder, const QString& ASoftware);

    // "Clone Server" (withFiles) and "Clone Server Config" for the open server: the right to
    // create servers, Authenticate, then CloneServer or CloneServerConfig.
    Result<> Clone(bool withFiles);
    Result<> CloneServer(int ServerIndex);
    Result<> CloneServerConfig(int ServerIndex);

    // "Delete Server" for the open server: its right, Authenticate, the question, DeleteServer.
    Result<> Delete();
    // Removes the server's folder, service script and registry line; a running server is left
    // alone. Only the one folder directly under ~/Servers is ever removed.
    Result<> DeleteServer(int ServerIndex);

private:
    Result<> Create(const TServer& entry, const QString& cloneFrom, const QString& title);
    Result<> CloneEntry(int ServerIndex, bool withFiles);
    bool SelectedIndex(int& index) const;

    ICommandRunner& m_runner;
    ServerRegistry& m_registry;
    const TAccess& m_access;
    Authenticator& m_admin;
    IProvisionUi& m_ui;
};
