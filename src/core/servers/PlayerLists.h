#pragma once

#include "core/platform/Result.h"
#include "core/remotefs/SharedTextFile.h"
#include "core/servers/JoinLeaveReplay.h"
#include "core/servers/PlayerListJson.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <functional>

enum class AccessGuard;
class ConsoleController;
class ICommandRunner;
class IPlayerListsUi;
class RemoteFiles;
class ServerRegistry;
class TAccess;
struct TCommandResult;
struct TServer;

// The four lists of a server folder, numbered as their sub-tabs of "Players && Bans".
enum class TPlayerList
{
    Whitelist = 1,
    Operators = 2,
    BannedPlayers = 3,
    BannedIps = 4,
};

// One list: its file, the fields shown, its console commands, its texts and its rights.
struct TPlayerListInfo
{
    TPlayerList List;
    const char* Caption;       // the sub-tab
    const char* FileName;      // in the server folder
    const char* Field;         // the field shown and sent: "name", or "ip"
    const char* SecondField;   // the second field shown, or nullptr
    const char* AddCommand;    // console command, followed by the name
    const char* RemoveCommand; // console command, followed by the entry's name
    const char* AddButton;
    const char* AskTitle;
    const char* AskPrompt;
    AccessGuard AddGuard;
    AccessGuard RemoveGuard;
};

// The whitelist, the operators, the banned players and the banned addresses of the server open in
// the server view. While the server runs, a change is typed into its console so that the server
// updates its own file; while it is stopped, or with Shift held, the program rewrites the file.
class PlayerLists
{
public:
    static constexpr int ListCount = 4;
    static constexpr const char* NotFoundText = "Not Found";
    static constexpr const char* ForeverText = "forever";
    // After a console command, the reload waits up to this many tenths of a second on the host for
    // the server to rewrite the list's file.
    static constexpr int ChangeWaitTenths = 10;
    // Reads that meet a file being written in place are tried again this often.
    static constexpr int ReadTries = 3;

    PlayerLists(ICommandRunner& runner, RemoteFiles& files, ServerRegistry& registry, ConsoleController& console,
                const TAccess& access, IPlayerListsUi& ui);

    static const TPlayerListInfo& Info(TPlayerList list);
    static QList<TPlayerList> All();
    // The text of an entry's row, and of its second field ("Not Found" when the entry has none).
    static QString ShownText(TPlayerList list, const TPlayerEntry& entry);
    static QString SecondText(TPlayerList list, const TPlayerEntry& entry);

    const QList<TPlayerEntry>& Entries(TPlayerList list) const;
    // A server was opened: no lists until they are loaded.
    void Clear();

    // Reads the four files of the open server in one command. A file that is missing or is not a
    // JSON array is an empty list.
    Result<> LoadPlayerLists();
    // The same and, while the server runs, the capture of its console in that command: the
    // console shows it, and the online players are replayed from it.
    Result<TOnlinePlayers> LoadWithOnlinePlayers();

    // "Add player" ("Add IP"): the right, the name asked for and checked, then the console command
    // while the server runs and Shift was not held, else the file.
    Result<> AddPlayer(TPlayerList list, bool shiftHeld);
    // The right to remove from a list: asked on every release of the mouse over the list.
    Result<> CheckRemoveRight(TPlayerList list) const;
    // The Delete button of a row: the console command while the server runs and Shift is not held,
    // else the file.
    Result<> RemovePlayer(TPlayerList list, int row, bool shiftHeld);

    // The Ban and Kick buttons of an online player; the online players as they are afterwards.
    Result<TOnlinePlayers> BanOnlinePlayer(const QString& name);
    Result<TOnlinePlayers> KickPlayer(const QString& name);

    // The path of a list of the open server.
    QString FilePath(TPlayerList list) const;

private:
    // A change of a list's entries; it may refuse (nothing is written) or find nothing to do.
    using Change = std::function<Result<QList<TPlayerEntry>>(QList<TPlayerEntry> current)>;

    static int Slot(TPlayerList list) { return int(list) - 1; }
    QString Refusal(AccessGuard guard) const;
    bool OpenServer(TServer& server) const;
    QStringList FilePaths(const QString& folder) const;
    void Keep(const QString& folder, const QList<TTextFile>& files);
    // The one reading command: optionally a line typed into the console first (send), then a wait
    // for a list's file to change from stamp; optionally the capture of the console of id after.
    Result<QList<TTextFile>> Read(const QString& folder, const QString& send, int waitSlot, const QByteArray& stamp,
                                  const QString& captureId, TCommandResult* capture);
    Result<> Reload();
    Result<TOnlinePlayers> ReloadWithCapture(const QString& send, int waitSlot, const QByteArray& stamp);
    // Writes a change into the file: first against the file as it was loaded (one command), and if
    // someone changed it since, merged into what it holds now.
    Result<> SavePlayerList(TPlayerList list, const QString& folder, const Change& change);
    // Types command into the server's console, then reloads the lists once the file of list changed.
    Result<TOnlinePlayers> SendCommand(TPlayerList list, const TServer& server, const QString& command);
    Result<TOnlinePlayers> OnlineAction(AccessGuard guard, const QString& command, const QString& name);
    Result<> CheckTyped(TPlayerList list, const QString& text);

    ICommandRunner& m_runner;
    RemoteFiles& m_files;
    ServerRegistry& m_registry;
    ConsoleController& m_console;
    const TAccess& m_access;
    IPlayerListsUi& m_ui;
    QString m_folder; // the folder the lists were read from; empty when none were
    std::array<TTextFile, ListCount> m_loaded;
    std::array<QList<TPlayerEntry>, ListCount> m_entries;
};
