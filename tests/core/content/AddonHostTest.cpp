/*
 * Runs the add-on manager against a test host over a real session. A CountingRunner checks the
 * shell commands it issues, and direct shell commands on the host check the resulting files. Each
 * test starts from a reset host tree with a fresh runner, file and server objects, an empty
 * access, and a FakeContentUi whose queued texts and confirms answer its prompts. It then opens
 * the lobby's plugins tab. open loads the list and then resets the command count, so counts in a
 * test cover only the actions that follow.
 */
#include "core/access/TAccess.h"
#include "core/content/AddonKinds.h"
#include "core/content/AddonManager.h"
#include "core/remotefs/RemoteFiles.h"
#include "core/servers/ServerRegistry.h"
#include "CountingRunner.h"
#include "FakeContentUi.h"
#include "HttpResponder.h"
#include "TestSession.h"

#include <QtTest>

#include <memory>

namespace {

// Marks each entry + when enabled and - when disabled, so expected lists read like the screen.
QStringList shown(const TAddonList& list)
{
    QStringList entries;
    for (const TAddonEntry& entry : list.Entries)
        entries << (entry.Enabled ? "+" : "-") + entry.Name;
    return entries;
}

// An access that allows every page and the given actions on every server.
TAccess accessWith(TServAccessSet actions)
{
    TAccess access;
    access.Enabled = true;
    access.FDefaultAccess.ViewServer = true;
    // Every page is open; only SettingsAccess varies between tests.
    access.FDefaultAccess.PagesAccess = TServPageAccessSet::FirstN(TServerAccess::PageCount);
    access.FDefaultAccess.SettingsAccess = actions;
    return access;
}

} // namespace

// The add-on manager against the test host: lobby (plugins/SpawnTools-1.2.jar and
// plugins_disabled/OldChat-0.9.jar) and creative (mods/ExampleMod-1.0.jar, an empty mods_disabled/).
class AddonHostTest : public QObject
{
    Q_OBJECT

private:
    TestHost m_host;
    TestSession m_session;
    // Wraps the session's runner to count commands; it is recreated for each test.
    std::unique_ptr<CountingRunner> m_runner;
    std::unique_ptr<RemoteFiles> m_files;
    std::unique_ptr<ServerRegistry> m_registry;
    TAccess m_access; // not Enabled: everything is allowed
    // Holds the queued answers for prompts and records every question asked.
    FakeContentUi m_ui;
    std::unique_ptr<AddonManager> m_addons;

    void open(const QString& id, int kind)
    {
        m_registry->SelectedIndex = m_registry->SearchServerID(id);
        // A negative index means the id was not found.
        QVERIFY(m_registry->SelectedIndex >= 0);
        m_addons->SetTab(kind);
        QVERIFY(m_addons->LoadAddonList().ok());
        // Loading took one command; resetting keeps it out of the counts that follow.
        m_runner->reset();
    }

    QByteArray hostFile(const QString& relative)
    {
        // Reads the host file directly, without the code under test.
        QByteArray out;
        m_host.shell("cat ~/Servers/" + relative, &out);
        return out;
    }

    bool exists(const QString& relative) { return m_host.shell("[ -e ~/Servers/" + relative + " ]") == 0; }

    QString listing(const QString& relative)
    {
        QByteArray out;
        // Lists all entries, hidden ones included, on one line separated by spaces; an empty
        // folder gives an empty string.
        m_host.shell("cd ~/Servers/" + relative + " && ls -A | tr '\\n' ' '", &out);
        return QString::fromUtf8(out).trimmed();
    }

private slots:
    void initTestCase()
    {
        QString error;
        // load and open fill error on failure; open is skipped once load fails.
        if (!TestHost::load(m_host, &error) || !m_session.open(m_host, &error))
            QFAIL(qPrintable(error));
    }

    void init()
    {
        // Each test starts from the same host tree.
        QVERIFY(m_host.resetTree());
        m_runner = std::make_unique<CountingRunner>(*m_session.runner);
        m_files = std::make_unique<RemoteFiles>(*m_runner);
        m_registry = std::make_unique<ServerRegistry>(*m_runner, *m_files);
        m_registry->ReloadServers(m_access);
        // Tests assign to m_access after the manager is built, and the refusals show that the
        // manager acts on the new value.
        m_access = TAccess();
        // Clears queued answers and recorded questions left by the previous test.
        m_ui = FakeContentUi();
        m_addons = std::make_unique<AddonManager>(*m_runner, *m_registry, m_access, m_ui);
        open("lobby", AddonKinds::Plugins);
    }

