/*
 * Tests version handling for updates. TAppVersion reads a version of up to four parts,
 * Major.Minor.Maintenance.Build, compares two versions and prints the program's own version with a
 * chosen number of parts. UpdateClient::VersionRequestBody builds the JSON request body sent to
 * the update service. Each test function takes its cases from its paired _data function.
 */
#include "core/update/TAppVersion.h"
#include "core/update/UpdateClient.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

class AppVersionTest : public QObject
{
    Q_OBJECT

private slots:
    void parseVersion_data();
    void parseVersion();
    void parseErrorNamesTheText_data();
    void parseErrorNamesTheText();
    void isNewerThan_data();
    void isNewerThan();
    void programVersion();
    void requestBody_data();
    void requestBody();
};

void AppVersionTest::parseVersion_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QList<int>>("parts");

    // Missing parts become 0. Dots, commas and dashes each work as separators. Parsing stops after
    // four parts, so a fifth part is never read, even one that is not a number. Each part must be
    // a plain decimal within 32-bit signed range.
    QTest::newRow("three parts") << "1.11.4" << true << QList<int>{1, 11, 4, 0};
    QTest::newRow("four parts") << "1.11.4.7" << true << QList<int>{1, 11, 4, 7};
    QTest::newRow("two parts") << "1.12" << true << QList<int>{1, 12, 0, 0};
    QTest::newRow("one part") << "2" << true << QList<int>{2, 0, 0, 0};
    QTest::newRow("commas") << "1,12,0" << true << QList<int>{1, 12, 0, 0};
    QTest::newRow("dashes") << "1-12" << true << QList<int>{1, 12, 0, 0};
    QTest::newRow("fifth part ignored") << "1.2.3.4.5" << true << QList<int>{1, 2, 3, 4};
    QTest::newRow("fifth part not read") << "1.2.3.4.x" << true << QList<int>{1, 2, 3, 4};
    // The row name says a dot takes precedence over a comma, which would leave the part "1,2" that
    // is not an integer. The row after the next one fails the same way, on "0-beta".
    QTest::newRow("dot wins over comma") << "1,2.3" << false << QList<int>{};
    QTest::newRow("leading letter") << "v1.12" << false << QList<int>{};
    QTest::newRow("suffix after dot separator") << "1.12.0-beta" << false << QList<int>{};
    QTest::newRow("empty text") << "" << false << QList<int>{};
    QTest::newRow("empty middle part") << "1..2" << false << QList<int>{};
    QTest::newRow("empty last part") << "1.12." << false << QList<int>{};
    QTest::newRow("blank in part") << "1. 12" << false << QList<int>{};
    QTest::newRow("hex") << "0x1.2" << false << QList<int>{};
    // 2147483648 is one more than the largest 32-bit signed value, which the next row accepts.
    QTest::newRow("beyond 32 bits") << "1.2147483648" << false << QList<int>{};
    QTest::newRow("largest 32-bit part") << "1.2147483647" << true << QList<int>{1, 2147483647, 0, 0};
}

void AppVersionTest::parseVersion()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QList<int>, parts);

    TAppVersion version;
    version.ParseVersion(QStringLiteral("9.9.9.9"));
    QString error;
    QCOMPARE(version.ParseVersion(text, &error), ok);
    if (!ok) {
        QVERIFY(!error.isEmpty());
        parts = {9, 9, 9, 9}; // a failed parse leaves the version as it was
    }
    QCOMPARE((QList<int>{version.Major, version.Minor, version.Maintenance, version.Build}), parts);
}

// The text comes from the update service: a "%" in it is shown as it is.
void AppVersionTest::parseErrorNamesTheText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    // Parts are counted from 1, and the text is quoted exactly, with "%1" and "%2" kept as
    // written, so "1.%1x" fails at part 2.
    QTest::newRow("%1 in a part") << "1.%1x"
                                  << "Version \"1.%1x\": part 2 is not an integer";
    QTest::newRow("%2 in a part") << "%2.1"
                                  << "Version \"%2.1\": part 1 is not an integer";
}

