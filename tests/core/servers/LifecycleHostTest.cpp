/*
 * Integration tests that drive ServerLifecycle and ConsoleController over a real session on a test
 * host, then check the effects with shell and tmux commands run on that host. Each test builds a
 * HostRig. Its CountingRunner wraps the session's runner, so tests can count or search the
 * commands sent. Its registry lists lobby, survival and lobby2, with lobby selected. Before each
 * test, init resets the host tree and waits until the tmux server is gone, so sessions from one
 * test never reach the next. The checks use returned Results, registry state after a poll, the
 * waitFinished and consoleReplaced signals, and pane captures.
 */
#include "core/remotefs/ShellQuote.h"
#include "core/servers/InfoConf.h"
#include "core/servers/JoinLeaveReplay.h"
#include "core/servers/TmuxCommand.h"
#include "core/transport/RemoteWorkGate.h"
#include "LifecycleFixture.h"
#include "TestSession.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace lifecycle_fixture;

namespace {

// The lifecycle and the console on a real session with the test host, lobby open in the view.
struct HostRig
{
    // Built around the real runner. The lifecycle, console and registry all send through it, so
    // count(), count(text) and commands() show what each step ran.
    CountingRunner runner;
    // Members are built in declaration order, and each takes references to the ones above it, so
    // these lines must keep their order.
    RemoteFiles files{runner};
    ServerRegistry registry{runner, files};
    TAccess access = accessWith(allActions());
    FakeLifecycleUi ui{registry};
    ConsoleController console{runner, registry, access};
    ServerLifecycle lifecycle{runner, files, registry, console, access, ui};

    // Ends with a poll, so servers whose tmux session already exists on the host show as running
    // from the start.
    explicit HostRig(ICommandRunner& real) : runner(real)
    {
        // Gives the console the lifecycle, as the fixture's Rig does.
        console.SetLifecycle(&lifecycle);
        // survival's folder differs from its ID, so the "folder missing" case deletes
        // survival-world, not a folder named survival.
        registry.Servers = {server("Lobby", "lobby", "lobby"), server("Survival World", "survival", "survival-world"),
                            server("Lobby 2", "lobby2", "lobby2")};
        registry.SelectedIndex = 0;
        poll();
    }

    // Mirrors the registry's status poll: sessions are re-read before linking, so the link uses
    // the current listing.
    void poll()
    {
        registry.RefreshSessions();
        registry.LinkSessions();
    }

    // With no match the selection stays as it was; with several matches the last one wins.
    void select(const QString& id)
    {
        for (int i = 0; i < registry.Servers.size(); ++i) {
            if (registry.Servers[i].UXID == id)
                registry.SelectedIndex = i;
        }
    }

    // Always the selected server, so a test must select() first to ask about any server other than
    // lobby.
    QString state() { return FakeLifecycleUi::StateName(registry.GetState(registry.SelectedIndex)); }
};

} // namespace

// Start, stop, restart, terminate and the console against the test host's tmux and its stand-in
// Minecraft server.
class LifecycleHostTest : public QObject
{
    Q_OBJECT

private:
    // Opened once in initTestCase and shared by all tests; only init's tree reset runs between
    // them.
    TestHost m_host;
    TestSession m_session;

    // The "=" prefix makes tmux match the exact session name, not a prefix. Exit status 0 means
    // the session exists.
    bool sessionExists(const QString& id) { return m_host.shell("tmux has-session -t '=" + id + "'") == 0; }

    QString pane(const QString& id)
    {
        // -J joins wrapped rows and keeps trailing spaces, and -S - starts at the top of the
        // history. The target "=id:" is the exact session's current window. If the capture fails,
        // out stays empty and the result is "".
        QByteArray out;
        m_host.shell("tmux capture-pane -p -J -t '=" + id + ":' -S -", &out);
        return QString::fromUtf8(out);
    }

