/*
 * Integration tests that drive the users manager against a live test host and then check the
 * host's account files with shell commands. The host and one session are opened once for the whole
 * run. Before each test, init resets the host tree and rebuilds a chain over that session: a
 * command-counting runner, remote file access on top of it, the account store, and the manager.
 * Each test queues typed texts, answers and an editor callback in the scripted UI before calling a
 * manager action. It then compares the file bytes, the number of commands the action cost, and the
 * store's listing.
 */
#include "core/access/AccountStore.h"
#include "core/access/TextCipher.h"
#include "core/access/UsersManager.h"
#include "core/remotefs/RemoteFiles.h"
#include "CountingRunner.h"
#include "FileMode.h"
#include "ScriptedUsersUi.h"
#include "TestSession.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// QTest data columns and QFETCH can only hold registered metatypes; editAccount_data stores a
// result status and a list of answers.
Q_DECLARE_METATYPE(TResultStatus)
Q_DECLARE_METATYPE(QList<IUsersManagerUi::Answer>)

namespace {

const QString Accounts = "Servers/Data/Accounts";

// Builds one server rule; tests pass an empty id for the default rule that covers servers without
// a rule of their own. Pages default to none.
TServerAccess rule(const QString& id, bool view, TServAccessSet actions, TServPageAccessSet pages = {})
{
    TServerAccess r;
    r.ServerID = id;
    r.ViewServer = view;
    r.SettingsAccess = actions;
    r.PagesAccess = pages;
    return r;
}

// Alice may see the lobby and start it, and use the chat.
TAccess aliceAccess()
{
    TAccess a;
    a.Enabled = true;
    a.UserID = "alice";
    a.FPerms = {TMainPerms::GlobalChat};
    // The default rule neither shows a server nor allows any action, so lobby is the only server
    // Alice reaches.
    a.FDefaultAccess = rule(QString(), false, {});
    a.FServers << rule("lobby", true, {TServAccess::Start}, {TServPageAccess::Information});
    return a;
}

// Lists accounts in store order as name plus a sign: an enabled alice and a disabled bob give
// "alice+ bob-". Order and enabled state are both checked in one string this way.
QString names(const QList<TAccount>& accounts)
{
    QStringList list;
    for (const TAccount& a : accounts)
        list << a.Username + (a.Enabled ? "+" : "-");
    return list.join(' ');
}

} // namespace

// Accounts on the test host: the listing, and each action of the users manager as it changes the
// host's files, with the command each costs and the failures it reports.
class AccountsHostTest : public QObject
{
    Q_OBJECT

private:
    // The host and the session persist across tests; every member below them is rebuilt in init,
    // so counts and the loaded list never carry over from another test.
    TestHost m_host;
    TestSession m_session;
    // Wraps the session's runner so each test can count the remote commands an action issued.
    std::unique_ptr<CountingRunner> m_counter;
    std::unique_ptr<RemoteFiles> m_files;
    std::unique_ptr<AccountStore> m_store;
    TAccess m_access; // the administrator's: not Enabled, may do everything
    // madeAccessFileLogsIn fills these in after init has built the manager, and expects the made
    // file to carry the same values.
    ConnectionSettings m_settings;
    std::unique_ptr<ScriptedUsersUi> m_ui;
    std::unique_ptr<UsersManager> m_manager;

    // An account file as the program writes it, put in place on the host directly.
    void putAccount(bool enabled, const QString& name, const TAccess& access, const QString& password)
    {
        // The account's stored text, produced from the access and protected by password, exactly
        // as the program would write it.
        const QByteArray text = access.ToString(password).toLatin1();
        // Base64 lets any bytes pass through printf and the shell unquoted; the host decodes them
        // into the account file. QCOMPARE returns from this helper on a non-zero exit status.
        QCOMPARE(m_host.shell(QString("printf %1 | base64 -d > ~/%2/%3/%4")
                                  .arg(QString(text.toBase64()), Accounts, enabled ? "Active" : "Inactive", name)),
                 0);
    }

