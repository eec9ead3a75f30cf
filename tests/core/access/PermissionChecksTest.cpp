/*
 * Tests the access checks. TAccess looks up a server's rule by id or through a registry index,
 * AccessGuards maps each guard to a refusal message, and Authenticator asks for a security login
 * and remembers a grant for a short window. sharedHostAccess gives duplicate and case-differing
 * rules, and withRights gives an enabled access whose only server rule is the default. guards runs
 * each row through AccessGuards::Refusal, where an empty refusal means allowed. Authenticator
 * takes a prompt function and a clock function, so the tests count prompts and move time by hand.
 */
#include "core/access/AccessGuards.h"
#include "core/access/Authenticator.h"
#include "core/access/TAccess.h"

#include <QtTest>

// These metatypes let the guard, action sets and permission sets be QTest columns.
Q_DECLARE_METATYPE(AccessGuard)
Q_DECLARE_METATYPE(TServAccessSet)
Q_DECLARE_METATYPE(TMainPermsSet)

namespace {

// Builds one server rule from an id, a view flag and an action set; PagesAccess keeps its default.
TServerAccess rule(const QString& id, bool view, TServAccessSet actions = {})
{
    TServerAccess r;
    r.ServerID = id;
    r.ViewServer = view;
    r.SettingsAccess = actions;
    return r;
}

// Rules in file order: lobby twice (the first must win) and a Lobby that differs in case.
TAccess sharedHostAccess()
{
    TAccess a;
    a.Enabled = true;
    a.UserID = "carol";
    // The default rule, with an empty id, no view and only Start. Lookups that match no rule get
    // it.
    a.FDefaultAccess = rule(QString(), false, {TServAccess::Start});
    a.FServers = {rule("lobby", true, {TServAccess::Stop}), rule("Lobby", true, {TServAccess::Terminate}),
                  rule("lobby", true, {TServAccess::ToggleMods})};
    return a;
}

// Enabled access with the given main permissions and no per-server rules, so every server lookup
// falls to the default built from view and actions.
TAccess withRights(TMainPermsSet perms, TServAccessSet actions, bool view = true)
{
    TAccess a;
    a.Enabled = true;
    a.FPerms = perms;
    a.FDefaultAccess = rule(QString(), view, actions);
    return a;
}

// Empty action set, for rows that grant no server action.
const TServAccessSet Nothing;

} // namespace

class PermissionChecksTest : public QObject
{
    Q_OBJECT

private slots:
    void ruleLookup_data();
    void ruleLookup();
    void ruleByIndex_data();
    void ruleByIndex();
    void credentialsLoginPassesEveryCheck();
    void guardTableIsComplete();
    void guards_data();
    void guards();
    void authenticateWindow_data();
    void authenticateWindow();
    void authenticateUseDoesNotExtend();
    void authenticateRefusalAndDecline();
};

void PermissionChecksTest::ruleLookup_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<TServAccessSet>("actions");

    // Two rules both have the id "lobby"; the lookup must return the first (Stop), not the later
    // one (ToggleMods).
    QTest::newRow("first of two rules wins") << "lobby" << TServAccessSet{TServAccess::Stop};
    QTest::newRow("exact case") << "Lobby" << TServAccessSet{TServAccess::Terminate};
    // Ids match case-sensitively: "LOBBY" matches neither "lobby" nor "Lobby" and gets the
    // default's Start.
    QTest::newRow("other case falls to the default") << "LOBBY" << TServAccessSet{TServAccess::Start};
    QTest::newRow("no rule") << "survival" << TServAccessSet{TServAccess::Start};
}

void PermissionChecksTest::ruleLookup()
{
    QFETCH(QString, id);
    QFETCH(TServAccessSet, actions);
    // ServerPermissions returns the matching rule, or the default when none matches.
    QCOMPARE(sharedHostAccess().ServerPermissions(id).SettingsAccess, actions);
}

