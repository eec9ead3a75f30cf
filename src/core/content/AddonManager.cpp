/*
 * Runs the add-on page's actions for the server selected in the registry and keeps the last list
 * read. Each action finds the selected server, checks the user's right through AccessGuards and
 * asks the UI when it must. It then runs one command of its own or hands its action to
 * RunWithListing, which runs the action and the listing together and replaces the list from the
 * answer. Toggle updates the list itself instead of listing again. Every action returns Ignored
 * when no server is selected.
 */
#include "core/content/AddonManager.h"

#include "core/access/AccessGuards.h"
#include "core/content/AddonKinds.h"
#include "core/content/ContentCommand.h"
#include "core/content/IContentUi.h"
#include "core/remotefs/RemoteFiles.h"
#include "core/servers/ServerRegistry.h"
#include "core/transport/ICommandRunner.h"

AddonManager::AddonManager(ICommandRunner& runner, ServerRegistry& registry, const TAccess& access, IContentUi& ui)
    : m_runner(runner), m_registry(registry), m_access(access), m_ui(ui)
{
}

void AddonManager::SetTab(int kind)
{
    // An out-of-range kind leaves the tab as it was.
    if (AddonKinds::Valid(kind))
        m_tab = kind;
}

bool AddonManager::Selected(QString& id, QString& path) const
{
    const int index = m_registry.SelectedIndex;
    // SelectedIndex may be negative or past the end, and either way no server is open.
    if (index < 0 || index >= m_registry.Servers.size())
        return false;
    const TServer& server = m_registry.Servers.at(index);
    id = server.UXID;
    path = server.GetPath();
    return true;
}

QString AddonManager::AddonFolder() const
{
    QString id;
    QString path;
    return Selected(id, path) ? AddonKinds::AddonFolder(path, m_tab) : QString();
}

QString AddonManager::AddonKindName() const
{
    return AddonKinds::AddonKindName(m_tab);
}

QString AddonManager::FolderOf(bool enabled) const
{
    const QString folder = AddonFolder();
    // ".../plugins" gives ".../plugins_disabled"; callers check Selected first, since an empty
    // folder here would leave only the suffix.
    return enabled ? folder : folder + QString::fromLatin1(AddonKinds::DisabledSuffix);
}

QString AddonManager::Refusal(AccessGuard guard) const
{
    return AccessGuards::Refusal(guard, m_access, m_registry.SelectedIndex, m_registry.ServerIDs());
}

Result<> AddonManager::RunWithListing(const QString& action, const QString& title, const QString& sentence)
{
    QString id;
    QString path;
    if (!Selected(id, path)) {
        // With no server open, the list is emptied.
        m_list = TAddonList();
        return Result<>::Ignored();
    }
    const QString listing = AddonCommands::Listing(id, AddonKinds::AddonFolder(path, m_tab));
    const bool withAction = !action.isEmpty();
    // The action and the listing go out as one command, so the list read back already shows the
    // action's effect.
    const TCommandResult result = m_runner.Run(withAction ? ContentCommand::ActionThen(action, listing) : listing);
    const AddonCommands::Output output = AddonCommands::Parse(result.StdOut, withAction);
    // An unreadable answer keeps the list as it was.
    if (output.Parsed)
        m_list = output.List;
    // An action's failure is reported before a listing failure, with the caller's title and
    // sentence.
    if (withAction && (!output.Parsed || output.ActionStatus != 0)) {
        // Without a readable answer the action's end is unknown: the host's error says what it knows.
        const QString reason = output.Parsed ? output.ActionError : result.ErrorMessage();
        return Result<>::Failure(ContentCommand::Because(sentence, reason), title);
    }
    // Reached when the action went through, or there was none, but the listing did not.
    if (!result.ok() || !output.Parsed)
        return Result<>::Failure(ContentCommand::Because(QString::fromLatin1(ListFailedText), result.ErrorMessage()),
                                 QString::fromLatin1(ErrorTitle));
    return Result<>::Done();
}

Result<> AddonManager::LoadAddonList()
{
    return RunWithListing(QString(), QString(), QString());
}

Result<> AddonManager::Toggle(const QString& name, bool checked)
{
    QString id;
    QString path;
    if (name.isEmpty() || !Selected(id, path))
        return Result<>::Ignored();
    const QString refusal = Refusal(AccessGuard::ToggleAddOn);
    if (!refusal.isEmpty())
        return Result<>::Refused(refusal);

    // Ticking moves the file from the disabled folder into the enabled one, and unticking moves it
    // the other way.
    const QString from = FolderOf(!checked);
    const QString to = FolderOf(checked);
    const TCommandResult result = m_runner.Run(AddonCommands::Toggle(from, to, name));
    if (!result.ok())
        return Result<>::Failure(ContentCommand::Because(QString::fromLatin1(ToggleFailedText), result.ErrorMessage()),
                                 QString::fromLatin1(ErrorTitle));
    // The list is updated in place instead of listed again: only the first entry of that name
    // still in the old state flips.
    for (TAddonEntry& entry : m_list.Entries) {
        if (entry.Name == name && entry.Enabled != checked) {
            entry.Enabled = checked;
            break;
        }
    }
    return Result<>::Done();
}

