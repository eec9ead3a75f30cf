/*
 * Checks TimeSpanText(from, to, withMilliseconds, shortForm) against a table of moments. The short
 * form lists unit counts from the largest non-zero unit down to seconds, and keeps the zero units
 * in between. The long form spells out unit names with singular or plural. Milliseconds appear
 * only when asked for, and swapping the two moments gives the same text.
 */
#include "core/platform/TimeSpanText.h"

#include <QtTest>

// The elapsed-time text of the wait window and its long form.
class TimeSpanTextTest : public QObject
{
    Q_OBJECT

private slots:
    void text_data()
    {
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<bool>("withMilliseconds");
        QTest::addColumn<bool>("shortForm");
        QTest::addColumn<QString>("text");

        // The start is fixed in UTC, so the calendar row does not depend on the local time zone.
        const QDateTime start(QDate(2024, 3, 10), QTime(8, 0, 0), Qt::UTC);
        QTest::newRow("nothing elapsed") << start << start << false << true << "0s";
        // Without milliseconds, 999 ms is cut down to whole seconds: "0s".
        QTest::newRow("under a second") << start << start.addMSecs(999) << false << true << "0s";
        QTest::newRow("seconds") << start << start.addSecs(12) << false << true << "12s";
        QTest::newRow("minutes") << start << start.addSecs(65) << false << true << "1m, 5s";
        QTest::newRow("zero minutes kept after hours")
            << start << start.addSecs(2 * 3600 + 7) << false << true << "2h, 0m, 7s";
        QTest::newRow("days") << start << start.addSecs(86400 + 61) << false << true << "1d, 0h, 1m, 1s";
        QTest::newRow("order of the moments does not matter")
            << start.addSecs(65) << start << false << true << "1m, 5s";
        QTest::newRow("milliseconds") << start << start.addMSecs(3250) << true << true << "3s, 250ms";
        // Counted by calendar: 2024-03-10 08:00:00 to 2025-04-10 08:00:01 is one year, one month
        // and one second. In the short form "m" stands for both months and minutes, told apart by
        // position.
        QTest::newRow("calendar month and year") << start << QDateTime(QDate(2025, 4, 10), QTime(8, 0, 1), Qt::UTC)
                                                 << false << true << "1y, 1m, 0d, 0h, 0m, 1s";
        QTest::newRow("long form singular") << start << start.addSecs(61) << false << false << "1 Minute, 1 Second";
        // 7,202,002 ms is 2 h, 0 min, 2 s and 2 ms; both 0 and 2 take the plural names.
        QTest::newRow("long form plural") << start << start.addMSecs(2 * 3600000 + 2002) << true << false
                                          << "2 Hours, 0 Minutes, 2 Seconds, 2 Milliseconds";
    }

    void text()
    {
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QFETCH(bool, withMilliseconds);
        QFETCH(bool, shortForm);
        QFETCH(QString, text);
        QCOMPARE(TimeSpanText(from, to, withMilliseconds, shortForm), text);
    }
};

QTEST_GUILESS_MAIN(TimeSpanTextTest)
#include "TimeSpanTextTest.moc"
