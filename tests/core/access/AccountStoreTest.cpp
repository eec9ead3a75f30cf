/*
 * Tests the account handling that needs no live host: user-name rules, parsing of the
 * NUL-separated listing the host sends back, the online list, account file paths, access-file
 * naming, and the UsersManager paths that stop before running any command. RecordingRunner is
 * given queued output and keeps the commands issued through it. So each test can check both what
 * was parsed and, through an empty commands() list, that nothing was sent.
 */
#include "core/access/AccountStore.h"
#include "core/access/LoginKey.h"
#include "core/access/UsersManager.h"
#include "core/chat/OnlineList.h"
#include "core/remotefs/RemoteFiles.h"
#include "RecordingRunner.h"
#include "ScriptedUsersUi.h"

#include <QtTest>

#include <functional>

Q_DECLARE_METATYPE(TResultStatus)

namespace {

// Renders one token per account, the name followed by + if enabled or - if not, joined by single
// spaces, for example "alice+ bob-".
QString names(const QList<TAccount>& accounts)
{
    QStringList list;
    for (const TAccount& a : accounts)
        list << a.Username + (a.Enabled ? "+" : "-");
    return list.join(' ');
}

TAccess withPerms(TMainPermsSet perms)
{
    TAccess access;
    access.Enabled = true;
    access.FPerms = perms;
    return access;
}

// Store, runner and manager of one test, with the list already holding alice (enabled) and bob
// (disabled), loaded through the recorded runner.
struct ManagerFixture
{
    RecordingRunner runner;
    RemoteFiles files{runner};
    AccountStore store{files};
    TAccess access = withPerms({TMainPerms::ManageUsers});
    ConnectionSettings settings;
    ScriptedUsersUi ui;
    UsersManager manager{store, access, settings, ui};

    ManagerFixture()
    {
        // The length 28 is given explicitly because the text holds NUL bytes: "/Active", "alice",
        // "/Inactive" and "bob" take 8+6+10+4 bytes, each ended by a NUL.
        runner.queue(0, QString::fromLatin1("/Active\0alice\0/Inactive\0bob\0", 28));
        store.LoadAccountList();
        // Clears the loading command so that each test sees only the commands its own action
        // issued.
        runner.clear();
    }
};

} // namespace

// The account list, the user-name rules and the users manager's decisions that need no host: what
// each action refuses or drops before it reaches the host.
class AccountStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void usernames_data();
    void usernames();
    void listing_data();
    void listing();
    void onlineList_data();
    void onlineList();
    void accountFolders();
    void accessFileName_data();
    void accessFileName();
    void refusals_data();
    void refusals();
    void noRowDoesNothing_data();
    void noRowDoesNothing();
    void addStopsBeforeTheHost_data();
    void addStopsBeforeTheHost();
    void loginKeyShown();
};

void AccountStoreTest::usernames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("refusal"); // a part of the message; empty when the name is accepted

    QTest::newRow("plain") << "alice"
                           << "";
    QTest::newRow("blanks and dots inside") << "Alice B. Smith"
                                            << "";
    QTest::newRow("not ascii") << QString::fromUtf8("Jürgen_Öl") << "";
    // Unlike server IDs, user names may hold a colon.
    QTest::newRow("colon") << "team:red"
                           << "";
    // The limit is 249 bytes of UTF-8, not 249 characters.
    QTest::newRow("longest") << QString(249, 'a') << "";
    // ü takes two bytes in UTF-8, so 124 of them plus one "a" is exactly 249 bytes.
    QTest::newRow("longest in two-byte letters") << QString(124, QChar(0xFC)) + "a"
                                                 << "";

    QTest::newRow("empty") << ""
                           << "cannot be empty";
    QTest::newRow("slash") << "../evil"
                           << "\"/\"";
    QTest::newRow("slash inside") << "a/b"
                                  << "\"/\"";
    QTest::newRow("backslash") << "a\\b"
                               << "\"\\\"";
    QTest::newRow("leading dot") << ".hidden"
                                 << "begin with \".\"";
    QTest::newRow("dot") << "."
                         << "begin with \".\"";
    QTest::newRow("dot dot") << ".."
                             << "begin with \".\"";
    QTest::newRow("line feed") << "bob\nalice"
                               << "control characters";
    QTest::newRow("carriage return") << "bob\r"
                                     << "control characters";
    QTest::newRow("tab") << "a\tb"
                         << "control characters";
    QTest::newRow("escape") << "a\x1b[31m"
                            << "control characters";
    QTest::newRow("delete") << "a\x7f"
                            << "control characters";
    // U+0085 is a C1 control character and is refused like the ASCII ones.
    QTest::newRow("C1 control") << QString("a") + QChar(0x85) << "control characters";
    QTest::newRow("too long") << QString(250, 'a') << "at most 249 bytes (it has 250";
    // 125 two-byte letters make 250 bytes, one over the limit, even though there are only 125
    // characters.
    QTest::newRow("too long in bytes") << QString(125, QChar(0xFC)) << "at most 249 bytes (it has 250";
}