Result<> AddonManager::CloudDownload()
{
    QString id;
    QString path;
    if (!Selected(id, path))
        return Result<>::Ignored();
    const QString refusal = Refusal(AccessGuard::CloudDownloadAddOn);
    if (!refusal.isEmpty())
        return Result<>::Refused(refusal);

    const QString kind = AddonKindName();
    QString url;
    if (!m_ui.AskText(QStringLiteral("Download %1").arg(kind),
                      QStringLiteral("Enter the URL for the %1 to be installed").arg(kind), url))
        return Result<>::Cancelled();
    url = url.trimmed();
    if (url.isEmpty())
        return Result<>::Ignored();
    QString name = ProposedName(url);
    if (!m_ui.AskText(QString::fromLatin1(FileNameTitle), QString::fromLatin1(FileNamePrompt), name))
        return Result<>::Cancelled();
    if (name.isEmpty())
        return Result<>::Ignored();
    // Checked before the name is joined onto the enabled folder, so the path stays one file inside
    // that folder.
    if (!PlainName(name))
        return Result<>::Failure(ContentCommand::Because(QString::fromLatin1(DownloadFailedText),
                                                         QStringLiteral("\"%1\" cannot be a file name: it must not be "
                                                                        "\".\" or \"..\" and must not hold \"/\" or "
                                                                        "control characters.")
                                                             .arg(name)),
                                 QString::fromLatin1(DownloadFailedTitle));

    // New add-ons always land in the enabled folder.
    return RunWithListing(RemoteFiles::DownloadFileCommand(url, AddonFolder() + "/" + name),
                          QString::fromLatin1(DownloadFailedTitle), QString::fromLatin1(DownloadFailedText));
}

Result<> AddonManager::Delete(const QString& name, bool enabled)
{
    QString id;
    QString path;
    if (name.isEmpty() || !Selected(id, path))
        return Result<>::Ignored();
    const QString refusal = Refusal(AccessGuard::DeleteAddOn);
    if (!refusal.isEmpty())
        return Result<>::Refused(refusal);
    // Nothing runs unless the user confirms.
    if (!m_ui.Confirm(QString::fromLatin1(DeleteTitle), DeletePrompt(name), TDialogKind::Question))
        return Result<>::Cancelled();
    return RunWithListing(AddonCommands::Delete(FolderOf(enabled) + "/" + name), QString::fromLatin1(ErrorTitle),
                          QString::fromLatin1(DeleteFailedText));
}

Result<> AddonManager::Unzip(const QString& name, bool enabled)
{
    QString id;
    QString path;
    if (name.isEmpty() || !Selected(id, path))
        return Result<>::Ignored();
    const QString refusal = Refusal(AccessGuard::UnzipAddOn);
    if (!refusal.isEmpty())
        return Result<>::Refused(refusal);
    // The test is case-sensitive, so "a.ZIP" is refused before anything runs.
    if (!IsZipName(name))
        return Result<>::Failure(QString::fromLatin1(NotZipText), QString::fromLatin1(ErrorTitle),
                                 TDialogKind::Information);
    // Unpacked into the folder the archive lies in.
    const QString folder = FolderOf(enabled);
    return RunWithListing(RemoteFiles::UnzipCommand(folder + "/" + name, folder), QString::fromLatin1(ErrorTitle),
                          QString::fromLatin1(UnzipFailedText));
}

Result<QString> AddonManager::Browse() const
{
    QString id;
    QString path;
    if (!Selected(id, path))
        return Result<QString>::Ignored();
    const QString refusal = Refusal(AccessGuard::BrowseAddOns);
    if (!refusal.isEmpty())
        return Result<QString>::Refused(refusal);
    // Only the rights are checked here; nothing runs on the host.
    return Result<QString>::Done(AddonFolder());
}

QString AddonManager::ProposedName(const QString& url)
{
    // The later of the last "/" and the last ":" wins; with neither, -1 + 1 gives the whole
    // address, and an address ending in "/" gives an empty name.
    return url.mid(qMax(url.lastIndexOf('/'), url.lastIndexOf(':')) + 1);
}

bool AddonManager::IsZipName(const QString& name)
{
    // Only the part after the last "/" counts, so "dir.zip/a" has no extension.
    const QString segment = name.mid(name.lastIndexOf('/') + 1);
    const int dot = segment.lastIndexOf('.');
    return dot >= 0 && segment.mid(dot) == QLatin1String(".zip");
}

QString AddonManager::DeletePrompt(const QString& name)
{
    return QStringLiteral("Are you sure you want to delete \"%1\"").arg(name);
}

bool AddonManager::PlainName(const QString& name)
{
    if (name.isEmpty() || name == "." || name == ".." || name.contains('/'))
        return false;
    for (const QChar c : name) {
        // Control characters are those below 0x20, and DEL (0x7F).
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}