void PermissionChecksTest::ruleByIndex_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("view");
    QTest::addColumn<TServAccessSet>("actions");

    // Index 1 of the registry is "lobby", which resolves to the first lobby rule: view true, Stop.
    QTest::newRow("rule of the entry") << 1 << true << TServAccessSet{TServAccess::Stop};
    // Index 0 is "survival", which has no rule, so the default applies: view false, Start.
    QTest::newRow("default for an entry without rule") << 0 << false << TServAccessSet{TServAccess::Start};
    // With no server open (-1), or an index past the two-entry registry, the result has no view
    // and no actions rather than the default rule.
    QTest::newRow("no server open") << -1 << false << Nothing;
    QTest::newRow("past the registry") << 2 << false << Nothing;
}

void PermissionChecksTest::ruleByIndex()
{
    QFETCH(int, index);
    QFETCH(bool, view);
    QFETCH(TServAccessSet, actions);
    const QStringList registry{"survival", "lobby"};
    // ThisServer maps the index to a server id through the registry, then looks up that id's rule.
    const TServerAccess r = sharedHostAccess().ThisServer(index, registry);
    QCOMPARE(r.ViewServer, view);
    QCOMPARE(r.SettingsAccess, actions);
}

void PermissionChecksTest::credentialsLoginPassesEveryCheck()
{
    // An access that is not Enabled (credentials login, or after DeleteLoginMethods) restricts nothing,
    // whatever rules and rights it still holds.
    TAccess a = sharedHostAccess();
    a.Enabled = false;
    // Both main-permission checks pass although FPerms is empty.
    QVERIFY(a.AllowAdmin());
    QVERIFY(a.AllowCreate());
    const TServerAccess open = a.ThisServer(-1, {});
    // With Enabled off, even index -1 yields AllAccess. An enabled access yields no access there
    // (see ruleByIndex).
    QCOMPARE(open, TAccess::AllAccess());
    // AllAccess sets 8 page bits and 18 settings bits. Adding a page or setting flag changes these
    // counts and needs this test updated.
    QCOMPARE(open.PagesAccess.BitNumbers().size(), 8);
    QCOMPARE(open.SettingsAccess.BitNumbers().size(), 18);
    QCOMPARE(a.ServerPermissions("LOBBY"), TAccess::AllAccess());
    // Every guard must pass for the disabled access, even with no server open and an empty
    // registry. The row's refusal text serves as the failure message.
    for (const AccessGuards::Rule& row : AccessGuards::Table())
        QVERIFY2(AccessGuards::Refusal(row.Guard, a, -1, {}).isEmpty(), row.Refusal);
}

void PermissionChecksTest::guardTableIsComplete()
{
    const QList<AccessGuards::Rule> table = AccessGuards::Table();
    // The table must hold one row per guard, in enum order from 0 up to ChatPage, which is treated
    // as the last guard. Each row needs a non-empty refusal.
    QCOMPARE(table.size(), int(AccessGuard::ChatPage) + 1);
    for (int i = 0; i < table.size(); ++i) {
        QCOMPARE(int(table[i].Guard), i);
        // Refusal is raw text, so it is converted from UTF-8 before the emptiness check.
        QVERIFY(!QString::fromUtf8(table[i].Refusal).isEmpty());
    }
}