void AccountStoreTest::usernames()
{
    QFETCH(QString, name);
    QFETCH(QString, refusal);
    const Result<> result = AccountStore::CheckUsername(name);
    if (refusal.isEmpty()) {
        QVERIFY2(result.ok(), qPrintable(result.text()));
        return;
    }
    QVERIFY(!result.ok());
    // Every refusal carries the same title, and the row's text only has to appear somewhere in the
    // message.
    QCOMPARE(result.title(), QString("Invalid username"));
    QVERIFY2(result.text().contains(refusal), qPrintable(result.text()));
}

void AccountStoreTest::listing_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<bool>("withOnline");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("accounts");
    QTest::addColumn<QStringList>("online");

    // Each token ended by a NUL byte, then the online file's bytes.
    const auto out = [](const QList<QByteArray>& tokens, const QByteArray& online = QByteArray()) {
        QByteArray bytes;
        for (const QByteArray& t : tokens)
            bytes += t + '\0';
        return bytes + online;
    };
    QTest::newRow("both folders") << out({"/Active", "alice", "carol", "/Inactive", "bob"}) << false << true
                                  << "alice+ carol+ bob-" << QStringList();
    QTest::newRow("no accounts") << out({"/Active", "/Inactive"}) << false << true << "" << QStringList();
    // The same name in both folders is kept twice, once enabled and once disabled, without
    // merging.
    QTest::newRow("one name in both folders")
        << out({"/Active", "dup", "/Inactive", "dup"}) << false << true << "dup+ dup-" << QStringList();
    // Names made by hand on the host come through whole, line breaks and all.
    QTest::newRow("name with a line feed")
        << out({"/Active", "a\nb", "/Inactive"}) << false << true << "a\nb+" << QStringList();
    QTest::newRow("not ascii") << out({"/Active", "J\xc3\xbcrgen", "/Inactive"}) << false << true
                               << QString::fromUtf8("Jürgen+") << QStringList();
    // The "/online" token ends the listing, and the online file's bytes follow it unterminated.
    // "alice,\r\nbob," splits at commas into alice, bob and a trailing empty item.
    QTest::newRow("with the online list") << out({"/Active", "alice", "/Inactive", "/online"}, "alice,\r\nbob,") << true
                                          << true << "alice+" << QStringList{"alice", "bob", ""};
    // A missing online file still parses, to a single empty item.
    QTest::newRow("no online file") << out({"/Active", "/Inactive", "/online"}) << true << true << ""
                                    << QStringList{""};

    // The listing fails when it is empty, when a section is missing or out of order, or when the
    // last token has no ending NUL, as with "bo".
    QTest::newRow("empty output") << QByteArray() << false << false << "" << QStringList();
    QTest::newRow("inactive section missing") << out({"/Active", "alice"}) << false << false << "" << QStringList();
    QTest::newRow("cut short") << out({"/Active", "alice", "/Inactive"}) + "bo" << false << false << ""
                               << QStringList();
    QTest::newRow("online section missing") << out({"/Active", "/Inactive"}) << true << false << "" << QStringList();
    QTest::newRow("sections out of order") << out({"/Inactive", "/Active"}) << false << false << "" << QStringList();
}

