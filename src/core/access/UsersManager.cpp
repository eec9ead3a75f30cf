/*
 * Runs the administrator's user tasks: add, edit, delete, enable or disable accounts, write an
 * access file and show a login key. Each task checks the current access against a guard, then asks
 * the user through IUsersManagerUi, then hands the change to AccountStore. AfterChange then
 * reloads the account list, so the rows show what the host holds. Row numbers index
 * m_store.Accounts() and are checked before use. A cancelled dialog ends a task with a Cancelled
 * result.
 */
#include "core/access/UsersManager.h"

#include "core/access/AccessGuards.h"
#include "core/access/AccountStore.h"
#include "core/access/IUsersManagerUi.h"
#include "core/access/LoginKey.h"
#include "core/access/TAccess.h"

namespace {

// EditAccess passes true for its password prompts, while AddUser and MakeFile pass false.
TTextEntry masked(bool hideCancel)
{
    TTextEntry entry;
    entry.Masked = true;
    entry.HideCancel = hideCancel;
    return entry;
}

QString text(const char* literal)
{
    return QString::fromLatin1(literal);
}

} // namespace

UsersManager::UsersManager(AccountStore& store, const TAccess& access, const ConnectionSettings& settings,
                           IUsersManagerUi& ui)
    : m_store(store), m_access(access), m_settings(settings), m_ui(ui)
{
}

Result<> UsersManager::Check(AccessGuard guard) const
{
    const QString refusal = AccessGuards::Refusal(guard, m_access);
    // An empty refusal text means the guard passes.
    return refusal.isEmpty() ? Result<>::Done() : Result<>::Refused(refusal);
}

bool UsersManager::ValidRow(int row) const
{
    // Rows index the list the store last loaded.
    return row >= 0 && row < m_store.Accounts().size();
}

Result<> UsersManager::Open()
{
    return m_store.LoadAccountsAndOnline();
}

Result<> UsersManager::LoadAccounts()
{
    return m_store.LoadAccountList();
}

Result<> UsersManager::AfterChange(const Result<>& change)
{
    // A change that failed on the host may have happened in part, and a conflict means the host
    // holds something else: the list shows what is there now. A refusal or a cancel changed nothing.
    if (change.ok() || change.conflict() || change.status() == TResultStatus::Failed) {
        // Reloads after success, conflict or failure, because a failed change may have partly
        // happened on the host.
        const Result<> reloaded = LoadAccounts();
        // A reload failure replaces only a successful change's result; a failed change keeps its
        // own error.
        if (change.ok() && !reloaded)
            return reloaded;
    }
    return change;
}

Result<> UsersManager::AddUser()
{
    const Result<> allowed = Check(AccessGuard::CreateUser);
    if (!allowed)
        return allowed;

    QString name;
    if (!m_ui.AskText(text(UsernameTitle), text(UsernamePrompt), name, TTextEntry()))
        return Result<>::Cancelled();
    // Checked before any other prompt, so a bad name is reported before a password is asked for.
    const Result<> usable = AccountStore::CheckUsername(name);
    if (!usable)
        return usable;
    // An existing name is reported as an information box and nothing is created.
    if (m_store.Exists(name))
        return Result<>::Failure(text(UsernameExistsText), text(UsernameExistsTitle), TDialogKind::Information);

    QString password;
    if (!m_ui.AskText(text(NewPasswordTitle), text(NewPasswordPrompt), password, masked(false)))
        return Result<>::Cancelled();

    TAccess access;
    if (!m_ui.EditAccess(access))
        return Result<>::Cancelled();
    return AfterChange(m_store.AddAccount(name, access, password));
}

