/*
 * Decides whether typed text may become a list entry: CheckName grades a player name and
 * CheckAddress an IP address, each returning a verdict and, when asked, the sentence to show.
 * CheckName tests in a fixed order (empty, control or format characters, whitespace, then the Java
 * name pattern), so the first failing test picks the message, and only the last test yields
 * Unusual instead of Refused. CheckAddress relies on IsIpAddress alone for its verdict and builds
 * a refusal text only when a reason is wanted.
 */
#include "core/servers/PlayerNameCheck.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace {

// Other_Format counts as well as Other_Control, so invisible characters such as a zero-width
// joiner are refused together with control codes.
bool hasControl(const QString& text)
{
    for (const QChar c : text) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Other_Format)
            return true;
    }
    return false;
}

// QChar::isSpace also matches tabs, line breaks and Unicode spaces, not only the plain space.
bool hasSpace(const QString& text)
{
    for (const QChar c : text) {
        if (c.isSpace())
            return true;
    }
    return false;
}

} // namespace

bool PlayerNameCheck::IsJavaName(const QString& name)
{
    // Anchored at both ends, so the whole name must match: "Steve_01" passes, while "Ünal" (a
    // non-ASCII letter) or a 17-character name fails and comes back as Unusual.
    static const QRegularExpression java(QStringLiteral("^[A-Za-z0-9_]{1,16}$"));
    return java.match(name).hasMatch();
}

bool PlayerNameCheck::IsIpAddress(const QString& text)
{
    static const QRegularExpression ipv4(QStringLiteral(
        "^((25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])\\.){3}(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])$"));
    if (ipv4.match(text).hasMatch())
        return true;
    // Only text holding a colon is tried as IPv6; a "%" (a zone, as in "fe80::1%eth0") is refused
    // here before QHostAddress sees it.
    if (!text.contains(QLatin1Char(':')) || text.contains(QLatin1Char('%')))
        return false;
    QHostAddress address;
    // The protocol test keeps only text that QHostAddress reads as an IPv6 address.
    return address.setAddress(text) && address.protocol() == QAbstractSocket::IPv6Protocol;
}

TNameVerdict PlayerNameCheck::CheckName(const QString& name, QString* reason)
{
    QString text;
    // The verdict stays Valid, with an empty text, unless one of the tests below fails.
    TNameVerdict verdict = TNameVerdict::Valid;
    if (name.isEmpty()) {
        text = QStringLiteral("No name was entered; nothing was changed.");
        verdict = TNameVerdict::Refused;
    } else if (hasControl(name)) {
        text = QStringLiteral("A player name cannot hold control characters; nothing was changed.");
        verdict = TNameVerdict::Refused;
    } else if (hasSpace(name)) {
        text = QStringLiteral("\"%1\" holds a space, and player names have none; nothing was changed.").arg(name);
        verdict = TNameVerdict::Refused;
    } else if (!IsJavaName(name)) {
        text = QStringLiteral("\"%1\" is not a Java edition player name (letters, digits and _, up to %2 "
                              "characters). Use it anyway, for a player of another edition?")
                   .arg(name, QString::number(JavaNameLength));
        verdict = TNameVerdict::Unusual;
    }
    // The text is written even when it is empty, so a Valid name also clears whatever the caller's
    // string held.
    if (reason)
        *reason = text;
    return verdict;
}

TNameVerdict PlayerNameCheck::CheckAddress(const QString& address, QString* reason)
{
    if (IsIpAddress(address)) {
        if (reason)
            reason->clear();
        return TNameVerdict::Valid;
    }
    // The refusal sentence is chosen only when one is wanted: empty first, then control
    // characters, else the general "not an address".
    if (reason) {
        if (address.isEmpty())
            *reason = QStringLiteral("No address was entered; nothing was changed.");
        else if (hasControl(address))
            *reason = QStringLiteral("An IP address cannot hold control characters; nothing was changed.");
        else
            *reason = QStringLiteral("\"%1\" is not an IPv4 or IPv6 address; nothing was changed.").arg(address);
    }
    return TNameVerdict::Refused;
}
