/*
 * Drives PlayerLists against a real session on the test host and checks both the list files on
 * disk and how many commands each action costs. Each test builds a ListsRig whose runner counts
 * every command sent, and whose scripted window side supplies the typed text and confirmation
 * answers while recording every prompt. init resets the host's tree and waits until no tmux server
 * is left, so every test starts with stopped servers and list files holding []. Tests that need a
 * running server start it through ServerLifecycle and wait for its console. While stopped, or with
 * Shift, changes are written to the file; while running, they are typed into the server's console
 * and the lists are read back.
 */
#include "core/servers/IPlayerListsUi.h"
#include "core/servers/PlayerLists.h"
#include "LifecycleFixture.h"
#include "TestSession.h"

#include <QElapsedTimer>
#include <QtTest>

#include <optional>

using namespace lifecycle_fixture;

namespace {

// The window side of the lists: answers the input box and the question as told, and notes them.
class FakePlayersUi : public IPlayerListsUi
{
public:
    // Answers are taken front first, one per input box; once none are left, every further box acts
    // as Cancel.
    QList<std::optional<QString>> texts; // an empty optional is Cancel
    // Returned by every Confirm, so one setting answers all questions until it is changed.
    bool answer = true;
    QStringList asked;     // "title|prompt" of every input box
    QStringList questions; // "title|text" of every question

    bool AskText(const QString& title, const QString& prompt, QString& value) override
    {
        asked.append(title + "|" + prompt);
        const std::optional<QString> text = texts.isEmpty() ? std::nullopt : texts.takeFirst();
        if (!text)
            return false;
        value = *text;
        return true;
    }

    bool Confirm(const QString& title, const QString& text) override
    {
        questions.append(title + "|" + text);
        return answer;
    }
};

// The lists of lobby on a real session with the test host, commands counted.
struct ListsRig
{
    // Members are built in declaration order, so the runner, files and registry exist before the
    // objects that take references to them; reordering these fields would hand out references to
    // members not yet built.
    CountingRunner runner;
    RemoteFiles files{runner};
    ServerRegistry registry{runner, files};
    TAccess access;
    FakeLifecycleUi lifecycleUi{registry};
    ConsoleController console{runner, registry, access};
    ServerLifecycle lifecycle{runner, files, registry, console, access, lifecycleUi};
    FakePlayersUi ui;
    PlayerLists lists{runner, files, registry, console, access, ui};

    // Access is set before the servers are registered; the second server's folder differs from its
    // ID, which the load test relies on.
    ListsRig(ICommandRunner& real, TServAccessSet actions = allActions()) : runner(real)
    {
        access = accessWith(actions);
        // Lobby is selected, so every list action in the tests applies to the lobby folder unless
        // SelectedIndex is changed.
        registry.Servers = {server("Lobby", "lobby", "lobby"), server("Survival World", "survival", "survival-world")};
        registry.SelectedIndex = 0;
        poll();
    }

    // The sessions are read first and then linked to the servers; startLobby calls this before
    // checking Running, so a server just started is seen.
    void poll()
    {
        registry.RefreshSessions();
        registry.LinkSessions();
    }

    // Shows each held entry as the window would, to compare against plain name lists.
    QStringList shown(TPlayerList list) const
    {
        QStringList names;
        for (const TPlayerEntry& entry : lists.Entries(list))
            names.append(PlayerLists::ShownText(list, entry));
        return names;
    }
};

// Indexed by the int value of TPlayerList, as the rows pass it; slot 0 is unused, and the order
// must match the enum or tests would read the wrong file.
const char* const Files[] = {"", "whitelist.json", "ops.json", "banned-players.json", "banned-ips.json"};

} // namespace

// The whitelist, operators and bans of a server on the test host: reading the four files, changes
// by file while the server is stopped (or with Shift), by console command while it runs against
// the stand-in server, the rights and the refusals of bad names.
class PlayerListsHostTest : public QObject
{
    Q_OBJECT

private:
    TestHost m_host;
    TestSession m_session;