    void cleanup()
    {
        // Ends every tmux session on the host before the next test.
        m_host.shell("tmux kill-server");
        m_addons.reset();
        m_registry.reset();
    }

    // Both folders, the folder test and the server's state in one command; disabled add-ons first.
    void list()
    {
        QVERIFY(m_addons->LoadAddonList().ok());
        QCOMPARE(m_runner->count(), 1);
        QVERIFY(m_addons->List().Configured);
        QVERIFY(!m_addons->List().Running);
        QCOMPARE(shown(m_addons->List()), QStringList({"-OldChat-0.9.jar", "+SpawnTools-1.2.jar"}));
        QCOMPARE(m_addons->AddonFolder(), QString("~/Servers/lobby/plugins"));

        // Folders, hidden files and links to folders are no add-ons; other names are listed as they are.
        QCOMPARE(m_host.shell("cd ~/Servers/lobby/plugins && mkdir SpawnTools && touch .lock 'Odd (1) $x.jar' && "
                              "ln -s SpawnTools linked && ln -s SpawnTools-1.2.jar alias.jar"),
                 0);
        // Running the lobby's service script makes the next load report Running.
        QCOMPARE(m_host.shell("~/Servers/Services/lobby.sh"), 0);
        QVERIFY(m_addons->LoadAddonList().ok());
        QVERIFY(m_addons->List().Running);
        // Neither the SpawnTools folder, .lock, nor linked (a link to a folder) appears.
        // alias.jar, a link to a file, does appear.
        QCOMPARE(shown(m_addons->List()),
                 QStringList({"-OldChat-0.9.jar", "+alias.jar", "+SpawnTools-1.2.jar", "+Odd (1) $x.jar"}));
    }