    // Any failure of cat, such as a missing or unreadable file, gives "<missing>", so tests can
    // compare absence like any other content. The single quotes keep names with spaces, such as
    // "dora smith", as one path.
    QByteArray hostFile(const QString& relative)
    {
        QByteArray out;
        if (m_host.shell("cat -- ~/'" + relative + "'", &out) != 0)
            return "<missing>";
        return out;
    }

    QByteArray account(bool enabled, const QString& name)
    {
        // The file's bytes as stored, used to prove an action left a file unchanged or moved it
        // intact.
        return hostFile(Accounts + (enabled ? "/Active/" : "/Inactive/") + name);
    }

    // The access an account file opens to with password; not Enabled when it does not open.
    TAccess opened(bool enabled, const QString& name, const QString& password)
    {
        TAccess access;
        // A failed open returns a fresh access rather than a partly filled one.
        if (!access.FromString(QString::fromLatin1(account(enabled, name)), password))
            return TAccess();
        return access;
    }

    // Loads the accounts and the online list, then zeroes the counter so later counts cover only
    // the action under test.
    void load()
    {
        QVERIFY(m_store->LoadAccountsAndOnline().ok());
        m_counter->reset();
    }

    // Matches on both name and enabled state, because an enabled and a disabled file may share a
    // name; -1 when no row fits.
    int row(const QString& name, bool enabled)
    {
        const QList<TAccount>& list = m_store->Accounts();
        for (int i = 0; i < list.size(); ++i) {
            if (list[i].Username == name && list[i].Enabled == enabled)
                return i;
        }
        return -1;
    }

private slots:
    // Loads the host description and opens the shared session; either failure stops the whole run
    // with its message.
    void initTestCase()
    {
        QString error;
        if (!TestHost::load(m_host, &error) || !m_session.open(m_host, &error))
            QFAIL(qPrintable(error));
    }

    // The chain is built bottom-up because each object takes the one before it. Every test starts
    // with alice enabled under alice-pw, and bob disabled with an empty password and a default
    // rule that shows servers and allows Stop.
    void init()
    {
        QVERIFY(m_host.resetTree());
        m_counter = std::make_unique<CountingRunner>(*m_session.runner);
        m_files = std::make_unique<RemoteFiles>(*m_counter);
        m_store = std::make_unique<AccountStore>(*m_files);
        m_access = TAccess();
        m_settings = ConnectionSettings();
        m_ui = std::make_unique<ScriptedUsersUi>();
        m_manager = std::make_unique<UsersManager>(*m_store, m_access, m_settings, *m_ui);
        putAccount(true, "alice", aliceAccess(), "alice-pw");
        TAccess bob;
        bob.UserID = "bob";
        bob.FDefaultAccess = rule(QString(), true, {TServAccess::Stop});
        putAccount(false, "bob", bob, QString());
    }

    void cleanupTestCase()
    {
        // The session closes first, then the host tree is put back.
        m_session.close();
        m_host.resetTree();
    }

