/*
 * Enciphers the UTF-8 bytes of a text by XOR with the high byte of a running 16-bit key and writes
 * them as hex. Deciphering replays the same key sequence, because each key step uses the
 * enciphered byte, which both directions can see.
 */
#include "core/access/TextCipher.h"

#include <QByteArray>

namespace {

constexpr quint16 Multiplier = 0xD201;
constexpr quint16 Increment = 0x7F6A;

// The running key is fed with the enciphered byte in both directions.
quint16 nextKey(quint8 cipherByte, quint16 key)
{
    // Computed in 32 bits and cut to 16, so the key wraps modulo 65536.
    return static_cast<quint16>((static_cast<quint32>(cipherByte) + key) * Multiplier + Increment);
}

int hexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

} // namespace

QString TextCipher::Encipher(const QString& text, quint16 key)
{
    const QByteArray plain = text.toUtf8();
    QByteArray cipher(plain.size(), '\0');
    for (int i = 0; i < plain.size(); ++i) {
        // Example: key 0x1234 XORs 'A' (0x41) with 0x12, giving 0x53, written "53". The next key
        // is computed from 0x53.
        const quint8 c = static_cast<quint8>(plain[i]) ^ static_cast<quint8>(key >> 8);
        cipher[i] = static_cast<char>(c);
        key = nextKey(c, key);
    }
    return QString::fromLatin1(cipher.toHex().toUpper());
}

QString TextCipher::Decipher(const QString& hex, quint16 key)
{
    // The integer division drops an odd final character.
    const int count = hex.size() / 2;
    QByteArray plain(count, '\0');
    for (int i = 0; i < count; ++i) {
        const int high = hexValue(hex[2 * i]);
        const int low = hexValue(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            return QString();
        const quint8 c = static_cast<quint8>(high * 16 + low);
        plain[i] = static_cast<char>(c ^ static_cast<quint8>(key >> 8));
        key = nextKey(c, key);
    }
    // A wrong key can give invalid UTF-8, which becomes replacement characters instead of an
    // error.
    return QString::fromUtf8(plain);
}

quint16 TextCipher::PasswordKey(const QString& password)
{
    quint16 sum = 0;
    for (QChar c : password)
        sum = static_cast<quint16>(sum + c.unicode());
    return sum;
}