void AppVersionTest::parseErrorNamesTheText()
{
    QFETCH(QString, text);
    QString error;
    TAppVersion version;
    QVERIFY(!version.ParseVersion(text, &error));
    QTEST(error, "error");
}

void AppVersionTest::isNewerThan_data()
{
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("newer");

    QTest::newRow("same, three against four parts") << "1.11.4"
                                                    << "1.11.4.0" << false;
    QTest::newRow("maintenance") << "1.11.5"
                                 << "1.11.4.0" << true;
    QTest::newRow("minor") << "1.12"
                           << "1.11.4.0" << true;
    QTest::newRow("major") << "2"
                           << "1.11.4.0" << true;
    QTest::newRow("build") << "1.11.4.1"
                           << "1.11.4.0" << true;
    QTest::newRow("older build") << "1.11.3.9"
                                 << "1.11.4.0" << false;
    QTest::newRow("minor decides before maintenance") << "1.10.99"
                                                      << "1.11.4.0" << false;
    QTest::newRow("major decides before minor") << "0.99"
                                                << "1.11.4.0" << false;
    QTest::newRow("numeric, not text, order") << "1.9"
                                              << "1.11.4.0" << false;
    QTest::newRow("current against newer") << "1.11.4.0"
                                           << "1.11.5" << false;
}

void AppVersionTest::isNewerThan()
{
    QFETCH(QString, candidate);
    QFETCH(QString, current);
    QFETCH(bool, newer);

    TAppVersion a, b;
    QVERIFY(a.ParseVersion(candidate));
    QVERIFY(b.ParseVersion(current));
    QCOMPARE(a.IsNewerThan(b), newer);
}

void AppVersionTest::programVersion()
{
    const TAppVersion own = TAppVersion::ProgramVersion();
    // VersionToText(n) prints the first n parts, so a Build of 0 appears only when four parts are
    // asked for.
    QCOMPARE(own.VersionToText(3), QStringLiteral("1.11.4"));
    QCOMPARE(own.VersionToText(4), QStringLiteral("1.11.4.0"));
}

void AppVersionTest::requestBody_data()
{
    QTest::addColumn<QString>("appId");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("the program's id") << "velmora-console"
                                      << QByteArray(R"({"mode":"getversion","app":"velmora-console"})");
    QTest::newRow("quote and backslash") << "a\"b\\c" << QByteArray(R"({"mode":"getversion","app":"a\"b\\c"})");
    QTest::newRow("backslash before n stays") << "a\\n" << QByteArray(R"({"mode":"getversion","app":"a\\n"})");
    QTest::newRow("control characters") << "a\nb\tc\x01"
                                        << QByteArray(R"({"mode":"getversion","app":"a\u000ab\u0009c\u0001"})");
    QTest::newRow("above 127") << QString::fromUtf8("caf\xc3\xa9\x7f")
                               << QByteArray("{\"mode\":\"getversion\",\"app\":\"caf\\u00e9\x7f\"}");
    QTest::newRow("outside the BMP") << QString::fromUtf8("\xf0\x9f\x98\x80")
                                     << QByteArray(R"({"mode":"getversion","app":"\ud83d\ude00"})");
}

void AppVersionTest::requestBody()
{
    QFETCH(QString, appId);
    QFETCH(QByteArray, body);

    const QByteArray written = UpdateClient::VersionRequestBody(appId);
    QCOMPARE(written, body);
    // Reading the body back through QJsonDocument checks that the escapes decode to the same id.
    const QJsonObject read = QJsonDocument::fromJson(written).object();
    QCOMPARE(read.value(QStringLiteral("app")).toString(), appId);
}

QTEST_GUILESS_MAIN(AppVersionTest)
#include "AppVersionTest.moc"