void AccountStoreTest::listing()
{
    QFETCH(QByteArray, output);
    QFETCH(bool, withOnline);
    QFETCH(bool, ok);
    QFETCH(QString, accounts);
    QFETCH(QStringList, online);

    QList<TAccount> parsed;
    QStringList onlineNames;
    // Online names are parsed only when a list to receive them is passed. Without one, the
    // "/online" section is not expected.
    QCOMPARE(AccountStore::ParseListing(output, parsed, withOnline ? &onlineNames : nullptr), ok);
    if (!ok)
        return;
    QCOMPARE(names(parsed), accounts);
    QCOMPARE(onlineNames, online);

    // Through the store: one command, and a failed reading keeps the list it had.
    RecordingRunner runner;
    RemoteFiles files(runner);
    AccountStore store(files);
    runner.queue(0, QString::fromUtf8(output));
    const Result<> loaded = withOnline ? store.LoadAccountsAndOnline() : store.LoadAccountList();
    QVERIFY(loaded.ok());
    QCOMPARE(runner.commands().size(), 1);
    QCOMPARE(names(store.Accounts()), accounts);
    // This output, 8 bytes with no "/Inactive" section, fails to parse, and the accounts loaded
    // just before must survive.
    runner.queue(0, QString::fromLatin1("/Active\0", 8));
    QVERIFY(!store.LoadAccountList().ok());
    QCOMPARE(names(store.Accounts()), accounts);
}

void AccountStoreTest::onlineList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("aliceOnline");

    // Line breaks are removed before splitting, so "ali\r\nce," still yields alice. Empty items
    // are kept, and matching is case sensitive, so "Alice" does not count as alice.
    QTest::newRow("empty file") << "" << QStringList{""} << false;
    QTest::newRow("two names with a line break between") << "alice,\r\nbob," << QStringList{"alice", "bob", ""} << true;
    QTest::newRow("line break inside a name") << "ali\r\nce," << QStringList{"alice", ""} << true;
    QTest::newRow("other letter case") << "Alice," << QStringList{"Alice", ""} << false;
    QTest::newRow("empty items kept") << ",,alice" << QStringList{"", "", "alice"} << true;
}

void AccountStoreTest::onlineList()
{
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    QFETCH(bool, aliceOnline);
    QCOMPARE(OnlineList::Parse(text), names);
    TAccount alice;
    alice.Username = "alice";
    QCOMPARE(alice.Online(OnlineList::Parse(text)), aliceOnline);
}

void AccountStoreTest::accountFolders()
{
    TAccount account;
    account.Username = "My Name";
    // A fresh account counts as enabled, so its file sits in the Active folder, and disabling it
    // moves the path to Inactive.
    QCOMPARE(account.GetFileName(), QString("~/Servers/Data/Accounts/Active/My Name"));
    account.Enabled = false;
    QCOMPARE(account.GetFileName(), QString("~/Servers/Data/Accounts/Inactive/My Name"));
}

void AccountStoreTest::accessFileName_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    // ".access" is appended unless the chosen name already ends with it, compared without regard
    // to case. ".access.bak" therefore still gets a suffix.
    QTest::newRow("no extension") << "/tmp/key"
                                  << "/tmp/key.access";
    QTest::newRow("access") << "/tmp/key.access"
                            << "/tmp/key.access";
    QTest::newRow("upper case") << "/tmp/key.ACCESS"
                                << "/tmp/key.ACCESS";
    QTest::newRow("other extension") << "/tmp/key.txt"
                                     << "/tmp/key.txt.access";
    QTest::newRow("access inside") << "/tmp/key.access.bak"
                                   << "/tmp/key.access.bak.access";
}