    // Opening must list both folders and read the online file in one command. The written online
    // file ends "bob," without a line break, and three names come back, the last one empty.
    void listInOneCommand()
    {
        putAccount(true, "carol", TAccess(), "c");
        // Lock and temporary files of the writes, and folders, are no accounts.
        QCOMPARE(m_host.shell("cd ~/" + Accounts +
                              "/Active && touch .alice.lock .alice.velmora-AbC123 && mkdir sub && "
                              "printf 'carol,\\r\\nbob,' > ../online.log"),
                 0);
        QVERIFY(m_manager->Open().ok());
        QCOMPARE(m_counter->count(), 1);
        // Active accounts come first, then Inactive ones.
        QCOMPARE(names(m_store->Accounts()), QString("alice+ carol+ bob-"));
        QCOMPARE(m_store->OnlineNames(), (QStringList{"carol", "bob", ""}));
        // Row 1 is carol, who appears in the online names; row 0 is alice, who does not.
        QVERIFY(m_store->Accounts()[1].Online(m_store->OnlineNames()));
        QVERIFY(!m_store->Accounts()[0].Online(m_store->OnlineNames()));

        // The account list and the online list can also each be reloaded on their own, at one
        // command each.
        m_counter->reset();
        QVERIFY(m_manager->LoadAccounts().ok());
        QCOMPARE(m_counter->count(), 1);
        m_counter->reset();
        QVERIFY(m_store->LoadOnlineList().ok());
        QCOMPARE(m_counter->count(), 1);

        // Without an online file nobody is online; without an Inactive folder nobody is disabled.
        QCOMPARE(m_host.shell("rm ~/" + Accounts + "/online.log && rm -r ~/" + Accounts + "/Inactive"), 0);
        QVERIFY(m_manager->Open().ok());
        QCOMPARE(names(m_store->Accounts()), QString("alice+ carol+"));
        // With the online file gone, the names hold one empty entry, not none.
        QCOMPARE(m_store->OnlineNames(), QStringList{""});
    }

    void listWithTheLoginsFile_data()
    {
        // Each row gives the login name to fetch along with the listing, and whether its text
        // should come back.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("found");
        QTest::addRow("enabled account") << "alice" << true;
        QTest::addRow("disabled account") << "bob" << false;
        QTest::addRow("other letter case") << "Alice" << false;
        QTest::addRow("no such account") << "carol" << false;
        // Not a file name of the folder: nothing is read along, the list still loads.
        QTest::addRow("path out of the folder") << "../Inactive/bob" << false;
        QTest::addRow("empty name") << "" << false;
    }

    void listWithTheLoginsFile()
    {
        QFETCH(QString, name);
        QFETCH(bool, found);
        // One call returns the listing and, when the name is an enabled account, that account's
        // file text.
        const Result<std::optional<TTextFile>> loaded = m_store->LoadAccountListAndFile(name);
        QVERIFY2(loaded.ok(), qPrintable(loaded.text()));
        // The list and the file come from the same single command.
        QCOMPARE(m_counter->count(), 1);
        QCOMPARE(names(m_store->Accounts()), QString("alice+ bob-"));
        QCOMPARE(loaded.value().has_value(), found);
        if (found)
            QCOMPARE(loaded.value()->Text.toLatin1(), account(true, name));
    }

    void listWithAnUnreadableFile()
    {
        // Listed but unreadable (as a file moved between the listing and the read): the list still
        // loads, without the text; the login reads the file on its own and says why it failed.
        QCOMPARE(m_host.shell("chmod 000 ~/" + Accounts + "/Active/alice"), 0);
        const Result<std::optional<TTextFile>> loaded = m_store->LoadAccountListAndFile("alice");
        // The mode is restored straight after the call, before any check can return early.
        m_host.shell("chmod 600 ~/" + Accounts + "/Active/alice");
        QVERIFY(loaded.ok());
        QVERIFY(!loaded.value().has_value());
        // The account stays in the list even though its text could not be read.
        QVERIFY(m_store->FindEnabled("alice"));
    }

