/*
 * Drives the world page. Each operation finds the selected server, checks the user's access, asks
 * the user through IContentUi, and then runs shell commands through the runner or file transfers
 * through RemoteFiles. RunWithInfo is the shared path: it sends an optional action together with
 * the world listing in one command and refreshes m_info from the reply, so each change on the host
 * also updates what the page shows. m_actionStatus and m_actionError keep the last action's
 * outcome, which UploadWorld inspects after RunWithInfo returns.
 */
#include "core/content/WorldManager.h"

#include "core/access/AccessGuards.h"
#include "core/access/Authenticator.h"
#include "core/content/ContentCommand.h"
#include "core/content/IContentUi.h"
#include "core/content/WorldArchive.h"
#include "core/content/WorldParts.h"
#include "core/remotefs/RemoteFiles.h"
#include "core/servers/ServerRegistry.h"
#include "core/transport/ICommandRunner.h"

#include <QFileInfo>
#include <QRandomGenerator>

WorldManager::WorldManager(ICommandRunner& runner, RemoteFiles& files, ServerRegistry& registry, const TAccess& access,
                           Authenticator& admin, IContentUi& ui)
    : m_runner(runner), m_files(files), m_registry(registry), m_access(access), m_admin(admin), m_ui(ui)
{
}

// Fails when SelectedIndex is out of the range of Servers, including -1. Otherwise it fills in the
// server's UXID and its folder under ~/Servers.
bool WorldManager::Selected(QString& id, QString& folder) const
{
    const int index = m_registry.SelectedIndex;
    if (index < 0 || index >= m_registry.Servers.size())
        return false;
    const TServer& server = m_registry.Servers.at(index);
    id = server.UXID;
    folder = WorldCommands::ServerFolder(server.Folder);
    return true;
}

QString WorldManager::Refusal(AccessGuard guard) const
{
    return AccessGuards::Refusal(guard, m_access, m_registry.SelectedIndex, m_registry.ServerIDs());
}

QString WorldManager::ZipName(const QString& chosen)
{
    const QString name = QFileInfo(chosen).fileName();
    const int dot = name.lastIndexOf('.');
    // Only the last extension counts, and the test is case-sensitive: world.zip stays as it is,
    // world.tar becomes world.tar.zip, and world.ZIP becomes world.ZIP.zip.
    return dot >= 0 && name.mid(dot) == QLatin1String(".zip") ? chosen : chosen + ".zip";
}

QString WorldManager::SizeText(qint64 bytes)
{
    return RemoteFiles::FormatByteSize(bytes, 2);
}

Result<> WorldManager::RunWithInfo(const QString& action, const QString& failureTitle, const QString& failureText)
{
    QString id;
    QString folder;
    if (!Selected(id, folder)) {
        // With no server selected, the shown info is reset, so Info().ServerID becomes empty.
        m_info = TWorldInfo();
        return Result<>::Ignored();
    }
    const QString info = WorldCommands::Info(id, folder);
    const bool withAction = !action.isEmpty();
    const TCommandResult result = m_runner.Run(withAction ? ContentCommand::ActionThen(action, info) : info);
    const WorldCommands::Output output = WorldCommands::Parse(result.StdOut, withAction);
    // -1 marks an unreadable reply, so it can match neither 0 nor LeftoverStatus.
    m_actionStatus = output.Parsed ? output.ActionStatus : -1;
    m_actionError = output.ActionError;
    // m_info is replaced only from parsed output, so a failed listing keeps the previous world on
    // show.
    if (output.Parsed) {
        m_info = output.Info;
        m_info.ServerID = id;
        m_info.Path = folder + "/world/";
    }
    // An action's failure is reported with the caller's title and text, followed by the host's
    // error text; when the reply could not be parsed, the runner's message is used instead.
    if (withAction && (!output.Parsed || output.ActionStatus != 0)) {
        const QString reason = output.Parsed ? output.ActionError : result.ErrorMessage();
        return Result<>::Failure(ContentCommand::Because(failureText, reason), failureTitle);
    }
    // With no action, or after a successful action, a failed run or an unreadable listing is
    // reported as a world that could not be measured.
    if (!result.ok() || !output.Parsed)
        return Result<>::Failure(ContentCommand::Because(QString::fromLatin1(InfoFailedText), result.ErrorMessage()),
                                 QString::fromLatin1(ErrorTitle));
    return Result<>::Done();
}

Result<> WorldManager::LoadWorldInfo()
{
    return RunWithInfo(QString(), QString(), QString());
}