    // Reads a list file straight from the host, past PlayerLists, so checks see what is really on
    // disk.
    QString file(const QString& name, const QString& folder = "lobby")
    {
        QByteArray out;
        m_host.shell("cat ~/Servers/" + folder + "/" + name, &out);
        return QString::fromUtf8(out);
    }

    // The content travels as base64 so quotes, newlines and braces cannot break the single-quoted
    // shell command; printf '%s' adds no newline, so the file holds exactly the given bytes.
    void writeFile(const QString& name, const QByteArray& text)
    {
        QCOMPARE(m_host.shell("printf '%s' '" + QString::fromUtf8(text.toBase64()) +
                              "' | base64 -d > ~/Servers/lobby/" + name),
                 0);
    }

    // Polls every 100 ms until the condition holds or the time runs out, then checks once more so
    // a condition met during the last wait is not missed.
    bool waitFor(const std::function<bool()>& condition, int ms = 10000)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms) {
            if (condition())
                return true;
            QTest::qWait(100);
        }
        return condition();
    }

    // Captures the lobby pane's whole history, from the first line, with wrapped lines joined; the
    // = prefix makes tmux match the session name exactly.
    QString pane()
    {
        QByteArray out;
        m_host.shell("tmux capture-pane -p -J -t '=lobby:' -S -", &out);
        return QString::fromUtf8(out);
    }

    void typeIntoLobby(const QString& line)
    {
        // -l sends the line literally and Enter follows as a separate key; the line is
        // single-quoted, so it must not contain a single quote.
        QCOMPARE(m_host.shell("tmux send-keys -t '=lobby:' -l '" + line + "' \\; send-keys -t '=lobby:' Enter"), 0);
    }

    void startLobby(ListsRig& rig)
    {
        QVERIFY(rig.lifecycle.StartServer("lobby"));
        // The server's ready line is awaited before polling, so the list actions that follow find
        // it running.
        QVERIFY(waitFor([&] { return pane().contains("For help, type"); }));
        rig.poll();
        QVERIFY(rig.registry.Servers[0].Running());
    }

    // Builds the exact layout Format writes for a one-entry list: four-space indents and a
    // trailing newline.
    static QString oneEntry(const QString& fields) { return "[\n    {\n" + fields + "\n    }\n]\n"; }