    void earlierAccountFilesOpen()
    {
        // Account files kept from earlier builds list and open as they are.
        const QString data = qEnvironmentVariable("VELMORA_SOURCE_DIR") + "/tests/data/access/accounts";
        // Copies stored sample files over the seeded ones, so the listing and the opening run on
        // the older format.
        QCOMPARE(
            m_host.shell(QString("cp '%1/Active/alice' ~/%2/Active/alice && cp '%1/Inactive/bob' ~/%2/Inactive/bob")
                             .arg(data, Accounts)),
            0);
        load();
        const TAccount* alice = m_store->FindEnabled("alice");
        QVERIFY(alice);
        QVERIFY(!m_store->FindEnabled("bob")); // disabled accounts never log in
        QVERIFY(!m_store->FindEnabled("Alice"));
        // Opening an account reads its file again and costs one command.
        const Result<TAccess> access = alice->GetAccess(*m_files, "alice-pw");
        QVERIFY(access.ok());
        QCOMPARE(access.value().UserID, QString("alice"));
        QVERIFY(access.value().ServerPermissions("lobby").Has(TServAccess::Start));
        QCOMPARE(m_counter->count(), 1);

        // Differs from the right password only in letter case.
        const Result<TAccess> wrong = alice->GetAccess(*m_files, "alice-pW");
        QCOMPARE(wrong.status(), TResultStatus::Failed);
        QCOMPARE(wrong.title(), QString("Incorrect password"));
        QCOMPARE(wrong.text(), QString("The password is incorrect."));
        // Row 1 is the disabled bob, whose empty password opens his file.
        QVERIFY(m_store->Accounts()[1].GetAccess(*m_files, QString()).ok());
    }

    void addUser()
    {
        load();
        // Queued answers to the name box and then the password box, taken in that order.
        m_ui->text("dora smith");
        m_ui->text("dora-pw");
        m_ui->editor = [](TAccess& access) {
            access.FPerms = {TMainPerms::ViewUsers};
            access.FDefaultAccess = rule(QString(), true, {TServAccess::Start});
            return true;
        };
        const Result<> result = m_manager->AddUser();
        QVERIFY2(result.ok(), qPrintable(result.text()));
        QCOMPARE(m_counter->count(), 2); // the write, the list again
        QCOMPARE(m_ui->edited.size(), 1);
        // The editor is handed an empty access, not a copy of another account's rules.
        QCOMPARE(m_ui->edited[0], TAccess()); // a new, empty access
        QCOMPARE(names(m_store->Accounts()), QString("alice+ dora smith+ bob-"));

        // New account files must be readable by the owner only.
        QCOMPARE(fileMode(m_host.path(Accounts + "/Active/dora smith")), 0600);
        const TAccess saved = opened(true, "dora smith", "dora-pw");
        QVERIFY(saved.Enabled);
        QCOMPARE(saved.UserID, QString("dora smith"));
        QCOMPARE(saved.FPerms, TMainPermsSet({TMainPerms::ViewUsers}));
        QVERIFY(saved.DefaultAccess().Has(TServAccess::Start));
        // No temporary file is left behind.
        QByteArray left;
        m_host.shell("ls -A ~/" + Accounts + "/Active", &left);
        // The lock file of the write stays behind; only the write's temporary file must be gone.
        QCOMPARE(left, QByteArray(".dora smith.lock\nalice\ndora smith\n"));
    }