Result<> UsersManager::EditAccess(int row)
{
    const Result<> allowed = Check(AccessGuard::ManageUsers);
    if (!allowed)
        return allowed;
    if (!ValidRow(row))
        return Result<>::Ignored();

    const TAccount account = m_store.Accounts().at(row);
    // Read once: the same text is used for every password try and passed to SaveAccount at the
    // end.
    const Result<TTextFile> file = account.ReadFile(m_store.Files());
    if (!file)
        return Result<>::From(file);

    TAccess access;
    QString password;
    for (;;) {
        password.clear();
        if (!m_ui.AskText(text(LoadPasswordTitle), text(LoadPasswordPrompt), password, masked(true)))
            return Result<>::Cancelled();
        // A failed read leaves an empty access: that is what the override starts from.
        if (access.FromString(file.value().Text, password))
            break;
        // Cancel ends the task and No asks for the password again. The remaining answer keeps the
        // empty access and asks for a new password to save it under.
        const IUsersManagerUi::Answer answer =
            m_ui.Ask(text(WrongPasswordTitle), text(WrongPasswordText), TDialogKind::Warning, true);
        if (answer == IUsersManagerUi::Answer::Cancel)
            return Result<>::Cancelled();
        if (answer == IUsersManagerUi::Answer::No)
            continue;
        QString newPassword;
        if (!m_ui.AskText(text(OverridePasswordTitle), text(OverridePasswordPrompt), newPassword, masked(true)))
            return Result<>::Cancelled();
        // The new password replaces the unknown one, so the account is saved under it.
        password = newPassword;
        break;
    }

    if (!m_ui.EditAccess(access))
        return Result<>::Cancelled();

    // Yes keeps the password the file was opened with. No asks for another one, and cancelling
    // that prompt keeps the old one.
    switch (m_ui.Ask(text(SamePasswordTitle), text(SamePasswordText), TDialogKind::Question, true)) {
    case IUsersManagerUi::Answer::Cancel:
        return Result<>::Cancelled();
    case IUsersManagerUi::Answer::No: {
        QString changed;
        if (m_ui.AskText(text(ChangePasswordTitle), text(ChangePasswordPrompt), changed, masked(true)))
            password = changed;
        break;
    }
    case IUsersManagerUi::Answer::Yes:
        break;
    }
    // The file as it was read is passed along with the edited access and the chosen password.
    return AfterChange(m_store.SaveAccount(account, access, password, file.value()));
}

Result<> UsersManager::DeleteUser(int row)
{
    const Result<> allowed = Check(AccessGuard::ManageUsers);
    if (!allowed)
        return allowed;
    if (!ValidRow(row))
        return Result<>::Ignored();
    const TAccount account = m_store.Accounts().at(row);
    // Any answer other than Yes ends the task, not only Cancel.
    if (m_ui.Ask(text(DeleteTitle), text(DeleteText), TDialogKind::Question, false) != IUsersManagerUi::Answer::Yes)
        return Result<>::Cancelled();
    return AfterChange(m_store.DeleteAccount(account));
}

Result<> UsersManager::ToggleEnabled(int row)
{
    const Result<> allowed = Check(AccessGuard::ManageUsers);
    if (!allowed)
        return allowed;
    if (!ValidRow(row))
        return Result<>::Ignored();
    const TAccount account = m_store.Accounts().at(row);
    // Flips the flag of the account as it was listed.
    return AfterChange(m_store.SetEnabled(account, !account.Enabled));
}

QString UsersManager::AccessFileName(const QString& chosen)
{
    const QString extension = text(AccessExtension);
    // A name that already ends in the extension, in any letter case, is kept; any other name gets
    // the extension added once.
    return chosen.endsWith(extension, Qt::CaseInsensitive) ? chosen : chosen + extension;
}

Result<> UsersManager::MakeFile()
{
    const Result<> allowed = Check(AccessGuard::ManageUsers);
    if (!allowed)
        return allowed;

    TAccess access;
    if (!m_ui.EditAccess(access))
        return Result<>::Cancelled();
    const QString chosen = m_ui.SaveAccessFileName(text(SaveAccessTitle));
    if (chosen.isEmpty())
        return Result<>::Cancelled();
    const QString fileName = AccessFileName(chosen);

    QString password;
    if (!m_ui.AskText(text(AccessPasswordTitle), text(AccessPasswordPrompt), password, masked(false)))
        return Result<>::Cancelled();

    // The file's holder logs in with it: it carries the connection settings, and no user name.
    access.UserID.clear();
    // Host mode: the file carries m_settings, so a line break in the host or SSH user name makes
    // the write fail.
    const Result<> written = access.WriteToFile(fileName, password, m_settings);
    // Keeps the writer's error text under a title of its own.
    if (!written)
        return Result<>::Failure(written.text(), QStringLiteral("Could not save the access file"));
    return written;
}

Result<> UsersManager::ShowLoginKey()
{
    const Result<> allowed = Check(AccessGuard::ShowLoginKey);
    if (!allowed)
        return allowed;
    QString key;
    const Result<> made = LoginKey::MakeLoginKey(m_settings, key);
    if (!made)
        return Result<>::Failure(made.text(), QStringLiteral("No login key"));
    // The entry only shows the key: its answer is ignored and the task reports Done.
    m_ui.AskText(text(LoginKeyTitle), text(LoginKeyPrompt), key, TTextEntry());
    return Result<>::Done();
}