    void notConfigured_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("prepare");
        QTest::addColumn<QStringList>("entries");
        // Only the disabled folder exists, so the list is not configured yet still shows that
        // folder's contents.
        QTest::newRow("only plugins_disabled")
            << "creative" << int(AddonKinds::Plugins)
            << "mkdir ~/Servers/creative/plugins_disabled && touch ~/Servers/creative/plugins_disabled/Old.jar"
            << QStringList{"-Old.jar"};
        // true is a no-op command; the lobby simply has no mods folder.
        QTest::newRow("no mods folder") << "lobby" << int(AddonKinds::Mods) << "true" << QStringList{};
        // With the server folder gone, nothing is listed and the list is not configured.
        QTest::newRow("server folder gone")
            << "lobby" << int(AddonKinds::Datapacks) << "rm -r ~/Servers/lobby" << QStringList{};
    }

    void notConfigured()
    {
        QFETCH(QString, id);
        QFETCH(int, kind);
        QFETCH(QString, prepare);
        QFETCH(QStringList, entries);
        // Each row prepares the host before open loads the list.
        QCOMPARE(m_host.shell(prepare), 0);
        open(id, kind);
        QVERIFY(!m_addons->List().Configured);
        QCOMPARE(shown(m_addons->List()), entries);
    }

    // Unticking with no mods_disabled folder yet makes it; ticking moves back; one command each.
    void toggle()
    {
        // Removing mods_disabled first checks that unticking creates it.
        QCOMPARE(m_host.shell("rmdir ~/Servers/creative/mods_disabled"), 0);
        open("creative", AddonKinds::Mods);
        // The bytes before the move are compared after each move, showing the file moved
        // unchanged.
        const QByteArray jar = hostFile("creative/mods/ExampleMod-1.0.jar");
        QVERIFY(m_addons->Toggle("ExampleMod-1.0.jar", false).ok());
        QCOMPARE(m_runner->count(), 1);
        QCOMPARE(listing("creative/mods"), QString());
        QCOMPARE(hostFile("creative/mods_disabled/ExampleMod-1.0.jar"), jar);
        QCOMPARE(shown(m_addons->List()), QStringList({"-ExampleMod-1.0.jar"}));

        QVERIFY(m_addons->Toggle("ExampleMod-1.0.jar", true).ok());
        QCOMPARE(hostFile("creative/mods/ExampleMod-1.0.jar"), jar);
        QCOMPARE(listing("creative/mods_disabled"), QString());

        // Data packs switch between world/datapacks and world/datapacks_disabled.
        open("lobby", AddonKinds::Datapacks);
        QVERIFY(m_addons->Toggle("velmora-tools.zip", false).ok());
        QVERIFY(exists("lobby/world/datapacks_disabled/velmora-tools.zip"));
    }

    // A failed move says why and changes nothing; a name in the other folder already is never replaced.
    void toggleFailures()
    {
        // A different file with the same name already waits in the disabled folder.
        QCOMPARE(m_host.shell("printf other > ~/Servers/lobby/plugins_disabled/SpawnTools-1.2.jar"), 0);
        const QByteArray jar = hostFile("lobby/plugins/SpawnTools-1.2.jar");
        Result<> moved = m_addons->Toggle("SpawnTools-1.2.jar", false);
        QVERIFY(!moved.ok());
        QCOMPARE(moved.title(), QString("An error occured"));
        QVERIFY2(moved.text().startsWith("The file could not be moved.\n\n") && moved.text().contains("already"),
                 qPrintable(moved.text()));
        // Neither copy is touched by the failed move.
        QCOMPARE(hostFile("lobby/plugins/SpawnTools-1.2.jar"), jar);
        QCOMPARE(hostFile("lobby/plugins_disabled/SpawnTools-1.2.jar"), QByteArray("other"));
        QCOMPARE(shown(m_addons->List()), QStringList({"-OldChat-0.9.jar", "+SpawnTools-1.2.jar"}));

        // Someone else took the file away meanwhile.
        QCOMPARE(m_host.shell("rm ~/Servers/lobby/plugins_disabled/OldChat-0.9.jar"), 0);
        moved = m_addons->Toggle("OldChat-0.9.jar", true);
        QVERIFY(!moved.ok());
        QVERIFY2(moved.text().contains("no longer there"), qPrintable(moved.text()));

        // The host's own error comes through.
        QCOMPARE(m_host.shell("rm ~/Servers/lobby/plugins_disabled/SpawnTools-1.2.jar && "
                              "chmod a-w ~/Servers/lobby/plugins"),
                 0);
        moved = m_addons->Toggle("SpawnTools-1.2.jar", false);
        // Write access is restored before any check, since a failing QVERIFY returns at once and
        // would otherwise leave the folder read-only.
        m_host.shell("chmod u+w ~/Servers/lobby/plugins");
        QVERIFY(!moved.ok());
        QVERIFY2(moved.text().contains("Permission denied"), qPrintable(moved.text()));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("toggle") << "toggle"
                                << "You are not allowed to toggle mods/plugins/addons/datapacks.";
        QTest::newRow("cloud download") << "download"
                                        << "You are not allowed to install mods/plugins/addons/datapacks.";
        QTest::newRow("delete") << "delete"
                                << "You are not allowed to remove plugins/mods/addons/datapacks.";
        QTest::newRow("unzip") << "unzip"
                               << "You are not allowed to install plugins/mods/addons/datapacks.";
        QTest::newRow("browse") << "browse"
                                << "You are not allowed to manage plugins/mods/addons/datapacks.";
    }

    // Each action without its right: the refusal, no question and no command.
    void refusals()
    {
        QFETCH(QString, action);
        QFETCH(QString, refusal);
        // Every right but the one asked for (Browse needs both install and remove).
        TServAccessSet rights = TServAccessSet::FirstN(TServerAccess::ActionCount);
        if (action == "toggle")
            rights.Exclude(TServAccess::ToggleMods);
        else if (action == "delete" || action == "browse")
            rights.Exclude(TServAccess::DeleteMods);
        else
            rights.Exclude(TServAccess::InstallMods);
        m_access = accessWith(rights);
        // Answers are queued as if the user agreed. An action that asked before checking rights
        // would then run a command and fail the count and asked checks.
        m_ui.confirms = {true};
        m_ui.texts = {"http://127.0.0.1:1/a.jar", "a.jar"};
        ResultBase result = Result<>::Done();
        if (action == "toggle")
            result = m_addons->Toggle("SpawnTools-1.2.jar", false);
        else if (action == "download")
            result = m_addons->CloudDownload();
        else if (action == "delete")
            result = m_addons->Delete("SpawnTools-1.2.jar", true);
        else if (action == "unzip")
            result = m_addons->Unzip("pack.zip", true);
        else
            result = m_addons->Browse();
        QVERIFY(result.refused());
        QCOMPARE(result.title(), QString("Access error"));
        QCOMPARE(result.text(), refusal);
        QCOMPARE(m_runner->count(), 0);
        QVERIFY(m_ui.asked.isEmpty());
    }

    void browse()
    {
        // Browse needs both install and delete rights, and only returns the folder without running
        // anything.
        m_access = accessWith({TServAccess::InstallMods, TServAccess::DeleteMods});
        const Result<QString> folder = m_addons->Browse();
        QVERIFY(folder.ok());
        QCOMPARE(folder.value(), QString("~/Servers/lobby/plugins"));
        QCOMPARE(m_runner->count(), 0);
    }

    // The host fetches the file into the enabled folder; the new list comes back with it.
    void cloudDownload()
    {
        HttpResponder web;
        // The responder answers this path with status 200 and the given body.
        web.answer("/dl/Fresh-2.0.jar", {200, "fresh plugin bytes", {}});
        // The first queued text answers the URL prompt, the second the file name prompt.
        m_ui.texts = {web.url("/dl/Fresh-2.0.jar"), "Fresh-2.0.jar"};
        const Result<> downloaded = m_addons->CloudDownload();
        QVERIFY2(downloaded.ok(), qPrintable(downloaded.text()));
        QCOMPARE(m_runner->count(), 1);
        // Each question is recorded as title|prompt|proposed text; the file name is proposed from
        // the URL's last segment.
        QCOMPARE(m_ui.asked, QStringList({"Download plugin|Enter the URL for the plugin to be installed|",
                                          "File Name|Enter the file name for the plugin|Fresh-2.0.jar"}));
        QCOMPARE(hostFile("lobby/plugins/Fresh-2.0.jar"), QByteArray("fresh plugin bytes"));
        // The new jar is listed after the existing ones.
        QCOMPARE(shown(m_addons->List()), QStringList({"-OldChat-0.9.jar", "+SpawnTools-1.2.jar", "+Fresh-2.0.jar"}));

        // On the mods tab the prompts name the kind; the file name's prompt stays the plugin's.
        open("creative", AddonKinds::Mods);
        m_ui.asked.clear();
        m_ui.texts = {web.url("/dl/Fresh-2.0.jar"), "Renamed.jar"};
        QVERIFY(m_addons->CloudDownload().ok());
        QCOMPARE(m_ui.asked.first(), QString("Download mod|Enter the URL for the mod to be installed|"));
        // The typed name Renamed.jar is used instead of the proposed one.
        QCOMPARE(hostFile("creative/mods/Renamed.jar"), QByteArray("fresh plugin bytes"));
    }

    // An error page is no add-on: the download fails, says why, and leaves nothing behind.
    void cloudDownloadFailures()
    {
        HttpResponder web;
        // The responder has no answer for this path; the failure text carries 404.
        m_ui.texts = {web.url("/dl/Missing.jar"), "Missing.jar"};
        const Result<> failed = m_addons->CloudDownload();
        QVERIFY(!failed.ok());
        QCOMPARE(failed.title(), QString("Download Failed"));
        QVERIFY2(failed.text().startsWith("The file could not be downloaded.\n\n") && failed.text().contains("404"),
                 qPrintable(failed.text()));
        // The failed download still took exactly one command.
        QCOMPARE(m_runner->count(), 1);
        // No partial file is left behind in the plugins folder.
        QCOMPARE(listing("lobby/plugins"), QString("SpawnTools-1.2.jar"));
        QCOMPARE(shown(m_addons->List()), QStringList({"-OldChat-0.9.jar", "+SpawnTools-1.2.jar"}));
    }

    void cloudDownloadAnswers_data()
    {
        QTest::addColumn<QStringList>("texts"); // a null entry cancels
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("proposed");
        // QString() is the null entry that cancels, unlike an empty typed answer.
        QTest::newRow("address cancelled") << QStringList{QString()} << int(TResultStatus::Cancelled) << "";
        // A blank address ends quietly as Ignored, not Failed.
        QTest::newRow("address empty") << QStringList{"  "} << int(TResultStatus::Ignored) << "";
        // An address ending in / proposes an empty name, and accepting that empty name ends as
        // Ignored.
        QTest::newRow("address ends with /, empty name accepted")
            << QStringList{"https://example.org/dl/", ""} << int(TResultStatus::Ignored) << "";
        QTest::newRow("name cancelled") << QStringList{"https://example.org/a.jar", QString()}
                                        << int(TResultStatus::Cancelled) << "a.jar";
        // A name containing a slash ends as Failed before any command.
        QTest::newRow("name with a slash")
            << QStringList{"https://example.org/a.jar", "../a.jar"} << int(TResultStatus::Failed) << "a.jar";
    }

    // Answers that end the download before any command.
    void cloudDownloadAnswers()
    {
        QFETCH(QStringList, texts);
        QFETCH(int, status);
        QFETCH(QString, proposed);
        m_ui.texts = texts;
        const Result<> result = m_addons->CloudDownload();
        QCOMPARE(int(result.status()), status);
        QCOMPARE(m_runner->count(), 0);
        // Only rows that reached the second prompt check the proposed name.
        if (texts.size() > 1)
            QCOMPARE(m_ui.asked.at(1), "File Name|Enter the file name for the plugin|" + proposed);
    }

    // Delete asks first; No keeps the file.
    void deleteAddon()
    {
        m_ui.confirms = {false};
        QCOMPARE(int(m_addons->Delete("OldChat-0.9.jar", false).status()), int(TResultStatus::Cancelled));
        QCOMPARE(m_ui.asked, QStringList({"Are you sure?|Are you sure you want to delete \"OldChat-0.9.jar\"|3"}));
        QCOMPARE(m_runner->count(), 0);
        QVERIFY(exists("lobby/plugins_disabled/OldChat-0.9.jar"));

        // An unticked add-on is deleted from the disabled folder.
        m_ui.confirms = {true};
        // false means the add-on is unticked, so it is deleted from plugins_disabled.
        QVERIFY(m_addons->Delete("OldChat-0.9.jar", false).ok());
        QCOMPARE(m_runner->count(), 1);
        QVERIFY(!exists("lobby/plugins_disabled/OldChat-0.9.jar"));
        QCOMPARE(shown(m_addons->List()), QStringList({"+SpawnTools-1.2.jar"}));

        // The host's reason when it cannot.
        QCOMPARE(m_host.shell("chmod a-w ~/Servers/lobby/plugins"), 0);
        m_ui.confirms = {true};
        // true targets the enabled folder, which was made read-only above.
        const Result<> failed = m_addons->Delete("SpawnTools-1.2.jar", true);
        m_host.shell("chmod u+w ~/Servers/lobby/plugins");
        QVERIFY(!failed.ok());
        QCOMPARE(failed.title(), QString("An error occured"));
        QVERIFY2(failed.text().startsWith("The file could not be deleted.\n\n") &&
                     failed.text().contains("Permission denied"),
                 qPrintable(failed.text()));
        QVERIFY(exists("lobby/plugins/SpawnTools-1.2.jar"));
    }

    // An archive is unpacked into the folder it lies in, ticked or not.
    void unzip()
    {
        // Builds pack.zip in plugins and old.zip in plugins_disabled, plus a copy named PACK.ZIP
        // and a bad.zip holding plain text.
        QCOMPARE(m_host.shell("cd ~/Servers/lobby && printf a > /tmp/vm-a.txt && printf b > /tmp/vm-b.txt && "
                              "(cd /tmp && zip -q ~/Servers/lobby/plugins/pack.zip vm-a.txt && "
                              "zip -q ~/Servers/lobby/plugins_disabled/old.zip vm-b.txt) && rm /tmp/vm-a.txt "
                              "/tmp/vm-b.txt && cp plugins/pack.zip plugins/PACK.ZIP && printf junk > plugins/bad.zip"),
                 0);
        // Reloads so the new archives are in the list, then resets the count.
        QVERIFY(m_addons->LoadAddonList().ok());
        m_runner->reset();
        QVERIFY(m_addons->Unzip("pack.zip", true).ok());
        QCOMPARE(m_runner->count(), 1);
        QCOMPARE(hostFile("lobby/plugins/vm-a.txt"), QByteArray("a"));
        // The extracted file shows up in the refreshed list as enabled.
        QVERIFY(shown(m_addons->List()).contains("+vm-a.txt"));
        QVERIFY(m_addons->Unzip("old.zip", false).ok());
        QCOMPARE(hostFile("lobby/plugins_disabled/vm-b.txt"), QByteArray("b"));

        // Only ".zip" exactly; nothing is asked of the host.
        m_runner->reset();
        // The .zip check is case-sensitive and is made before any command.
        const Result<> upper = m_addons->Unzip("PACK.ZIP", true);
        QVERIFY(!upper.ok());
        QCOMPARE(upper.kind(), TDialogKind::Information);
        QCOMPARE(upper.title(), QString("An error occured"));
        QCOMPARE(upper.text(), QString("That file is not a arhived zip."));
        QCOMPARE(m_runner->count(), 0);

        const Result<> bad = m_addons->Unzip("bad.zip", true);
        QVERIFY(!bad.ok());
        // The prefix is 33 characters, so more than 40 means at least eight characters of the
        // host's reason follow.
        QVERIFY2(bad.text().startsWith("The file could not be unzipped.\n\n") && bad.text().size() > 40,
                 qPrintable(bad.text()));
    }
};

QTEST_GUILESS_MAIN(AddonHostTest)
#include "AddonHostTest.moc"
