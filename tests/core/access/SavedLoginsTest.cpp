/*
 * Tests SavedLogins, which reads and writes login files in the app data folder: login.ini with a
 * [Login] section, the password file, the account login, a copied access login, and removing them.
 * init points AppData at a fresh temporary directory for each test function and cleanup clears it
 * again. Every test therefore starts with no files, and paths such as LoginIniPath resolve inside
 * that directory. Each file SavedLogins writes is checked with isPrivateFile.
 */
#include "core/access/SavedLogins.h"
#include "core/platform/AppDataFolder.h"
#include "FileMode.h"

#include <QtTest>

Q_DECLARE_METATYPE(ConnectionSettings)

namespace {

ConnectionSettings settings(const QString& host, const QString& user, const QString& password, quint16 port)
{
    ConnectionSettings s;
    s.Host = host;
    s.Username = user;
    s.Password = password;
    s.Port = port;
    return s;
}

// True only if the file opened and every byte was written; an existing file is truncated.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened yields a marker text, so a comparison with expected content
    // fails instead of matching an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class SavedLoginsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loginIniRoundTrip_data();
    void loginIniRoundTrip();
    void readLoginKeepsWhatIsMissing_data();
    void readLoginKeepsWhatIsMissing();
    void writeLoginMakesAnExistingFilePrivate();
    void password_data();
    void password();
    void missingPasswordIsEmpty();
    void accountLoginRoundTrip();
    void copyAccessLogin();
    void deleteLoginMethods_data();
    void deleteLoginMethods();

private:
    // Recreated for every test function by init and removed by cleanup.
    QScopedPointer<QTemporaryDir> m_dir;
};

void SavedLoginsTest::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    // The paths SavedLogins returns are built from this folder.
    AppData::SetAppDataFolder(m_dir->path());
}

void SavedLoginsTest::cleanup()
{
    // Clears the folder setting before the directory is removed.
    AppData::SetAppDataFolder(QString());
    m_dir.reset();
}

void SavedLoginsTest::loginIniRoundTrip_data()
{
    QTest::addColumn<ConnectionSettings>("settings");

    QTest::newRow("plain") << settings("mc.example.net", "quarryman", "hunter2", 22);
    // Characters with meaning in INI syntax must come back unchanged.
    QTest::newRow("INI metacharacters") << settings("h;ost", "us=er", "a, b; c = \"d\" [e] #f", 2222);
    QTest::newRow("blanks kept") << settings(" host ", "user", "  spaced  ", 1);
    QTest::newRow("non-ascii") << settings(QString::fromUtf8("hôst.例え"), "user", QString::fromUtf8("pässwörd €"),
                                           65535);
    QTest::newRow("empty fields") << settings(QString(), QString(), QString(), 22);
    // Values that begin with '@' must read back as the same plain text.
    QTest::newRow("looks like a variant") << settings("@Variant(x)", "@user", "@@", 22);
}

void SavedLoginsTest::loginIniRoundTrip()
{
    QFETCH(ConnectionSettings, settings);
    LoginState writer;
    writer.Settings() = settings;
    writer.SetCurrentLoginFile(SavedLogins::LoginIniPath());
    QVERIFY(SavedLogins::WriteLogin(writer).ok());
    // Writing also creates the [Login] section and makes the file private.
    QVERIFY(isPrivateFile(SavedLogins::LoginIniPath()));
    QVERIFY(readBytes(SavedLogins::LoginIniPath()).contains("[Login]"));

    LoginState reader;
    // The reader starts with different values, so the equality check proves every field was read
    // from the file.
    reader.Settings() = ::settings("old", "old", "old", 1234);
    reader.SetCurrentLoginFile(SavedLogins::LoginIniPath());
    QVERIFY(SavedLogins::ReadLogin(reader).ok());
    QCOMPARE(reader.Settings(), settings);
}

void SavedLoginsTest::readLoginKeepsWhatIsMissing_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<ConnectionSettings>("expected");

    // Only keys present in the file are applied, and CRLF line ends are accepted.
    QTest::newRow("host only") << QByteArray("[Login]\r\nHost=new.example\r\n")
                               << settings("new.example", "olduser", "oldpw", 2200);
    // An invalid port keeps the old port, while the Username in the same section is still applied.
    QTest::newRow("port not a number") << QByteArray("[Login]\nPort=ssh\nUsername=bob\n")
                                       << settings("old.example", "bob", "oldpw", 2200);
    QTest::newRow("port out of range") << QByteArray("[Login]\nPort=70000\n")
                                       << settings("old.example", "olduser", "oldpw", 2200);
    // "Password=" with nothing after it is applied as an empty password rather than keeping the
    // old one.
    QTest::newRow("empty password is a value")
        << QByteArray("[Login]\nPassword=\nPort=25565\n") << settings("old.example", "olduser", QString(), 25565);
    // Keys in any section other than [Login] are ignored.
    QTest::newRow("other section") << QByteArray("[Other]\nHost=x\n")
                                   << settings("old.example", "olduser", "oldpw", 2200);
    QTest::newRow("empty file") << QByteArray() << settings("old.example", "olduser", "oldpw", 2200);
}

void SavedLoginsTest::readLoginKeepsWhatIsMissing()
{
    QFETCH(QByteArray, ini);
    QFETCH(ConnectionSettings, expected);
    const QString path = m_dir->filePath("login.ini");
    QVERIFY(writeBytes(path, ini));
    LoginState state;
    state.Settings() = settings("old.example", "olduser", "oldpw", 2200);
    state.SetCurrentLoginFile(path);
    QVERIFY(SavedLogins::ReadLogin(state).ok());
    QCOMPARE(state.Settings(), expected);

    // No file at all changes nothing either.
    state.SetCurrentLoginFile(m_dir->filePath("none.ini"));
    QVERIFY(SavedLogins::ReadLogin(state).ok());
    QCOMPARE(state.Settings(), expected);
}