void PermissionChecksTest::guards_data()
{
    QTest::addColumn<AccessGuard>("guard");
    QTest::addColumn<TMainPermsSet>("perms");
    QTest::addColumn<TServAccessSet>("actions");
    QTest::addColumn<bool>("view");
    QTest::addColumn<QString>("refusal");

    using G = AccessGuard;
    using A = TServAccess;
    using P = TMainPerms;
    const TMainPermsSet none;
    // An empty refusal string is what Refusal returns when the guard allows the action.
    const QString allowed;

    QTest::newRow("view refused") << G::ViewServer << none << Nothing << false
                                  << "You have not been given permission to view this server.";
    QTest::newRow("view allowed") << G::ViewServer << none << Nothing << true << allowed;
    QTest::newRow("start refused") << G::StartServer << none << TServAccessSet{A::Stop} << true
                                   << "You are not allowed to start this server.";
    QTest::newRow("start allowed") << G::StartServer << none << TServAccessSet{A::Start} << true << allowed;
    QTest::newRow("stop refused") << G::StopServer << none << TServAccessSet{A::Start} << true
                                  << "You are not allowed to stop this server.";
    // Restart needs both Start and Stop. This row and the next refuse it when either one is
    // missing.
    QTest::newRow("restart needs stop too") << G::RestartServer << none << TServAccessSet{A::Start} << true
                                            << "You are not allowed to restart this server.";
    QTest::newRow("restart needs start too")
        << G::RestartServer << none << TServAccessSet{A::Stop} << true << "You are not allowed to restart this server.";
    QTest::newRow("restart allowed") << G::RestartServer << none << TServAccessSet{A::Start, A::Stop} << true
                                     << allowed;
    QTest::newRow("terminate refused") << G::TerminateServer << none << Nothing << true
                                       << "You are not allowed to terminate this server.";
    // Holding every run action still does not grant console commands, which need their own right.
    QTest::newRow("console run without write commands")
        << G::WriteCommands << none << TServAccessSet{A::Start, A::Stop, A::Terminate} << true
        << "You are not allowed to execute commands.";
    QTest::newRow("save configuration") << G::SaveConfiguration << none << Nothing << true
                                        << "You are not allowed to save the configuration.";
    QTest::newRow("whitelist") << G::ChangeWhitelist << none << TServAccessSet{A::OPsChange} << true
                               << "You are not allowed to change the whitelist.";
    QTest::newRow("ops") << G::ChangeOps << none << TServAccessSet{A::WhiteListChange} << true
                         << "You are not allowed to change OPs.";
    QTest::newRow("ban player") << G::BanPlayer << none << Nothing << true << "You are not allowed to ban players.";
    QTest::newRow("ban ip") << G::BanIp << none << Nothing << true << "You are not allowed to ban IPs.";
    QTest::newRow("unban") << G::UnbanPlayer << none << Nothing << true << "You are not allowed to unban players.";
    // Banning an online player gives the ban message, and KickPlayer alone does not allow it.
    QTest::newRow("ban online player") << G::BanOnlinePlayer << none << TServAccessSet{A::KickPlayer} << true
                                       << "You are not allowed to ban players.";
    QTest::newRow("bans allowed") << G::UnbanPlayer << none << TServAccessSet{A::BansChange} << true << allowed;
    QTest::newRow("kick") << G::KickPlayer << none << TServAccessSet{A::BansChange} << true
                          << "You are not allowed to kick players.";
    // The two install guards use different word orders in their messages, and each exact string is
    // pinned here.
    QTest::newRow("cloud download") << G::CloudDownloadAddOn << none << Nothing << true
                                    << "You are not allowed to install mods/plugins/addons/datapacks.";
    QTest::newRow("unzip") << G::UnzipAddOn << none << Nothing << true
                           << "You are not allowed to install plugins/mods/addons/datapacks.";
    QTest::newRow("delete add-on") << G::DeleteAddOn << none << TServAccessSet{A::InstallMods} << true
                                   << "You are not allowed to remove plugins/mods/addons/datapacks.";
    // Browsing add-ons needs DeleteMods as well as InstallMods.
    QTest::newRow("browse needs remove too") << G::BrowseAddOns << none << TServAccessSet{A::InstallMods} << true
                                             << "You are not allowed to manage plugins/mods/addons/datapacks.";
    QTest::newRow("browse allowed") << G::BrowseAddOns << none << TServAccessSet{A::InstallMods, A::DeleteMods} << true
                                    << allowed;
    QTest::newRow("toggle add-on") << G::ToggleAddOn << none << Nothing << true
                                   << "You are not allowed to toggle mods/plugins/addons/datapacks.";
    QTest::newRow("delete world") << G::DeleteWorld << none << Nothing << true
                                  << "You are not allowed to delete world data.";
    QTest::newRow("upload world") << G::UploadWorld << none << TServAccessSet{A::WorldDelete} << true
                                  << "You are not allowed to upload a new world.";
    // Replacing a world on upload also deletes world data, so UploadWorld without WorldDelete is
    // refused with the delete message.
    QTest::newRow("delete world on upload") << G::DeleteWorldOnUpload << none << TServAccessSet{A::UploadWorld} << true
                                            << "You are not allowed to delete world data.";
    QTest::newRow("download world") << G::DownloadWorld << none << Nothing << true
                                    << "You are not allowed to download the world files.";
    QTest::newRow("software") << G::ChangeSoftware << none << Nothing << true
                              << "You are not allowed to change the server software.";
    QTest::newRow("server info") << G::EditServerInfo << none << Nothing << true
                                 << "You are not allowed to edit server information.";
    QTest::newRow("delete server") << G::DeleteServer << none << Nothing << true
                                   << "You are not allowed to delete the entire goddang server.";
    // The Administrator permission plus every server action still does not allow creating servers;
    // only CreateServers does.
    QTest::newRow("create server") << G::CreateServer << TMainPermsSet{P::Administrator}
                                   << TAccess::AllAccess().SettingsAccess << true
                                   << "You are not allowed to create servers.";
    // Creating servers ignores the server rule entirely: it is allowed with view off and no
    // actions.
    QTest::newRow("create server allowed")
        << G::CreateServer << TMainPermsSet{P::CreateServers} << Nothing << false << allowed;
    QTest::newRow("administrator tasks") << G::AdministratorTasks << TMainPermsSet{P::CreateServers} << Nothing << true
                                         << "You are not authorized to access administrator tasks.";
    // ManageUsers alone does not open the users page; the next row shows ViewUsers does.
    QTest::newRow("users page") << G::UsersPage << TMainPermsSet{P::ManageUsers} << Nothing << true
                                << "It seems you do not have access to view this page";
    QTest::newRow("users page allowed") << G::UsersPage << TMainPermsSet{P::ViewUsers} << Nothing << true << allowed;
    QTest::newRow("add user") << G::CreateUser << TMainPermsSet{P::ViewUsers} << Nothing << true
                              << "You are not allowed to create users.";
    QTest::newRow("login key") << G::ShowLoginKey << none << Nothing << true << "You are not allowed to view this.";
    QTest::newRow("manage users") << G::ManageUsers << none << Nothing << true
                                  << "You are not allowed to manage users.";
    QTest::newRow("manage users allowed")
        << G::ManageUsers << TMainPermsSet{P::ManageUsers} << Nothing << true << allowed;
    // ViewUsers does not open the chat page; the next row shows GlobalChat does.
    QTest::newRow("chat page") << G::ChatPage << TMainPermsSet{P::ViewUsers} << Nothing << true
                               << "It seems you do not have access to view this page";
    QTest::newRow("chat page allowed") << G::ChatPage << TMainPermsSet{P::GlobalChat} << Nothing << true << allowed;
}

