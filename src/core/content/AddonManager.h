#pragma once

#include "core/content/AddonCommands.h"
#include "core/platform/Result.h"

#include <QString>

enum class AccessGuard;
class ICommandRunner;
class IContentUi;
class ServerRegistry;
class TAccess;

// The "Mods && Plugins" page of the open server: the add-ons of the kind of the chosen tab, switched
// on and off by moving them between the kind's folder and its "_disabled" sibling, fetched from an
// address by the host, deleted and unzipped. Every action is followed by the list as the host has it
// afterwards, in the same command; a failed action says why (the host's error).
class AddonManager
{
public:
    static constexpr const char* RunningLabel = " (disabled, server running)";
    static constexpr const char* ErrorTitle = "An error occured";
    static constexpr const char* ListFailedText = "The list of add-ons could not be read.";
    static constexpr const char* ToggleFailedText = "The file could not be moved.";
    static constexpr const char* DownloadFailedTitle = "Download Failed";
    static constexpr const char* DownloadFailedText = "The file could not be downloaded.";
    static constexpr const char* DeleteFailedText = "The file could not be deleted.";
    static constexpr const char* UnzipFailedText = "The file could not be unzipped.";
    static constexpr const char* NotZipText = "That file is not a arhived zip.";
    static constexpr const char* DeleteTitle = "Are you sure?";
    static constexpr const char* FileNameTitle = "File Name";
    static constexpr const char* FileNamePrompt = "Enter the file name for the plugin";

    AddonManager(ICommandRunner& runner, ServerRegistry& registry, const TAccess& access, IContentUi& ui);

    // The chosen tab's kind (AddonKinds::Kind).
    int Tab() const { return m_tab; }
    void SetTab(int kind);
    // The open server's folder of the chosen kind; empty when no server is open.
    QString AddonFolder() const;
    QString AddonKindName() const;

    // The list as last read (empty before the first read and when no server is open).
    const TAddonList& List() const { return m_list; }
    // Forgets the list (another server was opened).
    void Clear() { m_list = TAddonList(); }

    // Reads the list of the chosen kind for the open server: one command.
    Result<> LoadAddonList();
    // The user ticked (checked) or unticked the add-on name: it moves into the enabled or the
    // disabled folder. Anything but Done means the host still has it where it was.
    Result<> Toggle(const QString& name, bool checked);
    // Asks for an address and a file name; the host fetches the file into the enabled folder.
    Result<> CloudDownload();
    // Asks first; enabled tells the folder the file lies in.
    Result<> Delete(const QString& name, bool enabled);
    // Unpacks a ".zip" add-on into the folder it lies in.
    Result<> Unzip(const QString& name, bool enabled);
    // The rights of Browse; Done holds the folder the file browser is to show.
    Result<QString> Browse() const;

    // The last segment of an address: the text after its last "/" or ":".
    static QString ProposedName(const QString& url);
    // The extension after the last "." of the name is exactly ".zip".
    static bool IsZipName(const QString& name);
    static QString DeletePrompt(const QString& name);
    // One plain file name: not empty, not "." or "..", no "/" and no control characters.
    static bool PlainName(const QString& name);

private:
    bool Selected(QString& id, QString& path) const;
    QString Refusal(AccessGuard guard) const;
    QString FolderOf(bool enabled) const;
    // Runs action (empty: none) followed by the listing; the list is replaced by what comes back.
    // Done when both went through; else a failure with title and sentence and the host's reason.
    Result<> RunWithListing(const QString& action, const QString& title, const QString& sentence);

    ICommandRunner& m_runner;
    ServerRegistry& m_registry;
    const TAccess& m_access;
    IContentUi& m_ui;
    int m_tab = 0;
    TAddonList m_list;
};