    void addRefusesNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("climbs out") << "../../escaped";
        QTest::newRow("into a folder") << "Active/x";
        QTest::newRow("hidden") << ".dora";
        QTest::newRow("line break") << "dora\nalice";
        QTest::newRow("backslash") << "a\\b";
        // 250 characters is beyond the length AddUser accepts.
        QTest::newRow("too long") << QString(250, 'd');
        QTest::newRow("empty") << "";
    }

    void addRefusesNames()
    {
        QFETCH(QString, name);
        load();
        QByteArray before;
        // A sorted snapshot of the whole data tree, compared after the call to prove nothing was
        // created anywhere.
        m_host.shell("find ~/Servers/Data | sort", &before);
        m_ui->text(name);
        m_ui->text("pw");
        const Result<> result = m_manager->AddUser();
        QCOMPARE(result.status(), TResultStatus::Failed);
        QCOMPARE(result.title(), QString("Invalid username"));
        // The name is refused before the password is asked, and before any command runs.
        QCOMPARE(m_ui->asked.size(), 1); // no password asked
        QCOMPARE(m_counter->count(), 0);
        QByteArray after;
        m_host.shell("find ~/Servers/Data | sort", &after);
        QCOMPARE(after, before);
    }

    // Each row scripts the boxes of an edit. Texts answer the text boxes in order, and answers go
    // to the questions in order. Boxes lists the titles in the order shown. For the "override"
    // row: a wrong password, Yes to override, a new password, then Yes to keep it. Because the old
    // rules could not be read, the editor starts empty.
    void editAccount_data()
    {
        QTest::addColumn<QStringList>("texts"); // "<close>" closes the box without OK
        QTest::addColumn<QList<IUsersManagerUi::Answer>>("answers");
        QTest::addColumn<bool>("editorDone");
        QTest::addColumn<TResultStatus>("status");
        QTest::addColumn<QString>("opensWith"); // the password of the file afterwards
        QTest::addColumn<bool>("rulesKept");    // the editor started from alice's rules (else empty)
        QTest::addColumn<QStringList>("boxes");

        using A = IUsersManagerUi::Answer;
        // These three strings are box titles as the scripted UI records them.
        const QString password = "Enter password";
        const QString wrong = "Incorrect Password";
        const QString same = "Password change";
        QTest::newRow("right password, same password")
            << QStringList{"alice-pw"} << QList<A>{A::Yes} << true << TResultStatus::Done << "alice-pw" << true
            << QStringList{password, same};
        QTest::newRow("right password, new password")
            << QStringList{"alice-pw", "fresh-pw"} << QList<A>{A::No} << true << TResultStatus::Done << "fresh-pw"
            << true << QStringList{password, same, "Change password"};
        QTest::newRow("new password box closed keeps the password")
            << QStringList{"alice-pw", "<close>"} << QList<A>{A::No} << true << TResultStatus::Done << "alice-pw"
            << true << QStringList{password, same, "Change password"};
        QTest::newRow("wrong password, then right")
            << QStringList{"nope", "alice-pw"} << QList<A>{A::No, A::Yes} << true << TResultStatus::Done << "alice-pw"
            << true << QStringList{password, wrong, password, same};
        QTest::newRow("wrong password, override")
            << QStringList{"nope", "over-pw"} << QList<A>{A::Yes, A::Yes} << true << TResultStatus::Done << "over-pw"
            << false << QStringList{password, wrong, "New password", same};
        QTest::newRow("wrong password, cancel")
            << QStringList{"nope"} << QList<A>{A::Cancel} << true << TResultStatus::Cancelled << "alice-pw" << true
            << QStringList{password, wrong};
        QTest::newRow("password box closed") << QStringList{"<close>"} << QList<A>{} << true << TResultStatus::Cancelled
                                             << "alice-pw" << true << QStringList{password};
        QTest::newRow("editor cancelled") << QStringList{"alice-pw"} << QList<A>{} << false << TResultStatus::Cancelled
                                          << "alice-pw" << true << QStringList{password};
        QTest::newRow("password question cancelled")
            << QStringList{"alice-pw"} << QList<A>{A::Cancel} << true << TResultStatus::Cancelled << "alice-pw" << true
            << QStringList{password, same};
    }

    // Runs one scripted edit of alice and checks the boxes shown, the commands used and the file
    // left behind.
    void editAccount()
    {
        QFETCH(QStringList, texts);
        QFETCH(QList<IUsersManagerUi::Answer>, answers);
        QFETCH(bool, editorDone);
        QFETCH(TResultStatus, status);
        QFETCH(QString, opensWith);
        QFETCH(bool, rulesKept);
        QFETCH(QStringList, boxes);

        load();
        const QByteArray before = account(true, "alice");
        // "<close>" queues a closed box in place of a typed text.
        for (const QString& t : texts) {
            if (t == "<close>")
                m_ui->cancelText();
            else
                m_ui->text(t);
        }
        m_ui->answers = answers;
        // Captures editorDone by reference; returning false stands for closing the editor without
        // saving.
        m_ui->editor = [&](TAccess& access) {
            access.FPerms.Include(TMainPerms::ViewUsers);
            return editorDone;
        };

        const Result<> result = m_manager->EditAccess(row("alice", true));
        QCOMPARE(result.status(), status);
        QCOMPARE(m_ui->order, boxes);
        // Every text box of an edit must mask its input and hide its cancel button.
        for (const ScriptedUsersUi::AskedText& box : m_ui->asked) {
            QVERIFY(box.entry.Masked);
            QVERIFY(box.entry.HideCancel);
        }
        // The editor was only reached when it has been handed an access; the check looks at the
        // first one.
        if (!m_ui->edited.isEmpty())
            QCOMPARE(m_ui->edited[0].FServers.size(), rulesKept ? 1 : 0);
        // Any edit that does not finish must leave the file's bytes as they were and cost only the
        // read.
        if (status != TResultStatus::Done) {
            QCOMPARE(account(true, "alice"), before);
            QCOMPARE(m_counter->count(), 1); // the read only
            return;
        }
        // A finished edit reads the file, writes it and lists again.
        QCOMPARE(m_counter->count(), 3); // read, write, list
        const TAccess saved = opened(true, "alice", opensWith);
        QVERIFY(saved.Enabled);
        QCOMPARE(saved.UserID, QString("alice"));
        QVERIFY(saved.FPerms.Has(TMainPerms::ViewUsers));
        QCOMPARE(saved.FServers.size(), rulesKept ? 1 : 0);
        // After a password change, the old password must no longer open the file.
        if (opensWith != "alice-pw")
            QVERIFY(!opened(true, "alice", "alice-pw").Enabled);
        QCOMPARE(fileMode(m_host.path(Accounts + "/Active/alice")), 0600);
    }

    void disabledAccountEditedStaysDisabled()
    {
        load();
        // An empty text stands for bob's empty password, and Yes keeps it as his password.
        m_ui->text(QString()); // bob's password is empty
        m_ui->answers << IUsersManagerUi::Answer::Yes;
        m_ui->editor = [](TAccess& access) {
            access.FPerms.Include(TMainPerms::GlobalChat);
            return true;
        };
        QVERIFY(m_manager->EditAccess(row("bob", false)).ok());
        // The edited file is written back into Inactive, not into Active.
        QCOMPARE(account(true, "bob"), QByteArray("<missing>"));
        QVERIFY(opened(false, "bob", QString()).FPerms.Has(TMainPerms::GlobalChat));
        QCOMPARE(fileMode(m_host.path(Accounts + "/Inactive/bob")), 0600);
        QCOMPARE(names(m_store->Accounts()), QString("alice+ bob-"));
    }

    // Toggling moves a file between Active and Inactive; the bytes stay the same in both
    // directions.
    void enableAndDisableMoveTheFile()
    {
        load();
        const QByteArray alice = account(true, "alice");
        QVERIFY(m_manager->ToggleEnabled(row("alice", true)).ok());
        QCOMPARE(m_counter->count(), 2); // the move, the list
        QCOMPARE(names(m_store->Accounts()), QString("alice- bob-"));
        QCOMPARE(account(true, "alice"), QByteArray("<missing>"));
        QCOMPARE(account(false, "alice"), alice); // the content is untouched

        // Bob is enabled before alice, so the list ends with both of them enabled.
        QVERIFY(m_manager->ToggleEnabled(row("bob", false)).ok());
        QVERIFY(m_manager->ToggleEnabled(row("alice", false)).ok());
        QCOMPARE(names(m_store->Accounts()), QString("alice+ bob+"));
        QCOMPARE(account(true, "alice"), alice);
        QVERIFY(m_store->FindEnabled("bob"));
    }

    // DeleteUser asks first. Answering No cancels without a single command.
    void deleteAccount()
    {
        load();
        m_ui->answers << IUsersManagerUi::Answer::No;
        QCOMPARE(m_manager->DeleteUser(row("bob", false)).status(), TResultStatus::Cancelled);
        QCOMPARE(m_counter->count(), 0);
        // The recorded question holds its title and text, split by '|'.
        QCOMPARE(m_ui->questions, QStringList{"Are you sure?|Are you sure you want to delete this account?"});

        m_ui->answers << IUsersManagerUi::Answer::Yes;
        QVERIFY(m_manager->DeleteUser(row("bob", false)).ok());
        // The delete and the reload of the list.
        QCOMPARE(m_counter->count(), 2);
        QCOMPARE(account(false, "bob"), QByteArray("<missing>"));
        QCOMPARE(names(m_store->Accounts()), QString("alice+"));
    }

    void twoFilesOfOneName()
    {
        // A disabled alice under another password and without server rules, next to the enabled
        // one.
        TAccess other = aliceAccess();
        other.FServers.clear();
        putAccount(false, "alice", other, "old-pw");
        const QByteArray enabled = account(true, "alice");
        const QByteArray disabled = account(false, "alice");
        load();
        QCOMPARE(names(m_store->Accounts()), QString("alice+ alice- bob-"));
        // A login takes the enabled one.
        QCOMPARE(m_store->FindEnabled("alice"), &m_store->Accounts()[0]);

        // Neither move may replace the other account's file.
        for (int i : {0, 1}) {
            // Row 0 would be moved into Inactive and row 1 into Active, each onto the other
            // alice's file.
            const Result<> moved = m_manager->ToggleEnabled(i);
            QCOMPARE(moved.status(), TResultStatus::Failed);
            QVERIFY2(moved.text().contains("already exists"), qPrintable(moved.text()));
            QCOMPARE(account(true, "alice"), enabled);
            QCOMPARE(account(false, "alice"), disabled);
        }
        QCOMPARE(names(m_store->Accounts()), QString("alice+ alice- bob-"));
    }

    void failuresAreSaid()
    {
        load();
        // A folder the host refuses to write into.
        QCOMPARE(m_host.shell("chmod 500 ~/" + Accounts + "/Active"), 0);
        m_ui->text("erin");
        m_ui->text("pw");
        const Result<> added = m_manager->AddUser();
        QCOMPARE(m_host.shell("chmod 755 ~/" + Accounts + "/Active"), 0);
        QCOMPARE(added.status(), TResultStatus::Failed);
        QVERIFY2(added.text().contains("\"erin\" was not saved"), qPrintable(added.text()));
        // A failed add leaves no such account in the store.
        QVERIFY(!m_store->Exists("erin"));

        // Someone else deleted bob meanwhile: neither the move nor the delete pretends to work.
        QCOMPARE(m_host.shell("rm ~/" + Accounts + "/Inactive/bob"), 0);
        const int bob = row("bob", false);
        const Result<> moved = m_manager->ToggleEnabled(bob);
        QCOMPARE(moved.status(), TResultStatus::Failed);
        QCOMPARE(moved.title(), QString("Could not enable account"));
        QVERIFY2(moved.text().contains("no longer exists"), qPrintable(moved.text()));
        QCOMPARE(account(true, "bob"), QByteArray("<missing>"));
        // After the failed move the store shows only the files that still exist, so bob is gone
        // from it.
        QVERIFY(!m_store->Exists("bob")); // the list shows what is there now

        // Bob is put back and reloaded, then removed again behind the store's back, so only the
        // delete's own failure is left to check.
        putAccount(false, "bob", TAccess(), QString());
        load();
        QCOMPARE(m_host.shell("rm ~/" + Accounts + "/Inactive/bob"), 0);
        m_ui->answers << IUsersManagerUi::Answer::Yes;
        const Result<> deleted = m_manager->DeleteUser(row("bob", false));
        QCOMPARE(deleted.status(), TResultStatus::Failed);
        QCOMPARE(deleted.title(), QString("Could not delete account"));
    }

    // The editor callback stands for another administrator who changes the file while this edit is
    // open. The save must report a conflict and must not overwrite their version.
    void editConflictsWithAnotherAdministrator()
    {
        load();
        m_ui->text("alice-pw");
        m_ui->answers << IUsersManagerUi::Answer::Yes;
        // While this editor is open, another administrator saves alice, or disables her.
        m_ui->editor = [this](TAccess&) {
            TAccess theirs = aliceAccess();
            theirs.FPerms.Include(TMainPerms::ManageUsers);
            putAccount(true, "alice", theirs, "alice-pw");
            return true;
        };
        const Result<> result = m_manager->EditAccess(row("alice", true));
        QVERIFY(result.conflict());
        QVERIFY2(result.text().contains("changed, moved or deleted by someone else"), qPrintable(result.text()));
        QVERIFY(opened(true, "alice", "alice-pw").FPerms.Has(TMainPerms::ManageUsers)); // theirs stays

        m_ui->text("alice-pw");
        m_ui->answers << IUsersManagerUi::Answer::Yes;
        m_ui->editor = [this](TAccess&) {
            // The editor returns true only when the move succeeded, so the test depends on the
            // move having happened.
            return m_host.shell("mv ~/" + Accounts + "/Active/alice ~/" + Accounts + "/Inactive/") == 0;
        };
        QVERIFY(m_manager->EditAccess(row("alice", true)).conflict());
        // The conflict must not save alice back into Active next to her moved file.
        QCOMPARE(account(true, "alice"), QByteArray("<missing>")); // not brought back as a second file
        QCOMPARE(names(m_store->Accounts()), QString("alice- bob-"));
    }

    // MakeFile writes a local access file that carries the connection settings and the rules from
    // the editor. It runs no remote command.
    void madeAccessFileLogsIn()
    {
        QTemporaryDir dir;
        m_settings.Host = m_host.host;
        m_settings.Port = m_host.port;
        m_settings.Username = m_host.user;
        m_settings.Password = m_host.password;
        m_ui->editor = [](TAccess& access) {
            access.FPerms = {TMainPerms::GlobalChat};
            access.FDefaultAccess = rule(QString(), true, {TServAccess::Start});
            return true;
        };
        // The chosen save name has no extension; the file is found with .access added.
        m_ui->saveNames << dir.filePath("handout");
        m_ui->text("file-pw");
        const Result<> made = m_manager->MakeFile();
        QVERIFY2(made.ok(), qPrintable(made.text()));
        QCOMPARE(m_counter->count(), 0);
        QCOMPARE(m_ui->saveTitles, QStringList{"Save Access Key"});
        QCOMPARE(m_ui->titles(), QStringList{"Create a password"});
        QVERIFY(m_ui->asked[0].entry.Masked);
        const QString file = dir.filePath("handout.access");
        QVERIFY(isPrivateFile(file));

        TAccess read;
        ConnectionSettings host;
        // A wrong password must not load the file; the right one restores the same connection
        // settings.
        QVERIFY(!read.LoadFromFile(file, "other-pw", host).ok());
        QVERIFY(read.LoadFromFile(file, "file-pw", host).ok());
        QCOMPARE(host, m_settings);
        // A handed-out access carries no user name.
        QVERIFY(read.UserID.isEmpty());
        QCOMPARE(read.FPerms, TMainPermsSet({TMainPerms::GlobalChat}));
        QVERIFY(read.DefaultAccess().Has(TServAccess::Start));

        // Its holder reaches the host with what the file carries.
        TestHost fromFile = m_host;
        fromFile.host = host.Host;
        fromFile.port = host.Port;
        fromFile.user = host.Username;
        fromFile.password = host.Password;
        TestSession session;
        QString error;
        QVERIFY2(session.open(fromFile, &error), qPrintable(error));
        session.close();
    }
};

// Runs the tests without a GUI application. The moc include is needed because the QObject class is
// declared in this source file.
QTEST_GUILESS_MAIN(AccountsHostTest)
#include "AccountsHostTest.moc"