void AccountStoreTest::accessFileName()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    QCOMPARE(UsersManager::AccessFileName(chosen), written);
}

void AccountStoreTest::refusals_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("add") << 0 << "You are not allowed to create users.";
    QTest::newRow("edit") << 1 << "You are not allowed to manage users.";
    QTest::newRow("delete") << 2 << "You are not allowed to manage users.";
    QTest::newRow("enable or disable") << 3 << "You are not allowed to manage users.";
    QTest::newRow("make file") << 4 << "You are not allowed to manage users.";
    QTest::newRow("login key") << 5 << "You are not allowed to view this.";
}

void AccountStoreTest::refusals()
{
    QFETCH(int, action);
    QFETCH(QString, refusal);
    ManagerFixture f;
    // Every other right, but not manage users.
    f.access = withPerms(
        {TMainPerms::Administrator, TMainPerms::CreateServers, TMainPerms::ViewUsers, TMainPerms::GlobalChat});
    // Queues a name and a Yes answer, so that a missing rights check would let the action run on
    // instead of stopping at its first question.
    f.ui.text("carol");
    f.ui.answers << IUsersManagerUi::Answer::Yes;
    // The array order matches the action numbers 0 to 5 in refusals_data.
    const std::function<Result<>()> actions[] = {
        [&] { return f.manager.AddUser(); },     [&] { return f.manager.EditAccess(0); },
        [&] { return f.manager.DeleteUser(0); }, [&] { return f.manager.ToggleEnabled(0); },
        [&] { return f.manager.MakeFile(); },    [&] { return f.manager.ShowLoginKey(); },
    };
    const Result<> result = actions[action]();
    // Adding checks the right to create users, viewing the key checks the right to view it, and
    // every other action checks the right to manage users.
    QVERIFY(result.refused());
    QCOMPARE(result.title(), QString("Access error"));
    QCOMPARE(result.text(), refusal);
    // Checked first: nothing was asked and nothing reached the host.
    QVERIFY(f.ui.asked.isEmpty());
    QVERIFY(f.ui.questions.isEmpty());
    QVERIFY(f.ui.edited.isEmpty());
    QVERIFY(f.runner.commands().isEmpty());

    // An access that is not Enabled (the credentials login) may do everything.
    f.access = TAccess();
    QVERIFY(!actions[action]().refused());
}

void AccountStoreTest::noRowDoesNothing_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("row");
    QTest::newRow("edit, none selected") << 0 << -1;
    QTest::newRow("delete, none selected") << 1 << -1;
    QTest::newRow("toggle, none selected") << 2 << -1;
    QTest::newRow("edit, past the list") << 0 << 2;
    QTest::newRow("delete, past the list") << 1 << 2;
}

// The fixture list holds two accounts, rows 0 and 1, so both -1 (nothing selected) and 2 are
// outside it and the action is ignored. Here 0 means edit, 1 delete and 2 toggle.
void AccountStoreTest::noRowDoesNothing()
{
    QFETCH(int, action);
    QFETCH(int, row);
    ManagerFixture f;
    f.ui.answers << IUsersManagerUi::Answer::Yes;
    Result<> result;
    if (action == 0)
        result = f.manager.EditAccess(row);
    else if (action == 1)
        result = f.manager.DeleteUser(row);
    else
        result = f.manager.ToggleEnabled(row);
    QCOMPARE(result.status(), TResultStatus::Ignored);
    QVERIFY(f.ui.asked.isEmpty());
    QVERIFY(f.ui.questions.isEmpty());
    QVERIFY(f.runner.commands().isEmpty());
}

