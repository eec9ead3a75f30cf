/*
 * Keeps the cached list of the host's software items and carries out the actions that use it:
 * installing an item into the selected server and downloading a new jar. InstallSoftware does the
 * checks tied to the open server (a valid selection, the access guard, not running) and then hands
 * over to Install. Install checks the stored names, runs the provisioning command and records the
 * new software in ServerRegistry. ManualDownload first asks the Authenticator, then prompts
 * through IProvisionUi, downloads through RemoteFiles and reloads the list. Failures come back as
 * Result values that carry dialog titles; none of these methods throws.
 */
#include "core/servers/SoftwareLibrary.h"

#include "core/access/AccessGuards.h"
#include "core/access/Authenticator.h"
#include "core/remotefs/RemoteFiles.h"
#include "core/servers/IProvisionUi.h"
#include "core/servers/ServerNames.h"
#include "core/servers/ServerRegistry.h"
#include "core/transport/ICommandRunner.h"

namespace {

Result<> installFailed(const QString& reason)
{
    // Puts the reason under the fixed InstallFailedText heading, after a blank line, and shows it
    // as an error dialog.
    return Result<>::Failure(QString::fromLatin1(SoftwareLibrary::InstallFailedText) + QStringLiteral("\n\n") + reason,
                             QString::fromLatin1(SoftwareLibrary::InstallFailedTitle), TDialogKind::Error);
}

} // namespace

SoftwareLibrary::SoftwareLibrary(ICommandRunner& runner, RemoteFiles& files, ServerRegistry& registry,
                                 const TAccess& access, Authenticator& admin, IProvisionUi& ui)
    : m_runner(runner), m_files(files), m_registry(registry), m_access(access), m_admin(admin), m_ui(ui)
{
}

QStringList SoftwareLibrary::Names() const
{
    QStringList names;
    for (const TSoftwareItem& item : m_items)
        names.append(item.Name);
    return names;
}

Result<> SoftwareLibrary::LoadSoftwareList()
{
    const TCommandResult listing = m_runner.Run(ProvisionCommands::ListSoftware(), false);
    if (!listing.ok()) {
        // The list is cleared on failure, so Items() never shows an old library next to a load
        // error.
        m_items.clear();
        const QString reason = listing.ErrorMessage().trimmed();
        m_loadError = QStringLiteral("The server software library %1 could not be read: %2")
                          .arg(QString::fromLatin1(ProvisionCommands::SoftwareFolder),
                               reason.isEmpty() ? listing.ErrorText() : reason);
        return Result<>::Failure(m_loadError, QString::fromLatin1(ListTitle));
    }
    m_items = ProvisionCommands::ParseSoftwareList(listing.StdOut);
    m_loadError.clear();
    return Result<>::Done();
}

Result<> SoftwareLibrary::InstallSoftware(const QString& item)
{
    const int index = m_registry.SelectedIndex;
    // No server selected, for example SelectedIndex -1, means there is nothing to do: the result
    // is Ignored, not a failure.
    if (index < 0 || index >= m_registry.Servers.size())
        return Result<>::Ignored();
    const QString refusal = AccessGuards::Refusal(AccessGuard::ChangeSoftware, m_access, index, m_registry.ServerIDs());
    if (!refusal.isEmpty())
        return Result<>::Refused(refusal);
    // The running check comes after the access guard, so a user without the right gets the refusal
    // rather than the running warning. An empty item is ignored only after both checks.
    if (m_registry.Servers[index].Running())
        return Result<>::Failure(QString::fromLatin1(RunningText), QString::fromLatin1(InstallTitle));
    if (item.isEmpty())
        return Result<>::Ignored();
    return Install(index, item);
}

Result<> SoftwareLibrary::Install(int index, const QString& item)
{
    // Install can also be called directly, so it checks the index again.
    if (index < 0 || index >= m_registry.Servers.size())
        return Result<>::Ignored();
    // This is a copy of the entry, so the entry written below starts from the server as it was
    // before the install.
    const TServer server = m_registry.Servers[index];
    QString error = ServerNames::CheckStored(server);
    if (error.isEmpty())
        error = ServerNames::CheckSoftware(item);
    if (!error.isEmpty())
        return installFailed(error);

    const Result<QByteArray> copied =
        ProvisionCommands::Run(m_runner, ProvisionCommands::Install(server, item), QString::fromLatin1(InstallTitle));
    if (!copied) {
        // Someone else started the server meanwhile: the same warning as for a server seen running.
        if (copied.text() == QLatin1String(RunningText))
            return Result<>::From(copied);
        return installFailed(copied.text());
    }

    // Only Software differs from the stored entry.
    TServer entry = server;
    entry.Software = item;
    const Result<> saved = m_registry.UpdateServer(index, entry);
    // The jar is already copied at this point, so the message says the install happened and only
    // the list update failed.
    if (!saved)
        return Result<>::Failure(
            QStringLiteral("The server software was installed, but the server list could not be updated: %1")
                .arg(saved.text()),
            QString::fromLatin1(InstallFailedTitle), TDialogKind::Error);
    return Result<>::Done();
}

QString SoftwareLibrary::ProposedFileName(const QString& url)
{
    // For "a/b/server.jar" this gives "server.jar". A url with no "/" is proposed whole, because
    // lastIndexOf returns -1 and mid(0) keeps everything.
    return url.mid(url.lastIndexOf(QLatin1Char('/')) + 1);
}

Result<> SoftwareLibrary::ManualDownload()
{
    const Result<> admin = m_admin.Require(m_access);
    if (!admin)
        return admin;
    QString url;
    if (!m_ui.AskText(QString::fromLatin1(UrlTitle), QString::fromLatin1(UrlPrompt), url))
        return Result<>::Cancelled();
    // The proposed name is prefilled in the second prompt, and the user may change it.
    QString fileName = ProposedFileName(url);
    if (!m_ui.AskText(QString::fromLatin1(FileNameTitle), QString::fromLatin1(FileNamePrompt), fileName))
        return Result<>::Cancelled();
    // The check ignores case, so "Server.JAR" passes.
    if (!fileName.toLower().endsWith(QLatin1String(".jar")))
        return Result<>::Failure(QString::fromLatin1(InvalidJarText), QString::fromLatin1(InvalidJarTitle));
    // The name becomes a file of the library: one plain name, nothing that leads elsewhere.
    const QString nameError = ServerNames::CheckSoftware(fileName);
    if (!nameError.isEmpty())
        return Result<>::Failure(nameError, QString::fromLatin1(InvalidJarTitle));

    // The download lands under a temporary name and takes the file name only when complete.
    const bool downloaded =
        m_files.DownloadFile(url, QString::fromLatin1(ProvisionCommands::SoftwareFolder) + "/" + fileName);
    // The error text is taken right after the download, before the reload runs its own command.
    const QString downloadError = m_files.LastError();
    // The list is reloaded whether or not the download worked. On success the reload's result is
    // what the caller gets, so a failed reload reports its load error.
    const Result<> reloaded = LoadSoftwareList();
    if (!downloaded)
        return Result<>::Failure(QString::fromLatin1(DownloadFailedText) + QStringLiteral("\n\n") + downloadError,
                                 QString::fromLatin1(DownloadFailedTitle));
    return reloaded;
}
