/*
 * A key packs the host, user name, password and port into one text, in that order, joined by
 * carriage returns and enciphered with the login-key constant. Reading deciphers it, splits it and
 * checks the port before any field of settings is assigned.
 */
#include "core/access/LoginKey.h"

#include "core/access/TextCipher.h"

#include <QStringList>

namespace {
const QChar Separator = QLatin1Char('\r');
}

Result<> LoginKey::MakeLoginKey(const ConnectionSettings& settings, QString& key)
{
    if (settings.Host.contains(Separator) || settings.Username.contains(Separator) ||
        settings.Password.contains(Separator))
        return Result<>::Failure(
            QStringLiteral("A login key cannot hold a host, user name or password with a carriage return."));
    const QString plain =
        QStringList{settings.Host, settings.Username, settings.Password, QString::number(settings.Port)}.join(
            Separator);
    key = TextCipher::Encipher(plain, TextCipher::LoginKeyConstant);
    return Result<>::Done();
}

Result<> LoginKey::ReadLoginKey(const QString& key, ConnectionSettings& settings)
{
    const Result<> invalid =
        Result<>::Failure(QString::fromLatin1(InvalidKeyText), QString::fromLatin1(InvalidKeyTitle));
    const QStringList parts = TextCipher::Decipher(key, TextCipher::LoginKeyConstant).split(Separator);
    // Fewer than four parts cannot be a key; parts after the fourth are ignored.
    if (parts.size() < 4)
        return invalid;
    bool ok = false;
    const int port = parts[3].toInt(&ok);
    // A port such as 70000 or "x" fails here, before any assignment, so settings stay as they
    // were.
    if (!ok || port < 0 || port > 65535)
        return invalid;
    settings.Host = parts[0];
    settings.Username = parts[1];
    settings.Password = parts[2];
    settings.Port = static_cast<quint16>(port);
    return Result<>::Done();
}