void AccountStoreTest::addStopsBeforeTheHost_data()
{
    QTest::addColumn<QStringList>("texts"); // "<cancel>" closes the box without OK
    QTest::addColumn<bool>("editorDone");
    QTest::addColumn<TResultStatus>("status");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("boxes");

    const QString name = UsersManager::UsernameTitle;
    const QString password = UsersManager::NewPasswordTitle;
    QTest::newRow("name cancelled") << QStringList{"<cancel>"} << true << TResultStatus::Cancelled << ""
                                    << QStringList{name};
    QTest::newRow("empty name") << QStringList{""} << true << TResultStatus::Failed << "cannot be empty"
                                << QStringList{name};
    QTest::newRow("name with a slash") << QStringList{"../../.ssh/authorized_keys"} << true << TResultStatus::Failed
                                       << "\"/\"" << QStringList{name};
    // A name is refused when it exists in either folder, so it must not exist as an enabled or a
    // disabled account.
    QTest::newRow("enabled name exists") << QStringList{"alice"} << true << TResultStatus::Failed
                                         << "This username already exists." << QStringList{name};
    QTest::newRow("disabled name exists")
        << QStringList{"bob"} << true << TResultStatus::Failed << "This username already exists." << QStringList{name};
    QTest::newRow("password cancelled") << QStringList{"carol", "<cancel>"} << true << TResultStatus::Cancelled << ""
                                        << QStringList{name, password};
    // Returning false from the rights editor cancels the add after both text boxes were answered,
    // still before any command.
    QTest::newRow("editor cancelled") << QStringList{"carol", "pw"} << false << TResultStatus::Cancelled << ""
                                      << QStringList{name, password};
}

void AccountStoreTest::addStopsBeforeTheHost()
{
    QFETCH(QStringList, texts);
    QFETCH(bool, editorDone);
    QFETCH(TResultStatus, status);
    QFETCH(QString, message);
    QFETCH(QStringList, boxes);

    ManagerFixture f;
    for (const QString& t : texts) {
        if (t == "<cancel>")
            f.ui.cancelText();
        else
            f.ui.text(t);
    }
    // The editor is the last step before the host; it gets the new access and decides whether the
    // add goes on.
    f.ui.editor = [&](TAccess&) { return editorDone; };
    const Result<> result = f.manager.AddUser();
    QCOMPARE(result.status(), status);
    QVERIFY2(result.text().contains(message), qPrintable(result.text()));
    // An existing name is reported as an information box titled "Username exists", not as an
    // error.
    if (message == UsersManager::UsernameExistsText) {
        QCOMPARE(result.title(), QString("Username exists"));
        QCOMPARE(result.kind(), TDialogKind::Information);
    }
    // The titles of the boxes asked show how far each add got: the name box only, or the name and
    // then the password box.
    QCOMPARE(f.ui.titles(), boxes);
    if (boxes.size() > 1)
        QVERIFY(f.ui.asked[1].entry.Masked); // the new password is not typed in clear
    QVERIFY(f.runner.commands().isEmpty());
}

void AccountStoreTest::loginKeyShown()
{
    ManagerFixture f;
    f.settings.Host = "mc.example.net";
    f.settings.Username = "quarryman";
    f.settings.Password = QString::fromUtf8("pä ss");
    f.settings.Port = 2222;
    // The queued reply acts like the user editing the shown box. The check reads the value that
    // was shown, which must decode back to exactly the settings.
    f.ui.text("edited away");
    QVERIFY(f.manager.ShowLoginKey().ok());
    QCOMPARE(f.ui.asked.size(), 1);
    QCOMPARE(f.ui.asked[0].title, QString("Access Key"));
    QCOMPARE(f.ui.asked[0].prompt, QString("Here is the login access key:"));
    ConnectionSettings read;
    QVERIFY(LoginKey::ReadLoginKey(f.ui.asked[0].value, read).ok());
    QCOMPARE(read, f.settings);
    QVERIFY(f.runner.commands().isEmpty());

    // Settings that a key cannot carry are said, not shown as a key.
    f.settings.Password = "a\rb";
    const Result<> result = f.manager.ShowLoginKey();
    QCOMPARE(result.status(), TResultStatus::Failed);
    // Still one box: a failed key is reported in the result and nothing new is shown.
    QCOMPARE(f.ui.asked.size(), 1);
}

QTEST_GUILESS_MAIN(AccountStoreTest)
#include "AccountStoreTest.moc"