Result<> WorldManager::DeleteWorld(int index)
{
    QString id;
    QString folder;
    // An index outside the drop-down is ignored before any check or question.
    if (!Selected(id, folder) || index < 0 || index >= WorldParts::Count)
        return Result<>::Ignored();
    const QString refusal = Refusal(AccessGuard::DeleteWorld);
    if (!refusal.isEmpty())
        return Result<>::Refused(refusal);
    // Authentication comes after the access check and before the confirmation, so a refused user
    // is never asked to confirm.
    switch (m_admin.Authenticate(m_access)) {
    case AuthOutcome::Refused:
        return Result<>::Refused(Authenticator::RefusalText());
    case AuthOutcome::Declined:
        return Result<>::Cancelled();
    case AuthOutcome::Granted:
        break;
    }
    if (!m_ui.Confirm(QString::fromLatin1(DeleteQuestionTitle),
                      QStringLiteral("Delete the %1?").arg(WorldParts::PartName(index)), TDialogKind::Warning))
        return Result<>::Cancelled();
    return RunWithInfo(WorldCommands::DeleteParts(id, folder, WorldParts::FoldersToDelete(index)),
                       QString::fromLatin1(ErrorTitle), QString::fromLatin1(DeleteFailedText));
}

Result<> WorldManager::DownloadWorld()
{
    QString id;
    QString folder;
    if (!Selected(id, folder))
        return Result<>::Ignored();
    const QString refusal = Refusal(AccessGuard::DownloadWorld);
    if (!refusal.isEmpty())
        return Result<>::Refused(refusal);
    const QString chosen = m_ui.SaveFileName(QString::fromLatin1(DownloadTitle), QString::fromLatin1(ZipFilter),
                                             QString::fromLatin1(ProposedZip));
    if (chosen.isEmpty())
        return Result<>::Cancelled();
    // Zipped on the host and streamed into the local file, which is replaced only when complete.
    if (!m_files.DownloadFolder(folder + "/world/", ZipName(chosen)))
        return Result<>::Failure(ContentCommand::Because(QString::fromLatin1(DownloadFailedText), m_files.LastError()),
                                 QString::fromLatin1(DownloadFailedTitle));
    return Result<>::Done();
}

Result<> WorldManager::UploadWorld()
{
    QString id;
    QString folder;
    if (!Selected(id, folder))
        return Result<>::Ignored();
    const QString refusal = Refusal(AccessGuard::UploadWorld);
    if (!refusal.isEmpty())
        return Result<>::Refused(refusal);

    // The archive is chosen and checked before anything on the host changes.
    const QString local = m_ui.OpenFileName(QString::fromLatin1(UploadTitle), QString::fromLatin1(ZipFilter),
                                            QString::fromLatin1(ProposedZip));
    if (local.isEmpty())
        return Result<>::Cancelled();
    // Validation is optional: declining it goes straight on with the upload.
    if (m_ui.Confirm(QString::fromLatin1(ValidateTitle), QString::fromLatin1(ValidateText), TDialogKind::Question)) {
        const Result<> valid = WorldArchive::Validate(local);
        if (!valid)
            return valid;
    }

    // The info is reloaded when it belongs to another server or to none, because whether world/
    // exists decides the replace question.
    if (m_info.ServerID != id) {
        const Result<> loaded = LoadWorldInfo();
        if (!loaded)
            return loaded;
    }
    // replace reflects the info read here; if a world appears on the host before the swap,
    // ReplaceWorld without replace leaves it untouched and fails.
    const bool replace = m_info.WorldExists;
    if (replace) {
        if (!m_ui.Confirm(QString::fromLatin1(ReplaceTitle), QString::fromLatin1(ReplaceText), TDialogKind::Question))
            return Result<>::Cancelled();
        // Deleting the old world needs its own right, which is checked only when there is a world
        // to delete.
        const QString deleteRefusal = Refusal(AccessGuard::DeleteWorldOnUpload);
        if (!deleteRefusal.isEmpty())
            return Result<>::Refused(deleteRefusal);
    }

    // A random 64-bit value in hex names the archive and its folders, keeping one upload's files
    // apart from another's.
    const QString token = QString::number(QRandomGenerator::global()->generate64(), 16);
    const QString title = QString::fromLatin1(UploadFailedTitle);
    const QString text = QString::fromLatin1(UploadFailedText);
    // A transfer that ends early leaves nothing behind: the host renames the archive into place
    // only once all of it has come.
    if (!m_files.Upload(local, folder + "/" + WorldCommands::UploadArchive(token)))
        return Result<>::Failure(ContentCommand::Because(text, m_files.LastError()), title);

    const Result<> replaced = RunWithInfo(WorldCommands::ReplaceWorld(folder, token, replace), title, text);
    // RunWithInfo reports this status as a failure even though the new world is in place, so the
    // message says that instead of reporting a failed upload.
    if (m_actionStatus == WorldCommands::LeftoverStatus)
        return Result<>::Failure(ContentCommand::Because(QString::fromLatin1(LeftoverText), m_actionError),
                                 QString::fromLatin1(ErrorTitle));
    return replaced;
}
