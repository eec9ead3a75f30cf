#pragma once

#include <QString>

// The program's text cipher: a small stream cipher with a 16-bit key over the UTF-8 bytes of a text,
// written as upper-case hexadecimal. It protects access files, account files and login keys.
// It is obfuscation, not strong encryption.
class TextCipher
{
public:
    // Fixed keys built into the program. Access files, account files and login keys made by one build
    // must open in every later build: never change these values.
    static constexpr quint16 LoginKeyConstant = 731;
    static constexpr quint16 HostPasswordConstant = 47;

    // Two upper-case hex digits per UTF-8 byte of text; empty text gives empty text.
    static QString Encipher(const QString& text, quint16 key);

    // The reverse of Encipher. Lower-case hex is accepted, a trailing odd character is ignored and
    // any pair that is not hexadecimal gives empty text. A wrong key gives other text, not an error.
    static QString Decipher(const QString& hex, quint16 key);

    // Sum of the UTF-16 code units of the password, modulo 65536; the empty password gives 0.
    static quint16 PasswordKey(const QString& password);
};
