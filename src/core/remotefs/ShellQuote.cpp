#include "core/remotefs/ShellQuote.h"

QString QuoteValue(const QString& value)
{
    // Inside single quotes nothing is special but the single quote itself, which closes the quotes,
    // is written as an escaped quote and opens them again.
    QString quoted = value;
    quoted.replace('\'', "'\\''");
    return '\'' + quoted + '\'';
}

QString QuotePath(const QString& path)
{
    if (path == "~")
        return path;
    if (path.startsWith("~/")) {
        const QString rest = path.mid(2);
        return rest.isEmpty() ? QStringLiteral("~/") : "~/" + QuoteValue(rest);
    }
    return QuoteValue(path.startsWith('-') ? "./" + path : path);
}