    // Waits until the server's console shows text.
    bool waitForConsole(const QString& id, const QString& text, int ms = 10000)
    {
        // Polls every 100 ms until ms runs out. qWait keeps the event loop running, so the
        // lifecycle's queued work and polls go on meanwhile.
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms) {
            if (pane(id).contains(text))
                return true;
            QTest::qWait(100);
        }
        return false;
    }

    // StartServer by ID, then wait for the server's ready line. The poll that follows lets the
    // registry report Started.
    void startServer(HostRig& rig, const QString& id)
    {
        QVERIFY(rig.lifecycle.StartServer(id));
        QVERIFY(waitForConsole(id, "For help, type \"help\""));
        rig.poll();
    }

    void writeFile(const QString& relative, const QString& text)
    {
        // printf '%b' expands backslash escapes, so callers write \\n for a newline. text goes
        // inside single quotes as is, so it must hold none itself.
        QCOMPARE(m_host.shell("printf '%b' '" + text + "' > ~/" + relative), 0);
    }

    // A copy of lobby as server lobby2, with its service script made by the program.
    void makeLobby2(HostRig& rig)
    {
        // The copy keeps lobby's start files, and only the service script is made by the program.
        QCOMPARE(m_host.shell("cp -r ~/Servers/lobby ~/Servers/lobby2"), 0);
        QVERIFY(rig.lifecycle.CreateServiceScript("lobby2", "lobby2"));
    }