void PermissionChecksTest::guards()
{
    QFETCH(AccessGuard, guard);
    QFETCH(TMainPermsSet, perms);
    QFETCH(TServAccessSet, actions);
    QFETCH(bool, view);
    QFETCH(QString, refusal);
    const TAccess access = withRights(perms, actions, view);
    // Index 0 of the registry {"lobby"} finds no rule in withRights, so the row's default view and
    // actions decide every server guard.
    QCOMPARE(AccessGuards::Refusal(guard, access, 0, {"lobby"}), refusal);
}

void PermissionChecksTest::authenticateWindow_data()
{
    QTest::addColumn<qint64>("laterMs");
    QTest::addColumn<bool>("asksAgain");

    QTest::newRow("1 s") << qint64(1000) << false;
    QTest::newRow("59.999 s") << qint64(59999) << false;
    // A grant covers less than 60 s: at 59.999 s there is no second prompt, and at exactly 60 s
    // there is.
    QTest::newRow("60 s") << qint64(60000) << true;
    QTest::newRow("61 s") << qint64(61000) << true;
    // A call at the same instant, or with the clock set back 5 s, also prompts again, so only
    // times strictly after the grant count.
    QTest::newRow("same moment") << qint64(0) << true;
    QTest::newRow("clock went back") << qint64(-5000) << true;
}

