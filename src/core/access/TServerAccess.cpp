/*
 * Converts one server rule to and from its colon-separated line: marker S, server ID, view flag,
 * page bits and action bits, with each bit list ending in a comma.
 */
#include "core/access/TServerAccess.h"

#include <QStringList>

namespace {

QString bitList(const QList<int>& bits)
{
    QString text;
    for (int bit : bits)
        text += QString::number(bit) + QLatin1Char(',');
    return text;
}

// Reads the comma-separated bit numbers of one part; numbers outside 0..limit-1 are skipped.
template <typename Set>
bool readBits(const QString& part, int limit, Set& set)
{
    // Cleared first, so a part with no numbers gives an empty set. "0,9," with limit 8 keeps only
    // bit 0.
    set = Set();
    const QStringList items = part.split(QLatin1Char(','));
    for (const QString& item : items) {
        if (item.isEmpty())
            continue;
        bool ok = false;
        const int n = item.toInt(&ok);
        if (!ok)
            return false;
        if (n >= 0 && n < limit)
            set.IncludeBit(n);
    }
    return true;
}

} // namespace

QString TServerAccess::ToString() const
{
    return QStringLiteral("S:%1:%2:%3:%4")
        .arg(ServerID, ViewServer ? QStringLiteral("true") : QStringLiteral("false"), bitList(PagesAccess.BitNumbers()),
             bitList(SettingsAccess.BitNumbers()));
}

Result<> TServerAccess::FromString(const QString& Str)
{
    const QStringList parts = Str.split(QLatin1Char(':'));
    // split always returns at least one part, so parts[0] exists even for an empty line.
    if (parts[0] != QLatin1String("S"))
        return Result<>::Done();
    if (parts.size() < 5)
        return Result<>::Failure(QStringLiteral("The server rule has fewer than five parts."));

    TServerAccess rule;
    rule.ServerID = parts[1];
    // Accepts "true" in any letter case, "1" or "-1". Anything else, such as "yes", reads as
    // false.
    rule.ViewServer = parts[2].compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
                      parts[2] == QLatin1String("1") || parts[2] == QLatin1String("-1");
    // Parts after the fifth are ignored. The rule is built in a copy, so a failure leaves this one
    // as it was.
    if (!readBits(parts[3], PageCount, rule.PagesAccess) || !readBits(parts[4], ActionCount, rule.SettingsAccess))
        return Result<>::Failure(QStringLiteral("The server rule holds a value that is not a number."));
    *this = rule;
    return Result<>::Done();
}
