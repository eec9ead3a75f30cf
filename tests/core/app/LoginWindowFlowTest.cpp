/*
 * Drives LoginWindowFlow without a window through a LoginRig rebuilt for every test, against a
 * test host loaded once, with app data redirected into a temporary folder. Each test queues
 * answers for the fake UI (ui.files, ui.texts), runs one window action and compares ui.calls, the
 * exact sequence of UI calls the flow made, against an expected list. A login counts as successful
 * when the last call is "close window 1". That outcome is then checked on disk (login.ini against
 * the new saved-login file), in the rig's state and through a spy on reloadServersRequested.
 */
#include "LoginFixture.h"

#include "core/access/TextCipher.h"
#include "core/platform/AppDataFolder.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Every transition of the login window without the window, against the test host: the login key
// and an account, the access file with its password, the credentials dialog cancelled, the help
// and "Quit". A way in that works replaces the saved logins by its own and runs LoginDone once.
class LoginWindowFlowTest : public QObject
{
    Q_OBJECT

private:
    // Loaded once in initTestCase and passed to every rig, so all tests share one host.
    TestHost m_host;
    // Serves as the app data folder for the whole run, so it must outlive every rig: the
    // saved-login files the tests check are written here.
    QTemporaryDir m_dir;
    // Created in init and destroyed in cleanup, so every test function and data row starts with
    // empty ui.calls, fresh state and a newly saved old login.
    std::unique_ptr<LoginRig> m_rig;

    // Valid only between init and cleanup, while m_rig exists.
    LoginWindowFlow& window() { return m_rig->flow.Window(); }

    // Whether the flow closed the window with a login, and LoginDone ran with it exactly once.
    void loggedIn(QSignalSpy& reloads, bool expected)
    {
        // The reload spy must count 0 or 1, never more. On success, running whoami through the rig
        // proves the new session executes remote commands as the host's user; the output ends with
        // a newline.
        QCOMPARE(m_rig->ui.windowResult, expected);
        QCOMPARE(reloads.count(), expected ? 1 : 0);
        if (expected)
            QCOMPARE(m_rig->remote("whoami"), m_host.user + "\n");
    }

private slots:
    // QFAIL aborts the whole test case if the host description cannot be loaded. The app data
    // folder is set before any rig exists, so every SavedLogins path resolves inside the temporary
    // folder.
    void initTestCase()
    {
        QString error;
        if (!TestHost::load(m_host, &error))
            QFAIL(qPrintable(error));
        QVERIFY(m_dir.isValid());
        AppData::SetAppDataFolder(m_dir.path());
    }

    void init()
    {
        m_rig = std::make_unique<LoginRig>(m_host);
        // Another saved login, which a successful way in replaces.
        m_rig->saveLogin("old-password");
    }

    void cleanup() { m_rig.reset(); }

    // "valid" is a marker that keyEntry replaces with the rig's real login key. The two enciphered
    // rows build keys that decipher but fail parsing: only three CR-separated fields, or a fourth
    // field that is not a number. Empty and blank-only keys get their own message; every other
    // rejected key gets the generic one.
    void keyEntry_data()
    {
        QTest::addColumn<QString>("key"); // "valid": the test host's key
        QTest::addColumn<QStringList>("calls");
        const QString empty = "message Invalid key: Please enter the login key provided. It should be in full "
                              "uppercase characters with numbers.";
        const QString invalid = "message Invalid key: Sorry, that key is invalid.";
        QTest::newRow("empty") << "" << QStringList{empty};
        QTest::newRow("only blanks") << "   " << QStringList{empty};
        QTest::newRow("not hexadecimal") << "0AZZ" << QStringList{invalid};
        QTest::newRow("fewer than four parts")
            << TextCipher::Encipher("host\ruser\rpass", TextCipher::LoginKeyConstant) << QStringList{invalid};
        QTest::newRow("port not a number")
            << TextCipher::Encipher("host\ruser\rpass\rssh", TextCipher::LoginKeyConstant) << QStringList{invalid};
        QTest::newRow("valid") << "valid" << QStringList{"panel credentials"};
        QTest::newRow("valid in lower case, blanks around") << " valid lower " << QStringList{"panel credentials"};
    }