private slots:
    void initTestCase()
    {
        QString error;
        if (!TestHost::load(m_host, &error) || !m_session.open(m_host, &error))
            QFAIL(qPrintable(error));
    }

    void init()
    {
        QVERIFY(m_host.resetTree());
        // Up to 50 checks 0.1 s apart; exits 0 as soon as tmux ls fails, meaning no server is
        // left, and 1 if one still runs after about five seconds.
        QCOMPARE(m_host.shell("for i in $(seq 50); do tmux ls >/dev/null 2>&1 || exit 0; sleep 0.1; done; exit 1"), 0);
    }

    void cleanupTestCase()
    {
        m_host.shell("tmux kill-server");
        m_session.close();
    }

    // One command for the four files, whatever state they are in.
    void loadReadsTheFourFilesInOneCommand()
    {
        // Sets up every state at once: a valid whitelist, an ops file that is not JSON, bans with
        // trailing blank lines and no IP ban file.
        writeFile("whitelist.json", "[\n  {\n    \"uuid\": \"u1\",\n    \"name\": \"Alex\"\n  },\n  {\n    \"name\": "
                                    "\"Steve\"\n  }\n]");
        writeFile("ops.json", "this is { not json");
        writeFile("banned-players.json",
                  "[{\"name\": \"Griefer42\", \"expires\": \"forever\"}, {\"name\": \"NoDate\"}]\n\n");
        QCOMPARE(m_host.shell("rm ~/Servers/lobby/banned-ips.json"), 0);
        ListsRig rig(*m_session.runner);
        // Reset after the rig's own polling, so only the load's commands are counted.
        rig.runner.reset();
        QVERIFY(rig.lists.LoadPlayerLists());
        QCOMPARE(rig.runner.count(), 1);
        QCOMPARE(rig.shown(TPlayerList::Whitelist), (QStringList{"Alex", "Steve"}));
        // An ops file that is not JSON shows as empty without failing the load.
        QCOMPARE(rig.shown(TPlayerList::Operators), QStringList());
        QCOMPARE(rig.shown(TPlayerList::BannedPlayers), (QStringList{"Griefer42", "NoDate"}));
        QCOMPARE(rig.shown(TPlayerList::BannedIps), QStringList());
        const QList<TPlayerEntry>& bans = rig.lists.Entries(TPlayerList::BannedPlayers);
        QCOMPARE(PlayerLists::SecondText(TPlayerList::BannedPlayers, bans[0]), QString("forever"));
        QCOMPARE(PlayerLists::SecondText(TPlayerList::BannedPlayers, bans[1]), QString("Not Found"));

        // The folder of another server (not its ID).
        QCOMPARE(m_host.shell("printf '[{\"name\":\"Zoe\"}]' > ~/Servers/survival-world/whitelist.json"), 0);
        // Selecting the second server makes the next load read its folder, survival-world, not its
        // ID, survival.
        rig.registry.SelectedIndex = 1;
        QVERIFY(rig.lists.LoadPlayerLists());
        QCOMPARE(rig.shown(TPlayerList::Whitelist), QStringList{"Zoe"});
    }

    // While the server is stopped, adding writes the file (one command), the same name twice gives
    // two entries, and deleting a row writes it again.
    void fileModeWhileStopped_data()
    {
        QTest::addColumn<int>("list");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("fields");
        QTest::newRow("whitelist") << int(TPlayerList::Whitelist) << "Steve"
                                   << "        \"name\": \"Steve\"";
        QTest::newRow("operators") << int(TPlayerList::Operators) << "Steve"
                                   << "        \"name\": \"Steve\"";
        QTest::newRow("banned players") << int(TPlayerList::BannedPlayers) << "Steve"
                                        << "        \"name\": \"Steve\",\n        \"expires\": \"forever\"";
        // The spaces typed around the address are trimmed before it is written; both ban lists
        // gain expires forever on entries added here.
        QTest::newRow("banned ips") << int(TPlayerList::BannedIps) << " 203.0.113.7 "
                                    << "        \"ip\": \"203.0.113.7\",\n        \"expires\": \"forever\"";
    }

    void fileModeWhileStopped()
    {
        QFETCH(int, list);
        QFETCH(QString, typed);
        QFETCH(QString, fields);
        const TPlayerList which = TPlayerList(list);
        const QString name = Files[list];
        ListsRig rig(*m_session.runner);
        QVERIFY(rig.lists.LoadPlayerLists());

        rig.runner.reset();
        // One answer per AddPlayer call, so the same name is added twice.
        rig.ui.texts = {typed, typed};
        QVERIFY(rig.lists.AddPlayer(which, false));
        // Each change in file mode costs one command.
        QCOMPARE(rig.runner.count(), 1);
        QCOMPARE(file(name), oneEntry(fields));
        QCOMPARE(rig.ui.asked.size(), 1);
        // The input box uses the list's own AskTitle and AskPrompt.
        QCOMPARE(rig.ui.asked[0],
                 QString(PlayerLists::Info(which).AskTitle) + "|" + PlayerLists::Info(which).AskPrompt);

        QVERIFY(rig.lists.AddPlayer(which, false));
        QCOMPARE(rig.runner.count(), 2);
        QCOMPARE(rig.lists.Entries(which).size(), 2);
        // The second add of the same name is not merged; the file holds two identical entries.
        QCOMPARE(file(name), "[\n    {\n" + fields + "\n    },\n    {\n" + fields + "\n    }\n]\n");
        QCOMPARE(rig.runner.count("send-keys"), 0);

        // Removal is by row index, here the second row, and writes the file again.
        QVERIFY(rig.lists.RemovePlayer(which, 1, false));
        QCOMPARE(rig.runner.count(), 3);
        QCOMPARE(file(name), oneEntry(fields));
        QCOMPARE(rig.lists.Entries(which).size(), 1);
        QVERIFY(rig.lists.RemovePlayer(which, 0, false));
        // Removing the last row leaves the file as [] and a newline, not deleted.
        QCOMPARE(file(name), QString("[]\n"));
        QVERIFY(rig.lists.Entries(which).isEmpty());
    }

    // Adding while nothing was loaded, and to a file that does not exist yet.
    void fileModeCreatesTheFile()
    {
        // Nothing is loaded first and ops.json is missing; the add still succeeds and creates the
        // file.
        QCOMPARE(m_host.shell("rm ~/Servers/lobby/ops.json"), 0);
        ListsRig rig(*m_session.runner);
        rig.ui.texts = {QString("Alex")};
        QVERIFY(rig.lists.AddPlayer(TPlayerList::Operators, false));
        QCOMPARE(file("ops.json"), oneEntry("        \"name\": \"Alex\""));
    }

    // The file's other entries and fields stay as they were, in their order.
    void fileModeKeepsOtherFields()
    {
        // The existing entry's extra fields are kept in their order while its indentation changes
        // to four spaces.
        writeFile("ops.json", "[\n  {\n    \"uuid\": \"9c1c\",\n    \"name\": \"Alex\",\n    \"level\": 4,\n    "
                              "\"bypassesPlayerLimit\": false\n  }\n]");
        ListsRig rig(*m_session.runner);
        QVERIFY(rig.lists.LoadPlayerLists());
        rig.ui.texts = {QString("Steve")};
        QVERIFY(rig.lists.AddPlayer(TPlayerList::Operators, false));
        QCOMPARE(file("ops.json"),
                 QString("[\n    {\n        \"uuid\": \"9c1c\",\n        \"name\": \"Alex\",\n        "
                         "\"level\": 4,\n        \"bypassesPlayerLimit\": false\n    },\n    {\n"
                         "        \"name\": \"Steve\"\n    }\n]\n"));
    }

    // Someone changed the file since it was read: the change goes into what it holds now.
    void fileChangedSinceItWasRead()
    {
        ListsRig rig(*m_session.runner);
        QVERIFY(rig.lists.LoadPlayerLists());
        // The file is changed behind the rig after it was loaded.
        writeFile("whitelist.json", "[{\"name\": \"Other\"}]");
        rig.runner.reset();
        rig.ui.texts = {QString("Steve")};
        QVERIFY(rig.lists.AddPlayer(TPlayerList::Whitelist, false));
        QCOMPARE(rig.shown(TPlayerList::Whitelist), (QStringList{"Other", "Steve"}));
        QCOMPARE(
            file("whitelist.json"),
            QString("[\n    {\n        \"name\": \"Other\"\n    },\n    {\n        \"name\": \"Steve\"\n    }\n]\n"));
        // The write that found the file changed, the read, the write.
        QCOMPARE(rig.runner.count(), 3);

        // A removal finds its entry where it is now; one already gone leaves the file alone.
        writeFile("whitelist.json", "[{\"name\": \"New\"}, {\"name\": \"Other\"}, {\"name\": \"Steve\"}]");
        QVERIFY(rig.lists.RemovePlayer(TPlayerList::Whitelist, 0, false)); // Other
        QCOMPARE(
            file("whitelist.json"),
            QString("[\n    {\n        \"name\": \"New\"\n    },\n    {\n        \"name\": \"Steve\"\n    }\n]\n"));
        // The file now lacks Steve, so removing row 1 finds nothing to remove: the file keeps its
        // exact text and the held list is read again.
        writeFile("whitelist.json", "[{\"name\": \"New\"}]");
        QVERIFY(rig.lists.RemovePlayer(TPlayerList::Whitelist, 1, false)); // Steve, gone meanwhile
        QCOMPARE(file("whitelist.json"), QString("[{\"name\": \"New\"}]"));
        QCOMPARE(rig.shown(TPlayerList::Whitelist), QStringList{"New"});
    }

    // A file that is there but is not a JSON list is not written over; a failed write says so.
    void fileModeFailures()
    {
        // A file that exists but is not a JSON list is refused, not written over.
        writeFile("banned-ips.json", "<<< half-edited >>>");
        ListsRig rig(*m_session.runner);
        QVERIFY(rig.lists.LoadPlayerLists());
        rig.ui.texts = {QString("10.0.0.1")};
        const Result<> refused = rig.lists.AddPlayer(TPlayerList::BannedIps, false);
        QCOMPARE(refused.status(), TResultStatus::Failed);
        QVERIFY(refused.text().contains("banned-ips.json does not hold a JSON list"));
        QCOMPARE(file("banned-ips.json"), QString("<<< half-edited >>>"));

        // With the folder not writable the save fails; write permission is restored before any
        // check so a failing check does not leave the folder locked for later tests.
        QCOMPARE(m_host.shell("chmod a-w ~/Servers/lobby"), 0);
        rig.ui.texts = {QString("Steve")};
        const Result<> failed = rig.lists.AddPlayer(TPlayerList::Whitelist, false);
        m_host.shell("chmod u+w ~/Servers/lobby");
        QCOMPARE(failed.status(), TResultStatus::Failed);
        QCOMPARE(failed.title(), QString("Could not save whitelist.json"));
        QVERIFY2(failed.text().contains("could not be written"), qPrintable(failed.text()));
        // A failed save leaves both the file and the held list as they were.
        QCOMPARE(file("whitelist.json"), QString("[]"));
        QVERIFY(rig.shown(TPlayerList::Whitelist).isEmpty());
    }

    void rights_data()
    {
        QTest::addColumn<int>("list");
        QTest::addColumn<bool>("add");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("whitelist add") << int(TPlayerList::Whitelist) << true
                                       << "You are not allowed to change the whitelist.";
        QTest::newRow("whitelist remove")
            << int(TPlayerList::Whitelist) << false << "You are not allowed to change the whitelist.";
        QTest::newRow("operators add") << int(TPlayerList::Operators) << true << "You are not allowed to change OPs.";
        QTest::newRow("operators remove")
            << int(TPlayerList::Operators) << false << "You are not allowed to change OPs.";
        QTest::newRow("ban") << int(TPlayerList::BannedPlayers) << true << "You are not allowed to ban players.";
        QTest::newRow("pardon") << int(TPlayerList::BannedPlayers) << false << "You are not allowed to unban players.";
        QTest::newRow("ban ip") << int(TPlayerList::BannedIps) << true << "You are not allowed to ban IPs.";
        // Pardoning an IP gives the same refusal text as pardoning a player.
        QTest::newRow("pardon ip") << int(TPlayerList::BannedIps) << false << "You are not allowed to unban players.";
    }

    // Without the right, nothing is asked, sent or written.
    void rights()
    {
        QFETCH(int, list);
        QFETCH(bool, add);
        QFETCH(QString, refusal);
        const TPlayerList which = TPlayerList(list);
        // The entry has both a name and an IP, so row 0 exists whichever list is removed from.
        writeFile(Files[list], "[{\"name\": \"Alex\", \"ip\": \"10.0.0.1\"}]");
        // Every right but the one needed.
        TServAccessSet actions = allActions();
        // BansChange guards both ban lists, so removing it covers players and IPs alike.
        actions.Exclude(which == TPlayerList::Whitelist   ? TServAccess::WhiteListChange
                        : which == TPlayerList::Operators ? TServAccess::OPsChange
                                                          : TServAccess::BansChange);
        ListsRig rig(*m_session.runner, actions);
        QVERIFY(rig.lists.LoadPlayerLists());
        rig.runner.reset();
        rig.ui.texts = {QString("Steve")};
        const Result<> outcome = add ? rig.lists.AddPlayer(which, false) : rig.lists.RemovePlayer(which, 0, false);
        QVERIFY(outcome.refused());
        QCOMPARE(outcome.title(), QString("Access error"));
        QCOMPARE(outcome.text(), refusal);
        if (!add)
            QCOMPARE(rig.lists.CheckRemoveRight(which).text(), refusal);
        QVERIFY(rig.ui.asked.isEmpty());
        QCOMPARE(rig.runner.count(), 0);
    }

    void badNames_data()
    {
        QTest::addColumn<int>("list");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty name") << int(TPlayerList::Whitelist) << ""
                                    << "No name was entered";
        // Only spaces count as no name, so the text is trimmed before it is checked.
        QTest::newRow("blank name") << int(TPlayerList::Operators) << "   "
                                    << "No name was entered";
        QTest::newRow("name and reason") << int(TPlayerList::BannedPlayers) << "Steve griefed a lot"
                                         << "holds a space";
        QTest::newRow("line break") << int(TPlayerList::Whitelist) << "Steve\nop Eve"
                                    << "control characters";
        QTest::newRow("not an address") << int(TPlayerList::BannedIps) << "Steve"
                                        << "is not an IPv4 or IPv6 address";
        QTest::newRow("empty address") << int(TPlayerList::BannedIps) << ""
                                       << "No address was entered";
    }

    // Refused before anything reaches the file or the console, running or not.
    void badNames()
    {
        QFETCH(int, list);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        const TPlayerList which = TPlayerList(list);
        ListsRig rig(*m_session.runner);
        // The check comes before the choice between file and console, so both Shift values fail
        // the same way with no command sent.
        for (const bool shift : {false, true}) {
            rig.runner.reset();
            rig.ui.texts = {typed};
            const Result<> outcome = rig.lists.AddPlayer(which, shift);
            QCOMPARE(outcome.status(), TResultStatus::Failed);
            QCOMPARE(outcome.title(), QString(PlayerLists::Info(which).AskTitle));
            QVERIFY2(outcome.text().contains(message), qPrintable(outcome.text()));
            QCOMPARE(rig.runner.count(), 0);
        }
        // After both refused attempts the file still holds [] as reset left it.
        QCOMPARE(file(Files[list]), QString("[]"));
    }

    // A name that is not a Java edition name is taken only after a question.
    void unusualNameAsksFirst()
    {
        ListsRig rig(*m_session.runner);
        // Refusing the question cancels the add, asked once, and leaves the file untouched; with
        // the answer switched to yes the same name is added.
        rig.ui.answer = false;
        rig.ui.texts = {QString("VeryLongBedrockPlayer"), QString("VeryLongBedrockPlayer")};
        QCOMPARE(rig.lists.AddPlayer(TPlayerList::Whitelist, false).status(), TResultStatus::Cancelled);
        QCOMPARE(rig.ui.questions.size(), 1);
        QVERIFY(rig.ui.questions[0].startsWith("Add to whitelist|\"VeryLongBedrockPlayer\" is not a Java edition"));
        QCOMPARE(file("whitelist.json"), QString("[]"));
        rig.ui.answer = true;
        QVERIFY(rig.lists.AddPlayer(TPlayerList::Whitelist, false));
        QCOMPARE(file("whitelist.json"), oneEntry("        \"name\": \"VeryLongBedrockPlayer\""));

        // Cancel in the input box ends it.
        rig.ui.texts.clear();
        QCOMPARE(rig.lists.AddPlayer(TPlayerList::Whitelist, false).status(), TResultStatus::Cancelled);
    }

    // While the server runs, the change is typed into its console; the server writes its file and
    // the lists are read once it has.
    void consoleModeWhileRunning_data()
    {
        QTest::addColumn<int>("list");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("added");
        QTest::addColumn<QString>("removed");
        QTest::newRow("whitelist") << int(TPlayerList::Whitelist) << "Steve"
                                   << "Added Steve to the whitelist"
                                   << "Removed Steve from the whitelist";
        QTest::newRow("operators") << int(TPlayerList::Operators) << "Steve"
                                   << "Made Steve a server operator"
                                   << "Made Steve no longer a server operator";
        QTest::newRow("banned players") << int(TPlayerList::BannedPlayers) << "Steve"
                                        << "Banned Steve: Banned by an operator."
                                        << "Unbanned Steve";
        QTest::newRow("banned ips") << int(TPlayerList::BannedIps) << "203.0.113.7"
                                    << "Banned IP 203.0.113.7: Banned by an operator."
                                    << "Unbanned IP 203.0.113.7";
    }

    void consoleModeWhileRunning()
    {
        QFETCH(int, list);
        QFETCH(QString, typed);
        QFETCH(QString, added);
        QFETCH(QString, removed);
        const TPlayerList which = TPlayerList(list);
        ListsRig rig(*m_session.runner);
        startLobby(rig);
        QVERIFY(rig.lists.LoadPlayerLists());

        rig.runner.reset();
        rig.ui.texts = {typed};
        QVERIFY(rig.lists.AddPlayer(which, false));
        // The server writes its own confirmation line to the console once it has made the change.
        QVERIFY(waitFor([&] { return pane().contains(added); }));
        // One command: typed into the console, the lists read once the file changed, the console.
        QCOMPARE(rig.runner.count(), 1);
        QCOMPARE(rig.runner.count("send-keys"), 1);
        // The entry shown is the one the server wrote, read back after its file changed.
        QCOMPARE(rig.shown(which), QStringList{typed});
        // The server's own entry, with its own fields.
        QVERIFY(rig.lists.Entries(which)[0].HasField(which == TPlayerList::BannedIps ? "created" : "uuid"));

        rig.runner.reset();
        QVERIFY(rig.lists.RemovePlayer(which, 0, false));
        QVERIFY(waitFor([&] { return pane().contains(removed); }));
        QCOMPARE(rig.runner.count(), 1);
        QVERIFY(rig.shown(which).isEmpty());
        // After removal the server's file no longer names the player.
        QVERIFY(!file(Files[list]).contains(typed));
    }

    // Shift held while the server runs: the file is written and nothing is typed into the console.
    void shiftWhileRunningEditsTheFile()
    {
        ListsRig rig(*m_session.runner);
        startLobby(rig);
        QVERIFY(rig.lists.LoadPlayerLists());
        rig.runner.reset();
        rig.ui.texts = {QString("Steve")};
        QVERIFY(rig.lists.AddPlayer(TPlayerList::Whitelist, true));
        QCOMPARE(rig.runner.count(), 1);
        QCOMPARE(rig.runner.count("send-keys"), 0);
        QCOMPARE(file("whitelist.json"), oneEntry("        \"name\": \"Steve\""));
        // Nothing was typed into the console, so its pane shows no whitelist command.
        QVERIFY(!pane().contains("whitelist add"));

        QVERIFY(rig.lists.RemovePlayer(TPlayerList::Whitelist, 0, true));
        QCOMPARE(rig.runner.count("send-keys"), 0);
        QCOMPARE(file("whitelist.json"), QString("[]\n"));
    }

    // A name typed into the console is one literal word: quotes and shell characters reach the
    // server as they are, and an entry that cannot be one word is not sent.
    void consoleNamesAreLiteral()
    {
        ListsRig rig(*m_session.runner);
        startLobby(rig);
        // The name contains command substitution, quotes and a semicolon; it is Unusual, so one
        // question is asked and the default yes accepts it.
        rig.ui.texts = {QString("a$(touch${IFS}x)';\"b")};
        QVERIFY(rig.lists.AddPlayer(TPlayerList::Whitelist, false));
        QCOMPARE(rig.ui.questions.size(), 1);
        QVERIFY(waitFor([&] { return pane().contains("whitelist add a$(touch${IFS}x)';\"b"); }));
        // No file x appears in the home or server folder, so nothing in the name was run by a
        // shell.
        QCOMPARE(m_host.shell("test ! -e ~/x && test ! -e ~/Servers/lobby/x"), 0);

        // An entry holding a space cannot be sent as one console word: removal is refused with a
        // hint to hold Shift and no command is sent, while with Shift the file is written.
        writeFile("banned-players.json", "[{\"name\": \"Two Words\"}]");
        QVERIFY(rig.lists.LoadPlayerLists());
        rig.runner.reset();
        const Result<> refused = rig.lists.RemovePlayer(TPlayerList::BannedPlayers, 0, false);
        QCOMPARE(refused.status(), TResultStatus::Failed);
        QVERIFY(refused.text().contains("Hold Shift"));
        QCOMPARE(rig.runner.count(), 0);
        QVERIFY(rig.lists.RemovePlayer(TPlayerList::BannedPlayers, 0, true));
        QCOMPARE(file("banned-players.json"), QString("[]\n"));
    }

    // Opening the tab: the lists and the online players in one command.
    void listsAndOnlinePlayersInOneCommand()
    {
        ListsRig rig(*m_session.runner);
        rig.runner.reset();
        // Even with the server stopped this is one command, and Running is false.
        const Result<TOnlinePlayers> stopped = rig.lists.LoadWithOnlinePlayers();
        QVERIFY(stopped);
        QVERIFY(!stopped.value().Running);
        QCOMPARE(rig.runner.count(), 1);

        startLobby(rig);
        writeFile("whitelist.json", "[{\"name\": \"Alex\"}]");
        // These console lines make the server report the players joining, which the test waits
        // for.
        typeIntoLobby("#join Steve");
        typeIntoLobby("#join Alex");
        QVERIFY(waitFor([&] { return pane().contains("Alex joined the game"); }));
        rig.runner.reset();
        const Result<TOnlinePlayers> running = rig.lists.LoadWithOnlinePlayers();
        QVERIFY(running);
        QCOMPARE(rig.runner.count(), 1);
        QVERIFY(running.value().Running);
        // The online players come back in the order they joined.
        QCOMPARE(running.value().Players, (QStringList{"Steve", "Alex"}));
        QCOMPARE(rig.shown(TPlayerList::Whitelist), QStringList{"Alex"});
        // The same command also brought back the console text.
        QVERIFY(rig.console.LastConsoleText().contains("Alex joined the game"));
    }

    // Ban and Kick of an online player, with their rights.
    void banAndKickOnlinePlayers()
    {
        ListsRig rig(*m_session.runner);
        startLobby(rig);
        typeIntoLobby("#join Steve");
        typeIntoLobby("#join Alex");
        QVERIFY(waitFor([&] { return pane().contains("Alex joined the game"); }));

        rig.runner.reset();
        const Result<TOnlinePlayers> kicked = rig.lists.KickPlayer("Alex");
        QVERIFY(kicked);
        // Typed, then the lists with the console, in one command.
        QCOMPARE(rig.runner.count(), 1);
        QCOMPARE(rig.runner.count("send-keys"), 1);
        QVERIFY(waitFor([&] { return pane().contains("Kicked Alex: Kicked by an operator"); }));
        // The kick shows up in the players list only after the server handles it, so the list is
        // polled until just Steve remains.
        QVERIFY(waitFor([&] { return rig.lists.LoadWithOnlinePlayers().value().Players == QStringList{"Steve"}; }));

        const Result<TOnlinePlayers> banned = rig.lists.BanOnlinePlayer("Steve");
        QVERIFY(banned);
        QCOMPARE(rig.shown(TPlayerList::BannedPlayers), QStringList{"Steve"});
        QVERIFY(file("banned-players.json").contains("\"name\": \"Steve\""));
        QVERIFY(waitFor([&] { return rig.lists.LoadWithOnlinePlayers().value().Players.isEmpty(); }));
    }

    void onlineRights_data()
    {
        QTest::addColumn<bool>("ban");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("ban") << true << "You are not allowed to ban players.";
        QTest::newRow("kick") << false << "You are not allowed to kick players.";
    }

    void onlineRights()
    {
        QFETCH(bool, ban);
        QFETCH(QString, refusal);
        TServAccessSet actions = allActions();
        actions.Exclude(ban ? TServAccess::BansChange : TServAccess::KickPlayer);
        ListsRig rig(*m_session.runner, actions);
        // A session and its link are set by hand, so the server counts as running without being
        // started and the right check is reached with no command sent.
        rig.registry.Sessions = {{"lobby", QDateTime::currentDateTime()}};
        rig.registry.Servers[0].SessionIndex = 0;
        rig.runner.reset();
        const Result<TOnlinePlayers> outcome = ban ? rig.lists.BanOnlinePlayer("Steve") : rig.lists.KickPlayer("Steve");
        QVERIFY(outcome.refused());
        QCOMPARE(outcome.text(), refusal);
        QCOMPARE(rig.runner.count(), 0);
    }
};

QTEST_GUILESS_MAIN(PlayerListsHostTest)
#include "PlayerListsHostTest.moc"