private slots:
    void initTestCase()
    {
        // Loads the host description and opens the shared session. Any error fails the whole run
        // with its message.
        QString error;
        if (!TestHost::load(m_host, &error) || !m_session.open(m_host, &error))
            QFAIL(qPrintable(error));
    }

    void init()
    {
        // resetTree ends the tmux server. The loop that follows allows 50 tries 0.1 s apart (about
        // 5 s) for "tmux ls" to fail, and fails the test otherwise.
        QVERIFY(m_host.resetTree());
        // The reset ends the tmux server; a session made while it is still going down goes with it.
        QCOMPARE(m_host.shell("for i in $(seq 50); do tmux ls >/dev/null 2>&1 || exit 0; sleep 0.1; done; exit 1"), 0);
    }

    void cleanupTestCase()
    {
        // The tmux server goes first, while the session that reaches the host is still open.
        m_host.killTmux();
        m_session.close();
    }

    void createServiceScript()
    {
        HostRig rig(*m_session.runner);
        // The template's mode is set to 750 here. The made script is expected to carry the same
        // mode, so the mode follows the template.
        QCOMPARE(m_host.shell("chmod 750 ~/Servers/Data/Templates/template.sh"), 0);
        QVERIFY(rig.lifecycle.CreateServiceScript("my-lobby", "My Lobby (1)"));
        QByteArray mode;
        m_host.shell("stat -c %a ~/Servers/Services/my-lobby.sh", &mode);
        QCOMPARE(mode.trimmed(), QByteArray("750"));
        QByteArray script;
        m_host.shell("cat ~/Servers/Services/my-lobby.sh", &script);
        // The ID is filled into a single-quoted slot. The folder "My Lobby (1)" is single-quoted
        // after a double-quoted "$HOME/Servers/", so $HOME still expands while the spaces and
        // parentheses stay literal.
        QVERIFY(script.contains("SERVER_ID='my-lobby'\n"));
        QVERIFY(script.contains("SERVER_DIR=\"$HOME/Servers/\"'My Lobby (1)'\n"));
        // No %S left means every placeholder was filled.
        QVERIFY(!script.contains("%S"));
    }

    // A template that is not UTF-8 gives a script in the same encoding: its other bytes stay as they are.
    void createServiceScriptKeepsTheTemplatesEncoding()
    {
        HostRig rig(*m_session.runner);
        // The %b octal escape writes byte 0xE9, which is not valid UTF-8 on its own. The check
        // below expects that byte unchanged.
        writeFile("Servers/Data/Templates/template.sh", "#!/bin/bash\\n# caf\\0351\\nID=%S DIR=%S\\n");
        QVERIFY2(rig.lifecycle.CreateServiceScript("lobby", "lobby"), qPrintable(rig.lifecycle.Scripts().LastError()));
        QByteArray script;
        m_host.shell("cat ~/Servers/Services/lobby.sh", &script);
        // The placeholders are filled in order, ID first and folder second: "ID=%S DIR=%S" becomes
        // "ID=lobby DIR=lobby".
        QCOMPARE(script, QByteArray("#!/bin/bash\n# caf\xe9\nID=lobby DIR=lobby\n"));
    }

    void createServiceScriptFromABrokenTemplate()
    {
        HostRig rig(*m_session.runner);
        // A template with %d beside %S. Creation must report failure with a message, and lobby.sh
        // is expected to hold the template's text with nothing filled in.
        writeFile("Servers/Data/Templates/template.sh", "#!/bin/bash\\necho %S %d\\n");
        QVERIFY(!rig.lifecycle.CreateServiceScript("lobby", "lobby"));
        QVERIFY(!rig.lifecycle.Scripts().LastError().isEmpty());
        QByteArray script;
        m_host.shell("cat ~/Servers/Services/lobby.sh", &script);
        QCOMPARE(script, QByteArray("#!/bin/bash\necho %S %d\n"));
    }

    void start()
    {
        HostRig rig(*m_session.runner);
        // Done only says the start command ran. The server's ready state is checked after the
        // console shows "Done (".
        QCOMPARE(rig.lifecycle.Start().status(), TResultStatus::Done);
        QVERIFY(sessionExists("lobby"));
        // The script path is quoted with the ~/ left outside the quotes, so the remote shell still
        // expands the home directory.
        QVERIFY(rig.runner.commands().contains("~/'Servers/Services/lobby.sh'"));
        QVERIFY(waitForConsole("lobby", "Done ("));
        rig.poll();
        QCOMPARE(rig.state(), QString("Started"));
        // The session is wide: a long console line is not wrapped by the pane.
        QByteArray width;
        m_host.shell("tmux display-message -p -t '=lobby:' '#{pane_width}'", &width);
        // A pane at least 200 columns wide; wrappedLines covers the 80-column case separately.
        QVERIFY(width.trimmed().toInt() >= 200);
    }

    void startFailing_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("setup");
        // This setup runs lobby's service script directly from the home directory, so lobby is
        // already running when the rig first polls.
        QTest::newRow("already running") << "lobby"
                                         << "Servers/Services/lobby.sh";
        QTest::newRow("no service script") << "survival"
                                           << "rm ~/Servers/Services/survival.sh";
        QTest::newRow("folder missing") << "survival"
                                        << "rm -r ~/Servers/survival-world";
    }

    void startFailing()
    {
        QFETCH(QString, id);
        QFETCH(QString, setup);
        // Setup runs before the rig is made, so the rig's first poll already sees its effect.
        QCOMPARE(m_host.shell(setup), 0);
        HostRig rig(*m_session.runner);
        rig.select(id);
        const Result<> outcome = rig.lifecycle.Start();
        // All three cases give the same general title and text, whatever went wrong.
        QCOMPARE(outcome.status(), TResultStatus::Failed);
        QCOMPARE(outcome.title(), QString("Could not start server"));
        QCOMPARE(outcome.text(), QString("There was an error starting the server"));
    }

    // Hostile values reach neither the service script nor the shell: the script is not made, the
    // start runs nothing.
    void hostileValuesRunNothing_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("error");
        // The expected messages must match LastError and the Start text word for word.
        const QString badID = "A server ID can hold only letters, digits, \"-\" and \"_\".";
        const QString badFolder =
            "A folder name cannot contain quotes, \"$\", a backquote, a backslash or control characters.";
        QTest::newRow("quote in ID") << "x'; cd; touch pwned; '"
                                     << "lobby" << badID;
        QTest::newRow("command in ID") << "$(touch pwned)"
                                       << "lobby" << badID;
        QTest::newRow("space in ID") << "my lobby"
                                     << "lobby" << badID;
        QTest::newRow("double quote in folder") << "lobby3"
                                                << "x\"; touch pwned; \"" << badFolder;
        QTest::newRow("command in folder") << "lobby3"
                                           << "$(touch pwned)" << badFolder;
        QTest::newRow("backquote in folder") << "lobby3"
                                             << "`touch pwned`" << badFolder;
        QTest::newRow("quote in folder") << "lobby3"
                                         << "x'; touch pwned; '" << badFolder;
        QTest::newRow("tab in folder") << "lobby3"
                                       << "a\tb" << badFolder;
    }

    void hostileValuesRunNothing()
    {
        QFETCH(QString, id);
        QFETCH(QString, folder);
        QFETCH(QString, error);
        // Markers left by an earlier row are removed, so the final existence check reflects only
        // this row.
        QCOMPARE(m_host.shell("rm -f ~/pwned ~/Servers/pwned"), 0);
        HostRig rig(*m_session.runner);
        QByteArray before;
        m_host.shell("ls -A ~/Servers/Services", &before);

        // Counted after the constructor's poll. The refused CreateServiceScript must add no
        // command at all, so the value is rejected before anything is sent.
        const int polled = rig.runner.count();
        QVERIFY(!rig.lifecycle.CreateServiceScript(id, folder));
        QCOMPARE(rig.lifecycle.Scripts().LastError(), error);
        QCOMPARE(rig.runner.count(), polled);
        // StartServer by ID refuses the same value. The listing before and after shows no script
        // was written.
        QVERIFY(!rig.lifecycle.StartServer(id));
        QByteArray after;
        m_host.shell("ls -A ~/Servers/Services", &after);
        QCOMPARE(after, before);

        // The same values read from info.conf are listed but never started.
        rig.registry.Servers.append(server("Hostile", id, folder));
        rig.registry.SelectedIndex = rig.registry.Servers.size() - 1;
        // The message names the server by its display name and ends by pointing to the info.conf
        // line to correct.
        const QString message = "The server list holds a value for \"Hostile\" that cannot be used safely: " + error +
                                " Correct its line in ~/Servers/Data/info.conf first.";
        const int commands = rig.runner.count();
        // Restart must refuse in the same way as Start and must not leave the ID marked as
        // restarting.
        for (const Result<>& outcome : {rig.lifecycle.Start(), rig.lifecycle.Restart()}) {
            QCOMPARE(outcome.status(), TResultStatus::Failed);
            QCOMPARE(outcome.title(), QString("Could not start server"));
            QCOMPARE(outcome.text(), message);
        }
        QVERIFY(!rig.registry.RestartingIDs.contains(id));
        QCOMPARE(rig.runner.count(), commands);
        // Exit status 1 from "test" means neither marker file exists.
        QCOMPARE(m_host.shell("test -e ~/pwned || test -e ~/Servers/pwned"), 1);
        // init left no tmux server, so "tmux ls" failing shows that nothing here created a
        // session.
        QCOMPARE(m_host.shell("tmux ls"), 1); // no server at all
    }

    // A folder that is legal but full of shell syntax, in a template that leaves it unquoted: the
    // server starts in that folder and nothing else runs.
    void legalFolderInAnUnquotedTemplate_data()
    {
        QTest::addColumn<QString>("folder");
        // Both folders pass CheckFolder, yet hold ";", "&", "|", globs, braces, "~" and "#".
        QTest::newRow("commands") << "Lobby 2;touch pwned;x";
        QTest::newRow("subshell and glob") << "Lobby (2) & touch pwned | * [x] {a..b} ~ #";
    }

    void legalFolderInAnUnquotedTemplate()
    {
        QFETCH(QString, folder);
        // CheckFolder returns an empty string for an accepted folder.
        QCOMPARE(InfoConf::CheckFolder(folder), QString());
        // sed strips the quotes around the placeholders in the template. grep -x confirms the ID
        // line is now unquoted, and cp creates the folder under its quoted name.
        QCOMPARE(m_host.shell("rm -f ~/pwned && sed -i \"s/'%S'/%S/\" ~/Servers/Data/Templates/template.sh && "
                              "grep -qx 'SERVER_ID=%S' ~/Servers/Data/Templates/template.sh && "
                              "cp -r ~/Servers/lobby ~/Servers/" +
                              QuoteValue(folder)),
                 0);
        HostRig rig(*m_session.runner);
        // The template now pastes the folder into an unquoted slot. The checks below expect the
        // server to run in that exact folder and no marker file to appear.
        QVERIFY2(rig.lifecycle.CreateServiceScript("lobby2", folder), qPrintable(rig.lifecycle.Scripts().LastError()));
        // Index 2 is lobby2. Its folder must match the one the script was made for.
        rig.registry.Servers[2].Folder = folder;
        rig.select("lobby2");
        QCOMPARE(rig.lifecycle.Start().status(), TResultStatus::Done);
        QVERIFY(waitForConsole("lobby2", "Done ("));
        QByteArray path;
        m_host.shell("tmux display-message -p -t '=lobby2:' '#{pane_current_path}'", &path);
        // The pane's working directory must end in the full folder name, spaces and symbols
        // included.
        QVERIFY2(path.trimmed().endsWith(("/Servers/" + folder).toUtf8()), path.constData());
        QCOMPARE(m_host.shell("test -e ~/pwned"), 1);
    }

    void stop()
    {
        HostRig rig(*m_session.runner);
        startServer(rig, "lobby");
        // Written after the start, so the server stays up for a while after it gets the stop
        // command. That is what lets the Stopping state and repeated polls be seen.
        writeFile("Servers/lobby/.stop-delay", "2");
        QSignalSpy finished(&rig.lifecycle, &ServerLifecycle::waitFinished);
        QCOMPARE(rig.lifecycle.Stop().status(), TResultStatus::Done);
        // A second Stop while the first is still waiting is Ignored and sends nothing. The single
        // "stop" count below confirms this.
        QCOMPARE(rig.lifecycle.Stop().status(), TResultStatus::Ignored);
        QCOMPARE(rig.state(), QString("Stopping"));
        // waitFinished is emitted once the wait sees the session gone; 20 s is the limit.
        QVERIFY(finished.wait(20000));
        QVERIFY(!sessionExists("lobby"));
        QCOMPARE(rig.state(), QString("Stopped"));
        QCOMPARE(rig.ui.views.first(), QString("lobby:Stopping"));
        QCOMPARE(rig.ui.views.last(), QString("lobby:Stopped"));
        // At least two polls: one or more found the server still up while it stopped, and a later
        // one found it gone.
        QVERIFY(rig.ui.polls >= 2); // still there while the stop waited
        // send-keys -l sends "stop" as literal text, and "--" keeps the text from being read as an
        // option.
        QCOMPARE(rig.runner.count("-l -- 'stop'"), 1);
    }

    void restart()
    {
        HostRig rig(*m_session.runner);
        startServer(rig, "lobby");
        QSignalSpy finished(&rig.lifecycle, &ServerLifecycle::waitFinished);
        // Restart returns Done as soon as the stop is sent. The state is Restarting until the wait
        // ends.
        QCOMPARE(rig.lifecycle.Restart().status(), TResultStatus::Done);
        QCOMPARE(rig.state(), QString("Restarting"));
        QVERIFY(finished.wait(30000));
        QCOMPARE(rig.state(), QString("Started"));
        QVERIFY(sessionExists("lobby"));
        // Two runs of the service script: one from startServer and one from the restart.
        QCOMPARE(rig.runner.count("Services/lobby.sh"), 2);
        // A new session: its console has not seen the stop.
        QVERIFY(waitForConsole("lobby", "Done ("));
        // The session was made anew, so its pane holds no output from before the restart.
        QVERIFY(!pane("lobby").contains("Stopping the server"));
        QCOMPARE(rig.ui.views.first(), QString("lobby:Restarting"));
        // A restart asks no confirmation.
        QVERIFY(rig.ui.questions.isEmpty());
    }

    void restartWithFailingServiceScript()
    {
        HostRig rig(*m_session.runner);
        startServer(rig, "lobby");
        writeFile("Servers/Services/lobby.sh", "#!/bin/bash\\nexit 1\\n");
        QSignalSpy finished(&rig.lifecycle, &ServerLifecycle::waitFinished);
        // Still Done: the failing script only shows up after the wait, as a server left Stopped.
        QCOMPARE(rig.lifecycle.Restart().status(), TResultStatus::Done);
        QVERIFY(finished.wait(30000));
        QCOMPARE(rig.state(), QString("Stopped"));
        QVERIFY(!sessionExists("lobby"));
        QCOMPARE(rig.runner.count("Services/lobby.sh"), 2); // the first start and the attempt
        QVERIFY(rig.ui.questions.isEmpty());
    }

    void terminateWhileRestarting()
    {
        HostRig rig(*m_session.runner);
        startServer(rig, "lobby");
        // The stop delay keeps the server in "Stopping server" long enough to terminate it in the
        // middle of the restart.
        writeFile("Servers/lobby/.stop-delay", "60");
        QSignalSpy finished(&rig.lifecycle, &ServerLifecycle::waitFinished);
        rig.lifecycle.Restart();
        QVERIFY(waitForConsole("lobby", "Stopping server"));
        // Terminate asks once (ui.answer defaults to true). It drops the restart mark and leaves
        // lobby Stopped right away.
        QCOMPARE(rig.lifecycle.Terminate().status(), TResultStatus::Done);
        QVERIFY(rig.registry.RestartingIDs.isEmpty());
        QCOMPARE(rig.state(), QString("Stopped"));
        QCOMPARE(rig.ui.questions.size(), 1);
        // The restart's watch finds the server down and starts it again.
        QVERIFY(finished.wait(30000));
        QVERIFY(sessionExists("lobby"));
        QCOMPARE(rig.state(), QString("Started"));
    }

    // A new login while a stop or restart waits: the wait ends with the old session. Its polls
    // while the login runs neither fail nor count towards the forced log-off, and a restart does
    // not start the server on the new session.
    void waitEndsOnANewLogin_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("stop") << "stop";
        QTest::newRow("restart") << "restart";
    }

    void waitEndsOnANewLogin()
    {
        QFETCH(QString, action);
        TCommandRunner& runner = *m_session.runner;
        HostRig rig(runner);
        // Polls less often than the fixture's interval of 5, so fewer polls fall inside the login
        // window.
        rig.lifecycle.SetPollInterval(100);
        startServer(rig, "lobby");
        writeFile("Servers/lobby/.stop-delay", "1");
        // Zeroes the shared runner's count, so the check below counts only this test's errors.
        runner.ResetServerErrorCount();
        int forcedLogOffs = 0;
        // Counts forced log-offs in place of doing them. The handler is cleared at the end of the
        // test.
        runner.SetForcedLogOffHandler([&] { ++forcedLogOffs; });
        QSignalSpy finished(&rig.lifecycle, &ServerLifecycle::waitFinished);
        QCOMPARE((action == "stop" ? rig.lifecycle.Stop() : rig.lifecycle.Restart()).status(), TResultStatus::Done);

        // The login closes the old session, then makes the new one.
        runner.Gate().Close(RemoteWorkGate::LoggingIn);
        // With no exec and the gate closed, polls made during the 800 ms wait run while the login
        // is in progress.
        runner.SetActiveExec(nullptr);
        QTest::qWait(800);
        TestSession next;
        QString error;
        QVERIFY2(next.open(m_host, &error), qPrintable(error));
        // Commands from here on go to the new session. Reopening the gate lets queued remote work
        // go on.
        runner.SetActiveExec(next.exec);
        runner.Gate().Open(RemoteWorkGate::LoggingIn);

        // The wait may already have ended during the login, so wait only if the signal has not
        // fired yet.
        QVERIFY(!finished.isEmpty() || finished.wait(5000));
        // Exactly once: the login must not end the wait a second time.
        QCOMPARE(finished.count(), 1);
        QVERIFY(!rig.lifecycle.IsWaiting("lobby"));
        QVERIFY(rig.registry.StoppingIDs.isEmpty());
        QVERIFY(rig.registry.RestartingIDs.isEmpty());
        QCOMPARE(runner.ServerErrorCount(), 0);
        QCOMPARE(forcedLogOffs, 0);
        // The server went down as told, and nothing started it again.
        QTest::qWait(2500);
        QVERIFY(!sessionExists("lobby"));
        // Only startServer's run: the restart did not start lobby on the new session.
        QCOMPARE(rig.runner.count("Services/lobby.sh"), 1);

        // Restores the shared runner's handler and exec, then closes the extra session, so later
        // tests use m_session.
        runner.SetForcedLogOffHandler({});
        runner.SetActiveExec(m_session.exec);
        next.close();
    }

    // tmux matches a bare target as a prefix too: lobby2 must never be reached for lobby.
    void exactTargets()
    {
        HostRig rig(*m_session.runner);
        // lobby2 is the only running server, so a bare "lobby" target would match it as a prefix.
        makeLobby2(rig);
        startServer(rig, "lobby2");
        QVERIFY(!sessionExists("lobby"));

        rig.ui.answer = true;
        // Terminate acts on the selected lobby, which is not running, and must leave lobby2 up.
        QCOMPARE(rig.lifecycle.Terminate().status(), TResultStatus::Done);
        QVERIFY(sessionExists("lobby2"));

        // Even with a stale session list that still shows lobby running.
        rig.registry.Sessions.append({"lobby", QDateTime::currentDateTime()});
        // The stale entry links lobby to a session again, so the registry believes lobby is
        // running.
        rig.registry.LinkSessions();
        rig.console.SendConsoleCommand("lobby", "say leaked");
        // The controller reports lobby offline and asks for a state update in place of typing into
        // lobby2.
        QCOMPARE(rig.console.Shown().Text, QString("[Info] Server is offline, state update is required"));
        // Gives any stray keys time to reach lobby2's pane before it is read.
        QTest::qWait(300);
        QVERIFY(!pane("lobby2").contains("leaked"));
        QVERIFY(sessionExists("lobby2"));
    }

    void hostileConsoleText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reply");
        // Each row's text is passed to the server as typed and echoed back after "[Server] ". None
        // of the shell or tmux syntax may act.
        QTest::newRow("command substitution") << "say $(touch pwned)"
                                              << "[Server] $(touch pwned)";
        QTest::newRow("backquotes") << "say `touch pwned`"
                                    << "[Server] `touch pwned`";
        QTest::newRow("double quotes") << "say \"; touch pwned; \""
                                       << "[Server] \"; touch pwned; \"";
        QTest::newRow("single quotes") << "say '; touch pwned; '"
                                       << "[Server] '; touch pwned; '";
        QTest::newRow("backslashes") << "say a\\b\\\\c\\"
                                     << "[Server] a\\b\\\\c\\";
        QTest::newRow("variables") << "say $HOME ${USER}"
                                   << "[Server] $HOME ${USER}";
        QTest::newRow("ends in a semicolon") << "say done;"
                                             << "[Server] done;";
        QTest::newRow("ends in backslash-semicolon") << "say a\\;"
                                                     << "[Server] a\\;";
        QTest::newRow("tmux separator inside") << "say a ; kill-server"
                                               << "[Server] a ; kill-server";
        QTest::newRow("key names are text") << "say Enter C-c"
                                            << "[Server] Enter C-c";
        QTest::newRow("glob and redirection") << "say * > ~/pwned"
                                              << "[Server] * > ~/pwned";
        QTest::newRow("unicode") << "say Grüße ✓"
                                 << "[Server] Grüße ✓";
        // The server rejects these as unknown commands and marks them with "<--[HERE]". That shows
        // a leading dash, tilde or lone ";" arrived as typed.
        QTest::newRow("leading dash") << "-x"
                                      << "-x<--[HERE]";
        QTest::newRow("leading tilde") << "~/pwned"
                                       << "~/pwned<--[HERE]";
        QTest::newRow("only a semicolon") << ";"
                                          << ";<--[HERE]";
    }

    void hostileConsoleText()
    {
        QFETCH(QString, text);
        QFETCH(QString, reply);
        HostRig rig(*m_session.runner);
        startServer(rig, "lobby");
        rig.console.SendConsoleCommand("lobby", text);
        QVERIFY2(waitForConsole("lobby", reply, 5000), qPrintable(pane("lobby")));
        // "test ! -e" exits 0 when the marker file is absent.
        QCOMPARE(m_host.shell("test ! -e ~/pwned"), 0);
        QVERIFY(sessionExists("lobby"));
        // The typed line reached the server once, as typed. Read again now that the reply is there:
        // the reading made right after the keys went in may be from before tmux showed them.
        rig.console.RefreshConsole();
        // The terminal echoes the typed line once. Exactly one "\ntext\n" means the keys were sent
        // once and without splitting.
        const QString console = rig.console.LastConsoleText();
        QCOMPARE(console.count("\n" + text + "\n"), 1);
    }

    void consoleCapture()
    {
        HostRig rig(*m_session.runner);
        startServer(rig, "lobby");
        QSignalSpy replaced(&rig.console, &ConsoleController::consoleReplaced);
        rig.console.RefreshConsole();
        // The first refresh of a running server always replaces the view once.
        QCOMPARE(replaced.count(), 1);
        const TConsoleText shown = rig.console.Shown();
        QVERIFY(shown.Text.contains("[Server thread/INFO]: Done (1.234s)! For help, type \"help\""));
        // No ESC character is left, so colour sequences were turned into spans rather than kept as
        // text.
        QVERIFY(!shown.Text.contains(QChar(0x1b)));
        QVERIFY(!shown.Text.endsWith('\n'));
        // The yellow WARN line is one span of palette colour 3.
        const int warn = shown.Text.indexOf("[Server thread/WARN]: Ambiguity");
        QVERIFY(warn > 0);
        // lastIndexOf gives -1 when the WARN line comes first, so the line start becomes 0.
        const int lineStart = shown.Text.lastIndexOf('\n', warn) + 1;
        const int lineEnd = shown.Text.indexOf('\n', warn);
        bool found = false;
        for (const TConsoleSpan& span : shown.Spans) {
            // The span must cover exactly the WARN line. For example, a line from 120 to 185 needs
            // Start 120, Length 65.
            if (span.Start == lineStart && span.Length == lineEnd - lineStart && span.Style.Foreground == 3)
                found = true;
        }
        QVERIFY(found);

        // Nothing printed since: the view is not replaced.
        rig.console.RefreshConsole();
        // Same pane text as before, so no consoleReplaced signal.
        QCOMPARE(replaced.count(), 1);
        // A command changes it.
        rig.console.SendConsoleCommand("lobby", "list");
        QVERIFY(waitForConsole("lobby", "players online"));
        rig.console.RefreshConsole();
        QVERIFY(replaced.count() >= 2);
        QVERIFY(rig.console.Shown().Text.contains("There are 0 of a max of 50 players online"));
    }

    void onlinePlayers()
    {
        HostRig rig(*m_session.runner);
        startServer(rig, "lobby");
        // The server turns these into join and leave log lines: 2 joins and 1 leave, leaving only
        // Alex online.
        for (const char* line : {"#join Steve", "#join Alex", "#leave Steve"})
            rig.console.SendConsoleCommand("lobby", QString::fromLatin1(line));
        QVERIFY(waitForConsole("lobby", "Steve left the game"));
        TOnlinePlayers online = rig.console.UpdateOnlinePlayers();
        QCOMPARE(online.StatusLine(), QString("Status: 2 joins, 1 disconnects"));
        QCOMPARE(online.Players, QStringList{"Alex"});

        // Typed commands are echoed by the terminal and broadcasts and chat are printed as log lines,
        // yet none of them is a join or a leave, whatever they say.
        for (const QString& line : {QString("say Herobrine joined the game"), QString("say Alex left the game"),
                                    "#chat Bob " + QString(25, 'x') + " joined the game",
                                    QString("#chat Bob Alex left the game"), QString("#chat Bob joined the game")})
            rig.console.SendConsoleCommand("lobby", line);
        rig.console.SendConsoleCommand("lobby", "#join Zoe");
        QVERIFY(waitForConsole("lobby", "Zoe joined the game"));
        online = rig.console.UpdateOnlinePlayers();
        // The echoed command and the broadcast are both in the console, yet neither counts as a
        // join.
        QVERIFY(rig.console.LastConsoleText().contains("\nsay Herobrine joined the game\n"));
        QVERIFY(rig.console.LastConsoleText().contains("]: [Server] Herobrine joined the game\n"));
        // Only Zoe's join is added to the earlier counts.
        QCOMPARE(online.StatusLine(), QString("Status: 3 joins, 1 disconnects"));
        QCOMPARE(online.Players, (QStringList{"Alex", "Zoe"}));
    }

    // A session of the default 80 columns: a join line that wraps where a space falls at the
    // wrap point is read whole only because wrapped lines are joined in the capture.
    void wrappedLines()
    {
        HostRig rig(*m_session.runner);
        // Runs lobby's start script in a session of its own at the default 80 columns, outside the
        // program.
        QCOMPARE(m_host.shell("tmux new-session -d -s narrow -x 80 -y 24 -c ~/Servers/lobby 'bash ./start.sh'"), 0);
        QVERIFY(waitForConsole("narrow", "For help"));
        rig.registry.Servers.append(server("Narrow", "narrow", "lobby"));
        rig.poll();
        rig.select("narrow");
        // A log line with a long logger name and a space in column 80.
        const QString line = "[12:00:00] [Server thread/INFO] [" + QString(28, 'm') + "]: Alex joined the game";
        rig.console.SendConsoleCommand("narrow", "#print " + line);
        QVERIFY(waitForConsole("narrow", "\n" + line));

        QString unjoined;
        // Without -J tmux drops each row's trailing spaces. The first row ends "joined the" and
        // "game" starts the next, so no join line is found.
        QVERIFY(m_session.runner->RunCommand("tmux capture-pane -p -t '=narrow:' -S -", unjoined));
        QCOMPARE(JoinLeaveReplay::Replay(unjoined).Joins, 0); // what a capture without -J reads

        // UpdateOnlinePlayers reads the capture with wrapped rows joined, so the whole line is
        // seen and Alex counts as joined.
        const TOnlinePlayers online = rig.console.UpdateOnlinePlayers();
        QVERIFY(rig.console.Shown().Text.contains("\n" + line));
        QCOMPARE(online.Joins, 1);
        QCOMPARE(online.Players, QStringList{"Alex"});
    }
};

// Runs the tests with a QCoreApplication, which is enough for qWait and QSignalSpy to drive the
// event loop.
QTEST_GUILESS_MAIN(LifecycleHostTest)
#include "LifecycleHostTest.moc"
