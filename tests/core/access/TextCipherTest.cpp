/*
 * Tests TextCipher, which turns a QString into upper-case hex of its UTF-8 bytes enciphered under
 * a 16-bit key, turns such hex back into text, and derives a key from a password. Each "_data"
 * slot adds named columns and rows; QtTest then runs its partner slot once per row, and QFETCH
 * reads that row's values. Encipher and Decipher are checked against fixed vectors, against each
 * other, and on malformed hex; PasswordKey is checked on its own and used as the key for a round
 * trip.
 */
#include "core/access/TextCipher.h"

#include <QtTest>

class TextCipherTest : public QObject
{
    Q_OBJECT

private slots:
    void encipherVectors_data();
    void encipherVectors();
    void keyZeroKeepsFirstByte_data();
    void keyZeroKeepsFirstByte();
    void roundTrip_data();
    void roundTrip();
    void otherKeyGivesOtherText();
    void decipherInput_data();
    void decipherInput();
    void passwordKey_data();
    void passwordKey();
    void permutedPasswordsOpenEachOther();
};

// Vectors from an independent implementation of the cipher; a change here breaks every stored file.
void TextCipherTest::encipherVectors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("hex");

    // Empty text gives empty hex whatever the key.
    QTest::newRow("empty") << QString() << 731 << QString();
    // With key 0 the first byte passes unchanged: 'A' is byte 0x41.
    QTest::newRow("one byte, key 0") << "A" << 0 << "41";
    // Both rows encipher the same second byte "B" with key 0, yet give 93 here and 37 in the next
    // row, so each output byte depends on the byte before it.
    QTest::newRow("second byte fed by the first") << "AB" << 0 << "4193";
    QTest::newRow("other first byte changes the second") << "CB" << 0 << "4337";
    QTest::newRow("high byte of the key") << "x" << 256 << "79";
    // Two upper-case hex digits per byte: five letters give ten digits.
    QTest::newRow("ascii") << "hello" << 12345 << "58C4BC468C";
    // Seven characters but eleven UTF-8 bytes (1+2+1+2+1+1+3), so 22 hex digits.
    QTest::newRow("non-ascii, login-key constant") << QString::fromUtf8("Grüße €") << 731 << "45B015A4155ED8FD9E2837";
    // 65535 is the largest value a quint16 key can hold.
    QTest::newRow("largest key") << "S::false::" << 65535 << "ACFC02275CC99050213C";
}

void TextCipherTest::encipherVectors()
{
    QFETCH(QString, text);
    QFETCH(int, key);
    QFETCH(QString, hex);
    QCOMPARE(TextCipher::Encipher(text, quint16(key)), hex);
    // The same vector must decipher back, so each row checks both directions.
    QCOMPARE(TextCipher::Decipher(hex, quint16(key)), text);
}

void TextCipherTest::keyZeroKeepsFirstByte_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("letter") << "Zebra";
    QTest::newRow("digit") << "0";
    QTest::newRow("multi-byte") << QString::fromUtf8("é");
}

void TextCipherTest::keyZeroKeepsFirstByte()
{
    QFETCH(QString, text);
    // The expected prefix is the first UTF-8 byte of the text in upper-case hex; for "é" that is
    // the first of its two bytes.
    const QString firstByte = QString::fromLatin1(text.toUtf8().left(1).toHex().toUpper());
    QCOMPARE(TextCipher::Encipher(text, 0).left(2), firstByte);
}

void TextCipherTest::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("key");

    QTest::newRow("ascii") << "The quick brown fox" << 1;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("line breaks") << "alice\r\n0,1,\r\nS::false::\r\n" << 4242;
    QTest::newRow("non-ascii") << QString::fromUtf8("Zürich – 東京 ✓") << 731;
    // The emoji is one surrogate pair in the QString and four UTF-8 bytes; the round trip must
    // join the pair again.
    QTest::newRow("outside the BMP") << QString::fromUtf8("block 😀 party") << 65535;
    // The explicit size 3 keeps the NUL inside the text, so neither direction may stop at a zero
    // byte.
    QTest::newRow("nul inside") << QString::fromUtf8("a\0b", 3) << 47;
}

