/*
 * Checks that LoginKey::MakeLoginKey turns ConnectionSettings into a key and that
 * LoginKey::ReadLoginKey turns the key back. The tests show the key is the TextCipher
 * encipherment, under LoginKeyConstant, of host, user, password and decimal port joined by
 * carriage returns, written as uppercase hex pairs. Data rows feed roundTrip, invalidKey and
 * carriageReturnCannotBeKeyed. Each rejected input must leave the output argument exactly as it
 * was.
 */
#include "core/access/LoginKey.h"
#include "core/access/TextCipher.h"

#include <QtTest>

// Registering ConnectionSettings as a metatype lets it be a QTest column type and be read back
// with QFETCH.
Q_DECLARE_METATYPE(ConnectionSettings)

namespace {
// Builds settings from the four fields the key carries, so each data row fits on one line; any
// other fields keep their defaults.
ConnectionSettings settings(const QString& host, const QString& user, const QString& password, quint16 port)
{
    ConnectionSettings s;
    s.Host = host;
    s.Username = user;
    s.Password = password;
    s.Port = port;
    return s;
}
} // namespace

class LoginKeyTest : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void keyLayout();
    void extraPartsAreIgnored();
    void invalidKey_data();
    void invalidKey();
    void carriageReturnCannotBeKeyed_data();
    void carriageReturnCannotBeKeyed();
};

void LoginKeyTest::roundTrip_data()
{
    QTest::addColumn<ConnectionSettings>("settings");

    QTest::newRow("plain") << settings("mc.example.net", "quarryman", "hunter2", 22);
    QTest::newRow("non-ascii password") << settings("10.0.0.5", "quarryman", QString::fromUtf8("pässwörd €"), 2222);
    QTest::newRow("empty password") << settings("host", "user", QString(), 22);
    QTest::newRow("highest port") << settings("host", "user", "pw", 65535);
    // Only a carriage return splits fields, so a line feed inside the password must survive the
    // round trip unchanged.
    QTest::newRow("line feed is not a separator") << settings("host", "user", "a\nb", 22);
}

void LoginKeyTest::roundTrip()
{
    QFETCH(ConnectionSettings, settings);
    QString key;
    QVERIFY(LoginKey::MakeLoginKey(settings, key).ok());
    ConnectionSettings read;
    QVERIFY(LoginKey::ReadLoginKey(key, read).ok());
    QCOMPARE(read.Host, settings.Host);
    QCOMPARE(read.Username, settings.Username);
    QCOMPARE(read.Password, settings.Password);
    QCOMPARE(read.Port, settings.Port);
}

void LoginKeyTest::keyLayout()
{
    QString key;
    QVERIFY(LoginKey::MakeLoginKey(settings("h", "u", "p", 22), key).ok());
    // Fields come in the order host, user, password, port, with '\r' between them. The enciphered
    // text must match exactly, so a changed order or separator fails here.
    QCOMPARE(key, TextCipher::Encipher("h\ru\rp\r22", TextCipher::LoginKeyConstant));
    // The whole key must be one or more pairs of uppercase hex digits; a lowercase digit or an odd
    // length fails the match.
    QVERIFY(QRegularExpression("^([0-9A-F]{2})+$").match(key).hasMatch());
}

void LoginKeyTest::extraPartsAreIgnored()
{
    // Six parts: the reader uses the first four and ignores the rest, so the port is 2022 from the
    // fourth part.
    const QString key = TextCipher::Encipher("h\ru\rp\r2022\rmore\rparts", TextCipher::LoginKeyConstant);
    ConnectionSettings read;
    QVERIFY(LoginKey::ReadLoginKey(key, read).ok());
    QCOMPARE(read.Password, QString("p"));
    QCOMPARE(read.Port, quint16(2022));
}

void LoginKeyTest::invalidKey_data()
{
    QTest::addColumn<QString>("key");
    const auto keyed = [](const char* plain) { return TextCipher::Encipher(plain, TextCipher::LoginKeyConstant); };

    QTest::newRow("empty") << QString();
    QTest::newRow("three parts") << keyed("h\ru\rp");
    QTest::newRow("non-numeric port") << keyed("h\ru\rp\rssh");
    QTest::newRow("empty port") << keyed("h\ru\rp\r");
    // 70000 is above 65535, the largest quint16, so the port cannot be stored.
    QTest::newRow("port out of range") << keyed("h\ru\rp\r70000");
    QTest::newRow("negative port") << keyed("h\ru\rp\r-1");
    // The '\r' in the password splits it, so the fourth part becomes "ss". That is not a port, so
    // the key is rejected, even though extra parts alone are allowed.
    QTest::newRow("password with a carriage return") << keyed("h\ru\rpa\rss\r22");
    QTest::newRow("not hexadecimal") << "NOT A KEY";
    // Text enciphered under a different constant must be rejected, not read as other settings.
    QTest::newRow("other constant") << TextCipher::Encipher("h\ru\rp\r22", TextCipher::LoginKeyConstant + 1);
}

void LoginKeyTest::invalidKey()
{
    QFETCH(QString, key);
    const ConnectionSettings before = settings("keep.example", "keeper", "kept", 2200);
    // Starting from a copy of known values lets the last comparison prove that a failed read
    // writes nothing into the output.
    ConnectionSettings read = before;
    const Result<> result = LoginKey::ReadLoginKey(key, read);
    QVERIFY(!result.ok());
    // Every invalid case gives the same title and message, whatever the cause.
    QCOMPARE(result.title(), QString("Invalid key"));
    QCOMPARE(result.error(), QString("Sorry, that key is invalid."));
    QCOMPARE(read, before);
}

void LoginKeyTest::carriageReturnCannotBeKeyed_data()
{
    QTest::addColumn<ConnectionSettings>("settings");
    QTest::newRow("password") << settings("h", "u", "pa\rss", 22);
    QTest::newRow("user name") << settings("h", "u\r", "p", 22);
    QTest::newRow("host") << settings("\rh", "u", "p", 22);
}

void LoginKeyTest::carriageReturnCannotBeKeyed()
{
    QFETCH(ConnectionSettings, settings);
    // Sentinel value: making a key must fail and must leave the output string untouched.
    QString key = "untouched";
    QVERIFY(!LoginKey::MakeLoginKey(settings, key).ok());
    QCOMPARE(key, QString("untouched"));
}

QTEST_GUILESS_MAIN(LoginKeyTest)
#include "LoginKeyTest.moc"
