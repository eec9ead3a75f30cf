/*
 * Checks the pure helpers behind the player lists without a host: parsing and writing the lists'
 * JSON, the text shown for each entry, the verdicts on typed names and addresses, the size framing
 * of several files read in one command, and the head service's addresses. Each data-driven slot
 * pairs a _data function, which declares columns and adds rows, with a slot that fetches one row
 * and compares; QtTest runs the pair once per row. Parsed entries feed PlayerLists::ShownText and
 * SecondText, and formatted text is parsed again to show that a round trip keeps every field and
 * its order.
 */
#include "core/remotefs/SharedTextFile.h"
#include "core/servers/PlayerHeadDownloader.h"
#include "core/servers/PlayerListJson.h"
#include "core/servers/PlayerLists.h"
#include "core/servers/PlayerNameCheck.h"

#include <QtTest>

// The player lists' JSON, the checks of typed names and addresses, the framing of several files
// read in one command, and the head service's addresses: no host needed.
class PlayerListFormatsTest : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QStringList>("names");

        // Empty and whitespace-only text both count as a valid, empty list, so a list file that
        // exists but is blank is not reported as broken.
        QTest::newRow("empty file") << "" << true << QStringList();
        QTest::newRow("blank file") << " \n\t" << true << QStringList();
        QTest::newRow("empty array") << "[]" << true << QStringList();
        QTest::newRow("vanilla whitelist")
            << "[\n  {\n    \"uuid\": \"u1\",\n    \"name\": \"Alex\"\n  },\n  {\n    \"uuid\": \"u2\",\n    \"name\": "
               "\"Steve\"\n  }\n]"
            << true << QStringList{"Alex", "Steve"};
        // A leading U+FEFF is skipped before parsing; the row expects the rest to parse as one
        // entry.
        QTest::newRow("byte-order mark") << QString(QChar(0xFEFF)) + "[{\"name\":\"Alex\"}]" << true
                                         << QStringList{"Alex"};
        // Unclosed JSON and a top-level object both report failure and give no entries; only a
        // top-level array is taken as a list.
        QTest::newRow("not JSON") << "[{\"name\": \"Alex\"" << false << QStringList();
        QTest::newRow("an object, not a list") << "{\"name\": \"Alex\"}" << false << QStringList();
        // Elements without a name field, and elements that are not objects at all, still become
        // entries, one per element, each shown as an empty string: three elements here give three
        // empty names.
        QTest::newRow("entry without the field")
            << "[{\"uuid\": \"u1\"}, \"odd\", 4]" << true << QStringList{"", "", ""};
        QTest::newRow("escaped name") << "[{\"name\": \"A\\u006cex\"}]" << true << QStringList{"Alex"};
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QStringList, names);
        // The flag starts at the opposite of the expected value, so the comparison below can pass
        // only if Parse actually writes it.
        bool parsed = !valid;
        const QList<TPlayerEntry> entries = PlayerListJson::Parse(text, &parsed);
        QCOMPARE(parsed, valid);
        QStringList shown;
        for (const TPlayerEntry& entry : entries)
            shown.append(PlayerLists::ShownText(TPlayerList::Whitelist, entry));
        QCOMPARE(shown, names);
    }

    // Written back, every entry keeps its fields, in their order, whatever they are; new entries
    // have their fields in the order given; four spaces per level.
    void formatKeepsEntriesAsTheyWere()
    {
        const QString text = "[\n  {\n    \"uuid\": \"0f1e\",\n    \"name\": \"Griefer42\",\n    \"created\": "
                             "\"2024-01-05 10:00:00 +0000\",\n    \"source\": \"Server\",\n    \"expires\": "
                             "\"forever\",\n    \"reason\": \"x <y> & \\\"z\\\"\"\n  },\n  {\n    \"zeta\": 1.5,\n    "
                             "\"name\": \"Deep\",\n    \"tags\": [1, {\"b\": true, \"a\": null}]\n  }\n]";
        QList<TPlayerEntry> entries = PlayerListJson::Parse(text);
        QCOMPARE(entries.size(), 2);
        // Order records the field names as they appeared in the file; Format uses it to write them
        // back in the same order.
        QCOMPARE(entries[0].Order, (QStringList{"uuid", "name", "created", "source", "expires", "reason"}));
        QCOMPARE(entries[1].Order, (QStringList{"zeta", "name", "tags"}));
        // Make keeps the fields in the order given, so the new entry is written name first, then
        // expires.
        entries.append(TPlayerEntry::Make({{"name", "Steve"}, {"expires", "forever"}}));

        // Top-level fields of an entry keep their read order, values such as 1.5 and the escaped
        // quotes are kept, and indentation becomes four spaces per level; the object nested inside
        // tags, though, comes out with its keys sorted, a before b. The text ends with a newline.
        const QString expected = "[\n"
                                 "    {\n"
                                 "        \"uuid\": \"0f1e\",\n"
                                 "        \"name\": \"Griefer42\",\n"
                                 "        \"created\": \"2024-01-05 10:00:00 +0000\",\n"
                                 "        \"source\": \"Server\",\n"
                                 "        \"expires\": \"forever\",\n"
                                 "        \"reason\": \"x <y> & \\\"z\\\"\"\n"
                                 "    },\n"
                                 "    {\n"
                                 "        \"zeta\": 1.5,\n"
                                 "        \"name\": \"Deep\",\n"
                                 "        \"tags\": [\n"
                                 "            1,\n"
                                 "            {\n"
                                 "                \"a\": null,\n"
                                 "                \"b\": true\n"
                                 "            }\n"
                                 "        ]\n"
                                 "    },\n"
                                 "    {\n"
                                 "        \"name\": \"Steve\",\n"
                                 "        \"expires\": \"forever\"\n"
                                 "    }\n"
                                 "]\n";
        QCOMPARE(PlayerListJson::Format(entries), expected);
        // What was written reads back the same.
        const QList<TPlayerEntry> again = PlayerListJson::Parse(expected);
        // Parsing the written text gives entries equal to those held, and formatting them again
        // gives identical text, so loading and saving with no change leaves the file byte for
        // byte.
        QCOMPARE(again, entries);
        QCOMPARE(again[2].Order, (QStringList{"name", "expires"}));
        QCOMPARE(PlayerListJson::Format(again), expected);
        // An empty list is written as [] plus a newline, not as an empty file.
        QCOMPARE(PlayerListJson::Format({}), QString("[]\n"));
    }

    void secondField_data()
    {
        QTest::addColumn<int>("list");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("second");
        // On the ban lists the second column shows the expires value; when the field is absent it
        // shows the text Not Found, while the whitelist has no second column at all.
        QTest::newRow("ban with expires")
            << int(TPlayerList::BannedPlayers) << "{\"name\": \"A\", \"expires\": \"2030-01-01\"}"
            << "2030-01-01";
        QTest::newRow("ban without expires") << int(TPlayerList::BannedPlayers) << "{\"name\": \"A\"}"
                                             << "Not Found";
        QTest::newRow("ip ban without expires") << int(TPlayerList::BannedIps) << "{\"ip\": \"1.2.3.4\"}"
                                                << "Not Found";
        QTest::newRow("whitelist has none") << int(TPlayerList::Whitelist) << "{\"name\": \"A\"}" << QString();
    }

    void secondField()
    {
        QFETCH(int, list);
        QFETCH(QString, entry);
        QFETCH(QString, second);
        // QList::value(0) returns a default-constructed entry when parsing gave none, so a bad row
        // fails on the comparison instead of indexing out of range.
        const QList<TPlayerEntry> entries = PlayerListJson::Parse("[" + entry + "]");
        const QString shown = PlayerLists::SecondText(TPlayerList(list), entries.value(0));
        QCOMPARE(shown, second);
        // QString comparison treats null and empty as equal, so null-ness is checked on its own:
        // the whitelist must give a null string, not an empty one.
        QCOMPARE(shown.isNull(), second.isNull());
    }

    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("verdict");
        // There are three verdicts; names are checked against all three in the rows below.
        const int valid = int(TNameVerdict::Valid);
        const int unusual = int(TNameVerdict::Unusual);
        const int refused = int(TNameVerdict::Refused);
        QTest::newRow("java name") << "Steve_2" << valid;
        QTest::newRow("sixteen characters") << "abcdefghijklmnop" << valid;
        QTest::newRow("one character") << "x" << valid;
        // Empty text, whitespace anywhere, control characters such as tab, line feed or escape,
        // and an invisible zero-width space are refused outright.
        QTest::newRow("empty") << "" << refused;
        QTest::newRow("space inside") << "Steve griefing" << refused;
        QTest::newRow("tab") << "Steve\tx" << refused;
        QTest::newRow("line feed") << "Steve\nop Eve" << refused;
        QTest::newRow("escape") << "Steve\x1b[0m" << refused;
        QTest::newRow("zero-width space") << QString("Ste") + QChar(0x200B) + "ve" << refused;
        // Names that break the 1-to-16 ASCII letters, digits and underscore pattern without being
        // dangerous, such as seventeen characters, a leading dot, accents or shell characters, are
        // Unusual rather than refused.
        QTest::newRow("seventeen characters") << "abcdefghijklmnopq" << unusual;
        QTest::newRow("bedrock prefix") << ".Steve" << unusual;
        QTest::newRow("accented") << QString("J") + QChar(0xE9) + "r" + QChar(0xF4) + "me" << unusual;
        QTest::newRow("shell characters") << "a$(b)';c" << unusual;
    }

    void names()
    {
        QFETCH(QString, name);
        QFETCH(int, verdict);
        QString reason;
        QCOMPARE(int(PlayerNameCheck::CheckName(name, &reason)), verdict);
        // A reason is filled exactly when the verdict is not Valid, for Unusual names as well as
        // refused ones.
        QCOMPARE(reason.isEmpty(), verdict == int(TNameVerdict::Valid));
    }

    void addresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        // Only strict forms are accepted: four decimal octets from 0 to 255, or IPv6 including the
        // IPv4-mapped form.
        QTest::newRow("ipv4") << "203.0.113.7" << true;
        QTest::newRow("ipv4 edges") << "0.0.0.0" << true;
        QTest::newRow("ipv4 255") << "255.255.255.255" << true;
        QTest::newRow("ipv6") << "2001:db8::1" << true;
        QTest::newRow("ipv6 loopback") << "::1" << true;
        QTest::newRow("ipv4 mapped") << "::ffff:192.0.2.1" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("name") << "Steve" << false;
        // Rejected are out-of-range octets, missing octets, leading zeros, the short 127.1 form, a
        // port, trailing text, a zone suffix and a tripled colon.
        QTest::newRow("octet too large") << "256.1.1.1" << false;
        QTest::newRow("three octets") << "10.0.1" << false;
        QTest::newRow("leading zero") << "010.0.0.1" << false;
        QTest::newRow("short form") << "127.1" << false;
        QTest::newRow("with a port") << "1.2.3.4:25565" << false;
        QTest::newRow("with a space") << "1.2.3.4 x" << false;
        QTest::newRow("zone") << "fe80::1%eth0" << false;
        QTest::newRow("bad ipv6") << "2001:db8:::1" << false;
    }

    void addresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        QString reason;
        // Only Valid counts as accepted here; any other verdict must come with a reason.
        QCOMPARE(PlayerNameCheck::CheckAddress(address, &reason) == TNameVerdict::Valid, valid);
        QCOMPARE(reason.isEmpty(), valid);
    }

    // Several files read in one command come back framed by their sizes, so a file changed while
    // it was read shows, and what follows the files is left for the caller.
    void readAllFraming()
    {
        const QStringList paths{"~/a", "~/b", "~/c", "~/d"};
        // Each present file is a header line of two sizes followed by its bytes, a missing file is
        // a single missing line, and an empty file is 0 0 with no bytes; whatever follows the
        // fourth file (console\n here) is handed back in rest instead of being parsed.
        const QByteArray output = QByteArray("5 5\nhello") + "missing\n" + "3 3\n\n\n\n" + "0 0\n" + "console\n";
        QByteArray rest;
        const Result<QList<TTextFile>> files = SharedTextFile::ParseReadAll(output, paths, &rest);
        QVERIFY(files);
        QCOMPARE(files.value().size(), 4);
        QCOMPARE(files.value()[0].Text, QString("hello"));
        QVERIFY(files.value()[0].Exists);
        QVERIFY(!files.value()[1].Exists);
        // A missing file keeps its missing line as its stamp.
        QCOMPARE(files.value()[1].Stamp, QByteArray("missing"));
        QCOMPARE(files.value()[2].Text, QString("\n\n\n"));
        QVERIFY(files.value()[3].Exists);
        QCOMPARE(files.value()[3].Text, QString());
        QCOMPARE(rest, QByteArray("console\n"));

        const QByteArray grown = QByteArray("4 6\nhello!") + "missing\nmissing\nmissing\n";
        // Two sizes that differ, 4 and 6 here, make the whole read a conflict rather than a
        // failure.
        QVERIFY(SharedTextFile::ParseReadAll(grown, paths).conflict());
        // A header promising 9 bytes when only 5 follow is a failure.
        QCOMPARE(SharedTextFile::ParseReadAll("5 9\nhello", paths).status(), TResultStatus::Failed);
        // A line that is neither a header nor missing fails the read.
        QCOMPARE(SharedTextFile::ParseReadAll("missing\nunreadable\n", paths).status(), TResultStatus::Failed);
        // Fewer files in the output than paths asked for, one of four here, also fails.
        QCOMPARE(SharedTextFile::ParseReadAll("missing\n", paths).status(), TResultStatus::Failed);
    }

    void headAddresses_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("url");
        // The address is the base, then helm, then the name; a trailing slash on the base is not
        // doubled, and a path on the base is kept before helm.
        QTest::newRow("plain") << "https://heads.example"
                               << "Steve"
                               << "https://heads.example/helm/Steve";
        QTest::newRow("base with a slash") << "https://heads.example:8443/"
                                           << "Alex"
                                           << "https://heads.example:8443/helm/Alex";
        QTest::newRow("base with a path") << "https://example.org/api"
                                          << "Alex"
                                          << "https://example.org/api/helm/Alex";
        // The name is percent-encoded as a single path segment, so a slash, question mark or hash
        // cannot leave it: ../x?y#z becomes ..%2Fx%3Fy%23z.
        QTest::newRow("a name is one segment") << "https://h.example"
                                               << "../x?y#z"
                                               << "https://h.example/helm/..%2Fx%3Fy%23z";
    }

    void headAddresses()
    {
        QFETCH(QString, base);
        QFETCH(QString, name);
        QFETCH(QString, url);
        // FullyEncoded makes the comparison see the percent escapes exactly as they would be sent.
        QCOMPARE(PlayerHeadDownloader::HeadUrl(QUrl(base), name).toString(QUrl::FullyEncoded), url);
    }
};

// QTEST_GUILESS_MAIN runs the slots without a GUI application, and the .moc include is needed
// because this Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(PlayerListFormatsTest)
#include "PlayerListFormatsTest.moc"
