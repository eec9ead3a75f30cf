#pragma once

#include <QDateTime>
#include <QString>

// The elapsed time between two moments as text: "0s", "12s", "1m, 5s", "2h, 0m, 7s" in the short
// form; "1 Minute, 5 Seconds" in the long one. Years, months, days, hours and minutes start at the
// first one that is not zero; seconds are always there; milliseconds only when asked for.
QString TimeSpanText(const QDateTime& from, const QDateTime& to, bool withMilliseconds = false, bool shortForm = true);
