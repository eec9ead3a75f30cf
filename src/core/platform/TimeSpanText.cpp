/*
 * Turns the gap between two moments into text, in either argument order. Calendar years and months
 * are stepped off from the earlier moment first. The rest is split into fixed-length days, hours,
 * minutes, seconds and milliseconds, and each becomes one part of the joined text.
 */
#include "core/platform/TimeSpanText.h"

#include <QStringList>

namespace {

struct Unit
{
    const char* shortName;
    const char* singular;
    const char* plural;
};

const Unit units[] = {
    {"y", "Year", "Years"},
    {"m", "Month", "Months"},
    {"d", "Day", "Days"},
    {"h", "Hour", "Hours"},
    {"m", "Minute", "Minutes"},
    {"s", "Second", "Seconds"},
    {"ms", "Millisecond", "Milliseconds"},
};

QString part(qint64 value, const Unit& unit, bool shortForm)
{
    if (shortForm)
        return QString::number(value) + QLatin1String(unit.shortName);
    return QString::number(value) + QLatin1Char(' ') + QLatin1String(value == 1 ? unit.singular : unit.plural);
}

} // namespace

QString TimeSpanText(const QDateTime& from, const QDateTime& to, bool withMilliseconds, bool shortForm)
{
    QDateTime start = from <= to ? from : to;
    const QDateTime end = from <= to ? to : from;

    // Years and months are calendar ones, counted from the earlier moment.
    int years = end.date().year() - start.date().year();
    // The year difference can overshoot by one: from 2020-12-31 to 2021-01-01 it is 1, but adding
    // a year passes the end, so it drops to 0.
    while (years > 0 && start.addYears(years) > end)
        --years;
    start = start.addYears(years);
    int months = (end.date().year() - start.date().year()) * 12 + end.date().month() - start.date().month();
    while (months > 0 && start.addMonths(months) > end)
        --months;
    start = start.addMonths(months);

    qint64 rest = start.msecsTo(end);
    // A day here is always 86400000 milliseconds, whatever the calendar does.
    const qint64 days = rest / 86400000;
    rest %= 86400000;
    const qint64 hours = rest / 3600000;
    rest %= 3600000;
    const qint64 minutes = rest / 60000;
    rest %= 60000;
    const qint64 seconds = rest / 1000;
    const qint64 milliseconds = rest % 1000;

    const qint64 leading[] = {years, months, days, hours, minutes};
    QStringList parts;
    for (int i = 0; i < 5; ++i) {
        // Once one unit is not zero, every smaller unit follows even when zero: "2h, 0m, 7s".
        if (!parts.isEmpty() || leading[i] != 0)
            parts << part(leading[i], units[i], shortForm);
    }
    // Seconds always appear, so two equal moments give "0s".
    parts << part(seconds, units[5], shortForm);
    if (withMilliseconds)
        parts << part(milliseconds, units[6], shortForm);
    return parts.join(QLatin1String(", "));
}