void SavedLoginsTest::writeLoginMakesAnExistingFilePrivate()
{
    const QString path = SavedLogins::LoginIniPath();
    QVERIFY(writeBytes(path, "[Login]\nHost=old\n"));
    // The existing file is made readable by group and others, so the test shows that WriteLogin
    // narrows those permissions.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                    QFileDevice::ReadOther);
    LoginState state;
    state.Settings() = settings("h", "u", "secret", 22);
    state.SetCurrentLoginFile(path);
    QVERIFY(SavedLogins::WriteLogin(state).ok());
    QVERIFY(isPrivateFile(path));
}

void SavedLoginsTest::password_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("ascii") << "letmein";
    QTest::newRow("empty") << QString();
    QTest::newRow("non-ascii") << QString::fromUtf8("pässwörd €");
    QTest::newRow("blanks and a line break") << " two\r\nlines ";
}

void SavedLoginsTest::password()
{
    QFETCH(QString, password);
    // A longer password is written first, so the shorter write must replace the file's contents
    // and leave no trailing bytes.
    QVERIFY(SavedLogins::SetPassword("something longer than the next one").ok());
    QVERIFY(SavedLogins::SetPassword(password).ok());
    QCOMPARE(readBytes(SavedLogins::PasswordPath()), password.toUtf8()); // no byte-order mark, no line end
    QVERIFY(isPrivateFile(SavedLogins::PasswordPath()));
    QCOMPARE(SavedLogins::GetPassword(), password);
}

void SavedLoginsTest::missingPasswordIsEmpty()
{
    // init gave an empty folder, so no password file exists yet.
    QVERIFY(!QFile::exists(SavedLogins::PasswordPath()));
    QCOMPARE(SavedLogins::GetPassword(), QString());
}

void SavedLoginsTest::accountLoginRoundTrip()
{
    SavedAccountLogin login;
    login.Hash = "4193ACFC02";
    login.Username = "alice";
    login.Password = QString::fromUtf8("wörd, with = signs");
    QVERIFY(SavedLogins::WriteAccountLogin(login).ok());
    QVERIFY(isPrivateFile(SavedLogins::AccountLoginPath()));

    SavedAccountLogin read;
    QVERIFY(SavedLogins::ReadAccountLogin(SavedLogins::AccountLoginPath(), read).ok());
    QCOMPARE(read, login);

    // Unlike ReadLogin, ReadAccountLogin clears fields the file lacks: read still held alice's
    // hash and password, and both come back empty.
    const QString partial = m_dir->filePath("partial.dat");
    QVERIFY(writeBytes(partial, "[Login]\nUsername=bob\n"));
    QVERIFY(SavedLogins::ReadAccountLogin(partial, read).ok());
    QCOMPARE(read.Hash, QString());
    QCOMPARE(read.Username, QString("bob"));
    QCOMPARE(read.Password, QString());
}

void SavedLoginsTest::copyAccessLogin()
{
    const QString source = m_dir->filePath("chosen.access");
    // The source starts with non-ASCII bytes that must be copied byte for byte.
    const QByteArray bytes("\xEF\xBB\xBF"
                           "0123456789ABCDEF");
    QVERIFY(writeBytes(source, bytes));
    QVERIFY(SavedLogins::CopyAccessLogin(source).ok());
    QCOMPARE(readBytes(SavedLogins::AccessLoginPath()), bytes);
    QVERIFY(isPrivateFile(SavedLogins::AccessLoginPath()));
    // Copying from a missing source must fail.
    QVERIFY(!SavedLogins::CopyAccessLogin(m_dir->filePath("missing.access")).ok());
}

void SavedLoginsTest::deleteLoginMethods_data()
{
    QTest::addColumn<QStringList>("present");
    // These are the file names the four SavedLogins paths point to in the app data folder, which
    // the final checks rely on.
    QTest::newRow("all four files") << QStringList{"login.access", "login.ini", "accesslogin.dat", "password.dat"};
    QTest::newRow("none") << QStringList();
    QTest::newRow("only the password") << QStringList{"password.dat"};
}

void SavedLoginsTest::deleteLoginMethods()
{
    QFETCH(QStringList, present);
    for (const QString& name : present)
        QVERIFY(writeBytes(m_dir->filePath(name), "x"));
    LoginState state;
    state.Access().Enabled = true;
    state.Access().UserID = "alice";

    QVERIFY(SavedLogins::DeleteLoginMethods(state).ok());
    // Deleting the login methods turns off Enabled but keeps UserID.
    QVERIFY(!state.Access().Enabled);
    QCOMPARE(state.Access().UserID, QString("alice"));
    QVERIFY(!QFile::exists(SavedLogins::AccessLoginPath()));
    QVERIFY(!QFile::exists(SavedLogins::LoginIniPath()));
    QVERIFY(!QFile::exists(SavedLogins::AccountLoginPath()));
    // The password file is neither created nor removed: it exists afterwards only if it existed
    // before.
    QCOMPARE(QFile::exists(SavedLogins::PasswordPath()), present.contains("password.dat"));
}

QTEST_GUILESS_MAIN(SavedLoginsTest)
#include "SavedLoginsTest.moc"