    // A rejected key must leave the connection settings exactly as they were. An accepted key
    // stores the host's settings with its password and moves to the credentials panel, even when
    // it is lower-cased and padded with blanks.
    void keyEntry()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, calls);
        const ConnectionSettings before = m_rig->state.Settings();
        QString typed = key;
        if (key == "valid")
            typed = m_rig->loginKey();
        else if (key == " valid lower ")
            typed = " " + m_rig->loginKey().toLower() + " ";
        window().Next(typed);
        QCOMPARE(m_rig->ui.calls, calls);
        // Whether the key was accepted is read from the expected first call, so the data table
        // alone decides which checks apply.
        const bool valid = calls.first() == "panel credentials";
        QCOMPARE(m_rig->state.Settings(), valid ? m_rig->hostSettings(m_host.password) : before);
        if (valid)
            QCOMPARE(window().TypedKey(), typed.trimmed());

        // StartOver must return to the key-entry panel after success and after failure alike.
        window().StartOver();
        QCOMPARE(m_rig->ui.calls.last(), QString("panel key entry"));
    }

    // "start" is the prefix of every attempt that passes the blank check: buttons off, a status
    // line, the working panel. A blank name or password shows only its message. An unreachable
    // host sends the user back to key entry, not to credentials. A missing account, a name in
    // another letter case and a disabled account all share the same noAccount sequence, so the
    // flow cannot be used to tell them apart.
    void accountLogin_data()
    {
        QTest::addColumn<bool>("reachable"); // the key's host answers
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("enabled"); // the account John
        QTest::addColumn<QStringList>("calls");
        const QStringList start{"buttons 0", "status Logging in...", "panel working"};
        const QStringList found = start + QStringList{"status Checking password...", "status Reading access..."};
        const QStringList noAccount = start + QStringList{"status Checking password...", "status Error encountered",
                                                          "message That didn't work: Incorrect username or password",
                                                          "buttons 1", "panel credentials"};
        QTest::newRow("blank name") << true << ""
                                    << "secret" << true
                                    << QStringList{"message Invalid username/password: The username and password "
                                                   "cannot be blank!"};
        QTest::newRow("blank password") << true << "John"
                                        << "" << true
                                        << QStringList{"message Invalid username/password: The username and "
                                                       "password cannot be blank!"};
        QTest::newRow("the key's host does not answer")
            << false << "John"
            << "secret" << true
            << start + QStringList{"message That didn't work: The login access key is incorrect", "buttons 1",
                                   "panel key entry"};
        QTest::newRow("no such account") << true << "Jane"
                                         << "secret" << true << noAccount;
        QTest::newRow("name in another letter case") << true << "john"
                                                     << "secret" << true << noAccount;
        QTest::newRow("disabled account") << true << "John"
                                          << "secret" << false << noAccount;
        QTest::newRow("wrong password") << true << "John"
                                        << "not-secret" << true
                                        << found + QStringList{"message Incorrect password: The password is incorrect.",
                                                               "buttons 1", "panel credentials"};
        QTest::newRow("logged in") << true << "John"
                                   << "secret" << true
                                   << found + loginDoneCalls("John") + QStringList{"close window 1"};
    }

    void accountLogin()
    {
        QFETCH(bool, reachable);
        QFETCH(QString, userName);
        QFETCH(QString, password);
        QFETCH(bool, enabled);
        QFETCH(QStringList, calls);
        LoginRig& rig = *m_rig;
        rig.addAccount("John", enabled);
        // loginKey(false) yields a key whose host does not answer, which drives the "does not
        // answer" row.
        const QString key = rig.loginKey(reachable);
        window().Next(key);
        // Clearing here drops the calls made by Next. The spy is created after Next, so it counts
        // only what AccountLogin triggers.
        rig.ui.calls.clear();
        QSignalSpy reloads(&rig.flow, &LoginFlow::reloadServersRequested);

        window().AccountLogin(userName, password);
        QCOMPARE(rig.ui.calls, calls);
        const bool success = calls.last() == "close window 1";
        loggedIn(reloads, success);
        // A successful login removes the old saved login.ini and writes the account login file. A
        // failed one leaves the old file in place and writes nothing.
        QCOMPARE(QFile::exists(SavedLogins::LoginIniPath()), !success);
        QCOMPARE(QFile::exists(SavedLogins::AccountLoginPath()), success);
        if (!success) {
            QVERIFY(!rig.flow.ActiveSession());
            return;
        }
        // The account list and the account's file come back from one command.
        QCOMPARE(rig.counting.count(), 1);
        // The signed-in name and access UserID keep the letter case of the account file ("John").
        QCOMPARE(rig.state.Method(), LoginMethod::Account);
        QCOMPARE(rig.state.SignedInName(), QString("John"));
        QVERIFY(rig.state.Access().Enabled);
        QCOMPARE(rig.state.Access().UserID, QString("John"));
        SavedAccountLogin saved;
        QVERIFY(SavedLogins::ReadAccountLogin(SavedLogins::AccountLoginPath(), saved));
        // The saved file holds the key, name and password exactly as typed.
        QCOMPARE(saved, (SavedAccountLogin{key, "John", "secret"}));
    }

    void twoFilesOfOneName()
    {
        // A disabled file and an enabled one of the same name: the enabled one is the account.
        LoginRig& rig = *m_rig;
        rig.addAccount("John", false);
        // Replaces the disabled file's contents with one byte before the enabled copy is added.
        QCOMPARE(m_host.shell("printf x > ~/Servers/Data/Accounts/Inactive/John"), 0);
        rig.addAccount("John", true);
        window().Next(rig.loginKey());
        window().AccountLogin("John", "secret");
        QCOMPARE(rig.ui.calls.last(), QString("close window 1"));
        // GlobalChat being set shows the access came from the enabled copy, not from the broken
        // one.
        QVERIFY(rig.state.Access().FPerms.Has(TMainPerms::GlobalChat));
    }

    // "chosen" is an access file encrypted with "file-pass"; "unreachable" is the same but points
    // at a dead port. An empty password cell queues no text, so the password box returns as
    // cancelled. "status" stands for the system-worded connection error, which accessKey
    // normalizes before comparing.
    void accessKey_data()
    {
        QTest::addColumn<QString>("file");     // "chosen": a good access file, "unreachable": for a dead port
        QTest::addColumn<QString>("password"); // the typed password; none: the box was cancelled
        QTest::addColumn<QStringList>("calls");
        const QStringList choose{"buttons 0", "file Load Access key / Access Files (*.access)"};
        const QStringList ask = choose + QStringList{"input Enter Password / Please enter the access file password. "
                                                     "This is only required once. (masked)"};
        QTest::newRow("no file chosen") << ""
                                        << "" << choose + QStringList{"buttons 1"};
        QTest::newRow("password box cancelled") << "chosen"
                                                << "" << ask + QStringList{"buttons 1"};
        QTest::newRow("wrong password")
            << "chosen"
            << "not-the-pass"
            << ask + QStringList{"message Incorrect Password: The password you entered is either incorrect, or the "
                                 "access file is corrupt",
                                 "buttons 1"};
        QTest::newRow("host does not answer") << "unreachable"
                                              << "file-pass" << ask + QStringList{"status", "buttons 1"};
        QTest::newRow("logged in") << "chosen"
                                   << "file-pass" << ask + loginDoneCalls("unknown") + QStringList{"close window 1"};
    }

    void accessKey()
    {
        QFETCH(QString, file);
        QFETCH(QString, password);
        QFETCH(QStringList, calls);
        LoginRig& rig = *m_rig;
        // The name is set beforehand because an access-file login keeps it: the successful row
        // expects loginDoneCalls("unknown").
        rig.state.SetSignedInName("unknown");
        const QString chosen = m_dir.filePath("chosen.access");
        if (!file.isEmpty()) {
            // The third argument is false only for the "unreachable" row.
            rig.writeAccessFile(chosen, "file-pass", file != "unreachable");
            rig.ui.files << chosen;
        }
        if (!password.isEmpty())
            rig.ui.texts << password;
        QSignalSpy reloads(&rig.flow, &LoginFlow::reloadServersRequested);

        window().AccessKeyLogin();
        // The status line says why a host did not answer; its wording is the system's.
        QStringList shown = rig.ui.calls;
        // Only the prefix is fixed; the rest of the text comes from the OS socket error, so it is
        // collapsed to "status".
        for (QString& call : shown)
            if (call.startsWith("status Could not connect: "))
                call = "status";
        QCOMPARE(shown, calls);
        const bool success = calls.last() == "close window 1";
        loggedIn(reloads, success);
        // password.dat is written before the password is known to be right.
        if (!password.isEmpty())
            QCOMPARE(SavedLogins::GetPassword(), password);
        // Same rule as the account login: the old login.ini survives every failure, and only
        // success writes the saved access file.
        QCOMPARE(QFile::exists(SavedLogins::LoginIniPath()), !success);
        QCOMPARE(QFile::exists(SavedLogins::AccessLoginPath()), success);
        if (!success)
            return;
        QCOMPARE(rig.state.Method(), LoginMethod::AccessFile);
        QVERIFY(rig.state.Access().Enabled);
        QCOMPARE(rig.state.Access().FPerms, LoginRig::fileAccess().FPerms);
        QCOMPARE(rig.state.SignedInName(), QString("unknown"));
        // The saved access login must be a byte-for-byte copy of the chosen file.
        QFile original(chosen);
        QFile copy(SavedLogins::AccessLoginPath());
        QVERIFY(original.open(QIODevice::ReadOnly) && copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), original.readAll());
    }

    void savedAccessFileChosenAgain()
    {
        // Choosing the saved login.access itself keeps it (it is forgotten before it is copied).
        LoginRig& rig = *m_rig;
        rig.writeAccessFile(SavedLogins::AccessLoginPath(), "file-pass");
        rig.ui.files << SavedLogins::AccessLoginPath();
        rig.ui.texts << "file-pass";
        window().AccessKeyLogin();
        QCOMPARE(rig.ui.calls.last(), QString("close window 1"));
        TAccess reread;
        ConnectionSettings settings;
        // Rereading the file with the same password proves it still decrypts and still carries the
        // host's settings, i.e. it was not truncated by being copied onto itself.
        QVERIFY(reread.LoadFromFile(SavedLogins::AccessLoginPath(), "file-pass", settings));
        QCOMPARE(settings, rig.hostSettings(m_host.password));
    }

    // With no answer queued, the rig's connection dialog returns nothing. The flow restores the
    // buttons and leaves the window open.
    void credentialsDialogCancelled()
    {
        window().CredentialsLogin();
        QCOMPARE(m_rig->ui.calls, QStringList({"buttons 0", "connection dialog", "buttons 1"}));
        QCOMPARE(m_rig->ui.windowResult, false);
        // The saved login of before stays until a login works.
        QVERIFY(QFile::exists(SavedLogins::LoginIniPath()));
    }

    // Help must produce exactly one message, checked only at its start and end. Quit closes the
    // window with result 0.
    void helpAndQuit()
    {
        window().Help();
        QCOMPARE(m_rig->ui.calls.size(), 1);
        QVERIFY(m_rig->ui.calls.first().startsWith("message Help: Help with login\r================\r\r"));
        QVERIFY(m_rig->ui.calls.first().endsWith("3) Access login - use a login access file to sign in"));
        window().Quit();
        QCOMPARE(m_rig->ui.calls.last(), QString("close window 0"));
        QCOMPARE(m_rig->ui.windowResult, false);
    }
};

// QTEST_GUILESS_MAIN runs the tests without a widget application, because the flow never touches a
// real window.
QTEST_GUILESS_MAIN(LoginWindowFlowTest)
#include "LoginWindowFlowTest.moc"