void TextCipherTest::roundTrip()
{
    QFETCH(QString, text);
    QFETCH(int, key);
    const QString hex = TextCipher::Encipher(text, quint16(key));
    // Output length is twice the UTF-8 byte count, not twice the QString length.
    QCOMPARE(hex.size(), text.toUtf8().size() * 2);
    // The * lets the empty row pass with empty hex.
    QVERIFY(QRegularExpression("^[0-9A-F]*$").match(hex).hasMatch());
    QCOMPARE(TextCipher::Decipher(hex, quint16(key)), text);
}

void TextCipherTest::otherKeyGivesOtherText()
{
    const QString hex = TextCipher::Encipher("Minecraft", 4660);
    QCOMPARE(hex, QString("5F4E4378120E998CDC"));
    // Same number of bytes, decoded as UTF-8 with replacement characters; not an error.
    const QString other = TextCipher::Decipher(hex, 4661);
    // The key differs from the enciphering key only in its lowest bit. Both sides are decoded from
    // UTF-8 by Qt in the same way, so invalid sequences compare equal.
    QCOMPARE(other, QString::fromUtf8(QByteArray("M\xb7\x92\xeb\xab\x98}$\xe4")));
    QVERIFY(other != "Minecraft");
}

void TextCipherTest::decipherInput_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("text");

    QTest::newRow("lower-case hex") << "58c4bc468c"
                                    << "hello";
    QTest::newRow("mixed case") << "58C4bc468C"
                                << "hello";
    // An odd trailing character has no partner and is dropped, even when it is not a hex digit.
    QTest::newRow("odd length drops the last character") << "58C4BC468C4"
                                                         << "hello";
    QTest::newRow("odd trailing non-hex is ignored") << "58C4BC468Cg"
                                                     << "hello";
    // Every row from here on has no valid pair to decode, or a bad pair somewhere, and must give
    // an empty string, never partial text.
    QTest::newRow("single character") << "5" << QString();
    QTest::newRow("pair with g") << "58C4BG468C" << QString();
    QTest::newRow("pair with a blank") << "58 4BC468C" << QString();
    // A digit outside ASCII is not accepted as a hex digit.
    QTest::newRow("non-ascii digit") << QString::fromUtf8("58C4BC468١") << QString();
}

void TextCipherTest::decipherInput()
{
    QFETCH(QString, hex);
    QFETCH(QString, text);
    // Every row uses key 12345, the key of the "hello" vector in encipherVectors.
    QCOMPARE(TextCipher::Decipher(hex, 12345), text);
}

void TextCipherTest::passwordKey_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("key");

    // The rows match a sum of the UTF-16 code units modulo 65536: "abc" is 97+98+99 = 294.
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("one letter") << "A" << 65;
    QTest::newRow("abc") << "abc" << 294;
    // 1000 × 122 = 122000, and 122000 − 65536 = 56464.
    QTest::newRow("wraps at 65536") << QString(1000, 'z') << 56464;
    // 0xD83D + 0xDE00 = 112189, and 112189 − 65536 = 46653.
    QTest::newRow("surrogate pair counts both units") << QString::fromUtf8("😀") << 46653;
}

void TextCipherTest::passwordKey()
{
    QFETCH(QString, password);
    QFETCH(int, key);
    QCOMPARE(int(TextCipher::PasswordKey(password)), key);
}

void TextCipherTest::permutedPasswordsOpenEachOther()
{
    // A sum does not depend on the order of its terms, so anagrams give the same key and each
    // opens text enciphered under the other.
    QCOMPARE(TextCipher::PasswordKey("listen"), TextCipher::PasswordKey("silent"));
    const QString hex = TextCipher::Encipher("secret rules", TextCipher::PasswordKey("listen"));
    QCOMPARE(TextCipher::Decipher(hex, TextCipher::PasswordKey("silent")), QString("secret rules"));
}

QTEST_GUILESS_MAIN(TextCipherTest)
#include "TextCipherTest.moc"