void PermissionChecksTest::authenticateWindow()
{
    QFETCH(qint64, laterMs);
    QFETCH(bool, asksAgain);

    const QDateTime start = QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
    QDateTime now = start;
    int prompts = 0;
    // The prompt counts its calls and always answers yes. The clock returns `now` by reference, so
    // assigning `now` later moves time for the Authenticator.
    Authenticator auth([&] { return ++prompts, true; }, [&] { return now; });
    // The Administrator right is what lets Authenticate prompt at all.
    TAccess admin = withRights({TMainPerms::Administrator}, Nothing);

    QCOMPARE(auth.Authenticate(admin), AuthOutcome::Granted);
    QCOMPARE(prompts, 1);
    now = start.addMSecs(laterMs);
    QCOMPARE(auth.Authenticate(admin), AuthOutcome::Granted);
    QCOMPARE(prompts, asksAgain ? 2 : 1);
}

void PermissionChecksTest::authenticateUseDoesNotExtend()
{
    const QDateTime start = QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
    QDateTime now = start;
    int prompts = 0;
    Authenticator auth([&] { return ++prompts, true; }, [&] { return now; });
    const TAccess admin = withRights({TMainPerms::Administrator}, Nothing);

    QCOMPARE(auth.Authenticate(admin), AuthOutcome::Granted);
    now = start.addSecs(50);
    // A use at 50 s falls inside the window but does not extend it, so 61 s after the first login
    // prompts again.
    QCOMPARE(auth.Authenticate(admin), AuthOutcome::Granted);
    QCOMPARE(prompts, 1);
    now = start.addSecs(61);
    QCOMPARE(auth.Authenticate(admin), AuthOutcome::Granted);
    QCOMPARE(prompts, 2);
    // The new window starts at the second security login.
    now = start.addSecs(61 + 59);
    // 120 s after the start is 59 s after the second login, which is still inside the window that
    // login opened.
    QCOMPARE(auth.Authenticate(admin), AuthOutcome::Granted);
    QCOMPARE(prompts, 2);
}

void PermissionChecksTest::authenticateRefusalAndDecline()
{
    QDateTime now = QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
    int prompts = 0;
    bool answer = false;
    Authenticator auth([&] { return ++prompts, answer; }, [&] { return now; });

    // Without the administrator right nobody is asked.
    QCOMPARE(auth.Authenticate(withRights({TMainPerms::CreateServers}, Nothing)), AuthOutcome::Refused);
    // A refusal happens before any prompt.
    QCOMPARE(prompts, 0);
    QCOMPARE(Authenticator::RefusalText(), QString("You are not authorized to access administrator tasks."));

    // A credentials login still has to pass the security login.
    TAccess credentials;
    // The prompt answers no, so the outcome is Declined and one prompt is counted.
    QCOMPARE(auth.Authenticate(credentials), AuthOutcome::Declined);
    QCOMPARE(prompts, 1);
    // A declined login is not remembered: the next task asks again.
    answer = true;
    QCOMPARE(auth.Authenticate(credentials), AuthOutcome::Granted);
    QCOMPARE(prompts, 2);
    // Forget drops the remembered grant, so the next call prompts even though it falls inside the
    // window.
    auth.Forget();
    QCOMPARE(auth.Authenticate(credentials), AuthOutcome::Granted);
    QCOMPARE(prompts, 3);

    // A default-constructed Authenticator has no prompt to ask, and declines.
    Authenticator noWindow;
    QCOMPARE(noWindow.Authenticate(credentials), AuthOutcome::Declined);
}

QTEST_GUILESS_MAIN(PermissionChecksTest)
#include "PermissionChecksTest.moc"
