/*
 * Runs the create, clone and delete flows for servers. Each public entry first checks the user's
 * right and admin authentication. A private step then runs host commands through ProvisionCommands
 * and writes the registry line only afterwards. Create and clone share Create, which prepares a
 * template, builds the folder and service script, then adds the registry line, and runs the undo
 * command if that add fails. Delete moves the folder and script aside, removes the registry line,
 * and purges the aside copy only after that write succeeded.
 */
#include "core/servers/ServerProvisioning.h"

#include "core/access/AccessGuards.h"
#include "core/access/Authenticator.h"
#include "core/servers/IProvisionUi.h"
#include "core/servers/ProvisionCommands.h"
#include "core/servers/ServerNames.h"
#include "core/servers/ServerRegistry.h"

namespace {

// A failed undo leaves the host in a state the user has to know about.
QString undoFailed(const QString& reason, const ResultBase& undo, const QString& what)
{
    // When the undo succeeded the host is back as it was, so only the original reason is shown.
    // For example, reason "ID taken" with a failed undo saying "busy" gives "ID taken", a blank
    // line, then what, a space and "busy".
    if (undo)
        return reason;
    return reason + QStringLiteral("\n\n") + what + QLatin1Char(' ') + undo.text();
}

} // namespace

ServerProvisioning::ServerProvisioning(ICommandRunner& runner, ServerRegistry& registry, const TAccess& access,
                                       Authenticator& admin, IProvisionUi& ui)
    : m_runner(runner), m_registry(registry), m_access(access), m_admin(admin), m_ui(ui)
{
}

bool ServerProvisioning::SelectedIndex(int& index) const
{
    // index receives the raw value even when the result is false, e.g. -1 when nothing is open or
    // a position past the end after the list shrank.
    index = m_registry.SelectedIndex;
    return index >= 0 && index < m_registry.Servers.size();
}

Result<> ServerProvisioning::BeginCreate()
{
    // The right is checked before authentication, so a user without it is refused without an admin
    // prompt; an empty refusal text means allowed.
    const QString refusal = AccessGuards::Refusal(AccessGuard::CreateServer, m_access);
    if (!refusal.isEmpty())
        return Result<>::Refused(refusal);
    return m_admin.Require(m_access);
}

Result<> ServerProvisioning::CreateServer(const QString& AName, const QString& AID, const QString& AFolder,
                                          const QString& ASoftware)
{
    const QString title = QString::fromLatin1(CreateFailedTitle);
    // The checks run in this order and the first non-empty message is returned, so one problem is
    // reported per attempt.
    for (const QString& error : {ServerNames::CheckName(AName), ServerNames::CheckID(AID),
                                 ServerNames::CheckFolder(AFolder), ServerNames::CheckSoftware(ASoftware)}) {
        if (!error.isEmpty())
            return Result<>::Failure(error, title);
    }
    // A folder or ID that a listed server already has returns Ignored before any host command
    // runs.
    if (m_registry.SearchServerFolder(AFolder) >= 0 || m_registry.SearchServerID(AID) >= 0)
        return Result<>::Ignored();
    TServer entry;
    entry.Name = AName;
    entry.UXID = AID;
    entry.Folder = AFolder;
    entry.Software = ASoftware;
    // Version is derived from the file name, e.g. "paper_server.jar" is shown as "Paper server".
    entry.Version = ServerRegistry::SoftwareDisplayName(ASoftware);
    return Create(entry, QString(), title);
}

Result<> ServerProvisioning::Create(const TServer& entry, const QString& cloneFrom, const QString& title)
{
    // The template first: the script is filled here, and written with everything else.
    const Result<QByteArray> prepared =
        ProvisionCommands::Run(m_runner, ProvisionCommands::CreatePrepare(entry, cloneFrom), title);
    if (!prepared)
        return Result<>::From(prepared);
    // The prepare answer is base64 text; it is trimmed of its line end before decoding into the
    // template bytes that get the ID and folder filled in.
    const Result<QByteArray> script = ProvisionCommands::ServiceScriptBytes(
        QByteArray::fromBase64(prepared.value().trimmed()), entry.UXID, entry.Folder, title);
    if (!script)
        return Result<>::From(script);

    const Result<QByteArray> built =
        ProvisionCommands::Run(m_runner, ProvisionCommands::CreateBuild(entry, script.value(), cloneFrom), title);
    // An empty cloneFrom builds from the template; a folder name copies that folder's files.
    if (!built)
        return Result<>::Failure(built.text() + QStringLiteral("\n\nNothing was created."), title);

    // Only a complete server gets its line, so nobody ever sees a half-made one.
    const Result<> added = m_registry.AddServer(entry);
    if (added)
        return added;
    // The host side is complete but the registry write failed, so the build is undone; the undo's
    // error is added only when the undo failed too.
    const Result<QByteArray> undone = ProvisionCommands::Run(m_runner, ProvisionCommands::CreateUndo(entry), title);
    return Result<>::Failure(
        undoFailed(added.text(), undone,
                   QStringLiteral("The new folder ~/Servers/%1 and its service script could not be removed again:")
                       .arg(entry.Folder)),
        title);
}

