// Files made by earlier builds must keep opening: access files, account files, login keys and the
// saved-login files in tests/data/access were written by this code and are kept as they are.
#include "core/access/LoginKey.h"
#include "core/access/SavedLogins.h"
#include "core/access/TAccess.h"
#include "core/access/TextCipher.h"

#include <QtTest>

// Lets ConnectionSettings serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(ConnectionSettings)

namespace {

// Every fixture path starts at VELMORA_SOURCE_DIR, so an unset variable gives a path under /tests,
// and initTestCase stops the run.
QString fixture(const QString& name)
{
    return qEnvironmentVariable("VELMORA_SOURCE_DIR") + "/tests/data/access/" + name;
}

// A missing or unreadable file gives empty bytes instead of an error, so the byte-order-mark or
// comparison checks that follow fail.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ConnectionSettings settings(const QString& host, const QString& user, const QString& password, quint16 port)
{
    ConnectionSettings s;
    s.Host = host;
    s.Username = user;
    s.Password = password;
    s.Port = port;
    return s;
}

// The UTF-8 byte-order mark that stored access files begin with; the three bytes are stripped
// before deciphering or comparing.
const QByteArray Bom("\xEF\xBB\xBF");

} // namespace

class AccessFixturesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void accessFiles_data();
    void accessFiles();
    void accountFiles_data();
    void accountFiles();
    void brokenAccessFiles_data();
    void brokenAccessFiles();
    void loginKey();
    void savedLoginFiles();
};

void AccessFixturesTest::initTestCase()
{
    // Checks one known fixture so that a wrong source directory shows up as a single clear
    // failure, not as every later test failing.
    QVERIFY2(QFile::exists(fixture("admin.access")), "VELMORA_SOURCE_DIR must point at the source tree");
}

void AccessFixturesTest::accessFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<ConnectionSettings>("host");

    // The plain text is, in order: an empty user line, host, SSH user, the SSH password in
    // enciphered form, port, global rights, then the rules. A file with no server rules keeps only
    // the default rule.
    QTest::newRow("administrator file")
        << "admin.access"
        << "admin-pass"
        << "\r\nmc.example.net\r\nquarryman\r\n73577AA586BB35B9F0D52D54BA94F7C6\r\n22\r\n0,1,2,3,4,\r\n"
           "S::true:0,1,2,3,4,5,6,7,:0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,\r\n"
        << settings("mc.example.net", "quarryman", QString::fromUtf8("s3cret pässword"), 22);
    // An empty password line reads back as an empty SSH password, and rules for two servers follow
    // the default rule.
    QTest::newRow("helper file, non-ascii password")
        << "lobby-helper.access" << QString::fromUtf8("ünïcode pass")
        << "\r\n10.0.0.5\r\nmcadmin\r\n\r\n2222\r\n4,\r\nS::false::\r\nS:lobby:true:0,1,:0,1,2,\r\n"
           "S:survival:true:0,1,3,:3,4,13,\r\n"
        << settings("10.0.0.5", "mcadmin", QString(), 2222);
}

// Checks the file at three levels: raw deciphering of the bytes after the mark, a full load, and
// re-encoding. The last step means any change to the written format breaks these fixtures.
void AccessFixturesTest::accessFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, password);
    QFETCH(QString, plain);
    QFETCH(ConnectionSettings, host);

    const QByteArray bytes = readBytes(fixture(file));
    QVERIFY(bytes.startsWith(Bom));
    // The enciphered text is plain hex, so reading the bytes as Latin-1 loses nothing.
    QCOMPARE(TextCipher::Decipher(QString::fromLatin1(bytes.mid(3)), TextCipher::PasswordKey(password)), plain);

    TAccess access;
    ConnectionSettings read;
    const Result<> result = access.LoadFromFile(fixture(file), password, read);
    QVERIFY2(result.ok(), qPrintable(result.error()));
    QVERIFY(access.Enabled);
    QCOMPARE(read, host);
    // Writing what was read gives the stored bytes back.
    QCOMPARE(access.ToString(password, read).toLatin1(), bytes.mid(3));
}