Result<> ServerProvisioning::Clone(bool withFiles)
{
    int index = -1;
    // With no open server nothing is checked and no prompt is shown.
    if (!SelectedIndex(index))
        return Result<>::Ignored();
    const Result<> allowed = BeginCreate();
    if (!allowed)
        return allowed;
    return withFiles ? CloneServer(index) : CloneServerConfig(index);
}

Result<> ServerProvisioning::CloneServer(int ServerIndex)
{
    return CloneEntry(ServerIndex, true);
}

Result<> ServerProvisioning::CloneServerConfig(int ServerIndex)
{
    return CloneEntry(ServerIndex, false);
}

Result<> ServerProvisioning::CloneEntry(int ServerIndex, bool withFiles)
{
    if (ServerIndex < 0 || ServerIndex >= m_registry.Servers.size())
        return Result<>::Ignored();
    const QString title = QString::fromLatin1(CloneFailedTitle);
    const TServer& source = m_registry.Servers[ServerIndex];
    // The source's stored values come from the shared file and are checked before any of them
    // reaches a host command; a non-empty text is the reason they cannot be used.
    const QString stored = ServerNames::CheckStored(source);
    if (!stored.isEmpty())
        return Result<>::Failure(stored, title);
    // The clone's name, ID and folder are derived against all listed servers, then put through the
    // same checks as a typed entry.
    const TServer entry = ServerNames::CloneEntry(source, m_registry.Servers);
    for (const QString& error : {ServerNames::CheckName(entry.Name), ServerNames::CheckID(entry.UXID),
                                 ServerNames::CheckFolder(entry.Folder), ServerNames::CheckSoftware(entry.Software)}) {
        if (!error.isEmpty())
            return Result<>::Failure(error, title);
    }
    return Create(entry, withFiles ? source.Folder : QString(), title);
}

Result<> ServerProvisioning::Delete()
{
    int index = -1;
    if (!SelectedIndex(index))
        return Result<>::Ignored();
    // The delete right depends on the server, so the index and the IDs in registry order go into
    // the check.
    const QString refusal = AccessGuards::Refusal(AccessGuard::DeleteServer, m_access, index, m_registry.ServerIDs());
    if (!refusal.isEmpty())
        return Result<>::Refused(refusal);
    const Result<> admin = m_admin.Require(m_access);
    if (!admin)
        return admin;
    // The question comes after right and authentication, so it is only asked when the delete could
    // go ahead.
    if (!m_ui.Confirm(QString::fromLatin1(DeleteTitle), QString::fromLatin1(DeleteText), TDialogKind::Warning))
        return Result<>::Cancelled();
    return DeleteServer(index);
}

Result<> ServerProvisioning::DeleteServer(int ServerIndex)
{
    if (ServerIndex < 0 || ServerIndex >= m_registry.Servers.size())
        return Result<>::Ignored();
    // A copy, not a reference: RemoveServer below removes this element from Servers, and the copy
    // is still needed for the undo afterwards.
    const TServer server = m_registry.Servers[ServerIndex];
    if (server.Running())
        return Result<>::Ignored();
    const QString title = QString::fromLatin1(DeleteFailedTitle);
    const QString stored = ServerNames::CheckStored(server);
    if (!stored.isEmpty())
        return Result<>::Failure(stored, title);

    // Folder and script go aside first (a rename each): until the registry line is gone too, all
    // of it can be put back as it was.
    const Result<QByteArray> aside = ProvisionCommands::Run(m_runner, ProvisionCommands::DeleteAside(server), title);
    if (!aside)
        return Result<>::Failure(aside.text() + QStringLiteral("\n\nNothing was deleted."), title);
    // The aside command answers with the hidden name it moved things to; without that name neither
    // undo nor purge can be aimed at the files.
    const QString asideName = ProvisionCommands::ParseDeleteAside(aside.value());
    if (asideName.isEmpty())
        return Result<>::Failure(
            QStringLiteral("The host gave an unexpected answer; the server's files may be in a hidden folder "
                           "~/Servers/%1… and were not deleted.")
                .arg(QString::fromLatin1(ProvisionCommands::DeletePrefix)),
            title);

    // Up to here every step can be reversed; a failed registry write moves folder and script back
    // from the aside name.
    const Result<> removed = m_registry.RemoveServer(ServerIndex);
    if (!removed) {
        const Result<QByteArray> undone =
            ProvisionCommands::Run(m_runner, ProvisionCommands::DeleteUndo(server, asideName), title);
        return Result<>::Failure(
            undoFailed(removed.text() + QStringLiteral("\n\nNothing was deleted."), undone,
                       QStringLiteral("The server's folder and service script could not be put back from "
                                      "~/Servers/%1:")
                           .arg(asideName)),
            title);
    }

    // The registry line is already gone, so a failed purge is reported as a partial delete rather
    // than undone.
    const Result<QByteArray> purged =
        ProvisionCommands::Run(m_runner, ProvisionCommands::DeletePurge(asideName), title);
    if (!purged)
        return Result<>::Failure(QStringLiteral("The server was deleted, but some of its files are left in "
                                                "~/Servers/%1: %2")
                                     .arg(asideName, purged.text()),
                                 title);
    return Result<>::Done();
}