void AccessFixturesTest::accountFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<bool>("startLobby");

    // Account files have no byte-order mark and no host lines: user, rights, default rule, then
    // server rules.
    QTest::newRow("enabled account") << "accounts/Active/alice"
                                     << "alice-pw"
                                     << "alice\r\n2,4,\r\nS::false:0,:\r\nS:lobby:true:0,1,:0,1,2,\r\n"
                                     << "alice" << true;
    // Bob has no lobby rule, yet startLobby is true because his default rule allows action 0,
    // which is Start. So ServerPermissions falls back to the default rule.
    QTest::newRow("disabled account, empty password")
        << "accounts/Inactive/bob" << QString() << "bob\r\n\r\nS::true:0,:0,1,\r\n"
        << "bob" << true;
}

void AccessFixturesTest::accountFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, password);
    QFETCH(QString, plain);
    QFETCH(QString, userId);
    QFETCH(bool, startLobby);

    // Account files are read as UTF-8 text, unlike access files, which are read as Latin-1 after
    // the mark.
    const QString text = QString::fromUtf8(readBytes(fixture(file)));
    QCOMPARE(TextCipher::Decipher(text, TextCipher::PasswordKey(password)), plain);
    TAccess access;
    QVERIFY(access.FromString(text, password).ok());
    QCOMPARE(access.UserID, userId);
    QCOMPARE(access.ServerPermissions("lobby").Has(TServAccess::Start), startLobby);
    QCOMPARE(access.ToString(password), text);
    // A password with one extra letter must fail, so reading depends on the whole password and not
    // only on a prefix of it.
    QVERIFY(!access.FromString(text, password + "x").ok());
}

void AccessFixturesTest::brokenAccessFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("rule line with four parts") << "broken-short-rule.access";
    QTest::newRow("truncated file") << "broken-truncated.access";
}

// A failed load must leave the settings it was given untouched, and must leave the access with no
// rules and no admin right.
void AccessFixturesTest::brokenAccessFiles()
{
    QFETCH(QString, file);
    ConnectionSettings host = settings("keep", "keep", "keep", 1);
    TAccess access;
    QVERIFY(!access.LoadFromFile(fixture(file), "admin-pass", host).ok());
    QCOMPARE(host, settings("keep", "keep", "keep", 1));
    QVERIFY(access.FServers.isEmpty());
    QVERIFY(!access.AllowAdmin());
}

void AccessFixturesTest::loginKey()
{
    ConnectionSettings read;
    // The key read here decodes to the same host and password as the administrator file, but with
    // port 2222.
    const Result<> result = LoginKey::ReadLoginKey(QString::fromLatin1(readBytes(fixture("login-key.txt"))), read);
    QVERIFY(result.ok());
    QCOMPARE(read, settings("mc.example.net", "quarryman", QString::fromUtf8("s3cret pässword"), 2222));
}

// Reads the saved login, then the account login. The account login's Hash is compared byte for
// byte with the login-key fixture.
void AccessFixturesTest::savedLoginFiles()
{
    LoginState state;
    state.SetCurrentLoginFile(fixture("login.ini"));
    QVERIFY(SavedLogins::ReadLogin(state).ok());
    QCOMPARE(state.Settings(), settings("mc.example.net", "quarryman", QString::fromUtf8("s3cret pässword"), 2222));

    SavedAccountLogin account;
    QVERIFY(SavedLogins::ReadAccountLogin(fixture("accesslogin.dat"), account).ok());
    QCOMPARE(account.Hash, QString::fromLatin1(readBytes(fixture("login-key.txt"))));
    QCOMPARE(account.Username, QString("alice"));
    QCOMPARE(account.Password, QString("alice-pw"));
}

QTEST_GUILESS_MAIN(AccessFixturesTest)
#include "AccessFixturesTest.moc"
