/*
 * Tests the online list helpers on comma-separated list text. Parse strips every CR and LF, even
 * inside a name, then splits on commas and keeps empty items, so a trailing comma yields a final
 * empty string. WithName and WithoutName rewrite the text with empty items dropped and each name
 * followed by a comma, comparing names case-sensitively. Decode takes UTF-8 and otherwise a
 * single-byte code page.
 */
#include "core/chat/OnlineList.h"

#include <QtTest>

// The online list's text: read with line breaks ignored, names joining and leaving.
class OnlineListTest : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        // The trailing comma gives the last, empty item.
        QTest::newRow("two names with CR LF between them") << "alice,\r\nbob," << QStringList{"alice", "bob", ""};
        QTest::newRow("line breaks inside a name") << "al\nice,b\rob," << QStringList{"alice", "bob", ""};
        QTest::newRow("empty file") << "" << QStringList{""};
        QTest::newRow("empty items kept") << ",,alice" << QStringList{"", "", "alice"};
        // Spaces are kept, so " bob" is a different name from "bob".
        QTest::newRow("names compared as they stand") << "Alice, bob," << QStringList{"Alice", " bob", ""};
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        QCOMPARE(OnlineList::Parse(text), names);
    }

    void join_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("joined");
        QTest::addColumn<QString>("left");
        QTest::newRow("new name after CR LF") << "alice,\r\nbob,"
                                              << "carol"
                                              << "alice,bob,carol,"
                                              << "alice,bob,";
        // Adding a name already present only normalises the text; removing it drops it.
        QTest::newRow("name already present") << "alice,bob,"
                                              << "bob"
                                              << "alice,bob,"
                                              << "alice,";
        QTest::newRow("empty file") << ""
                                    << "alice"
                                    << "alice,"
                                    << "";
        // Empty items and the line break vanish, so removing the only name leaves an empty string.
        QTest::newRow("empty items dropped") << ",alice,,\n"
                                             << "alice"
                                             << "alice,"
                                             << "";
        // Only the first bob is removed; the second stays.
        QTest::newRow("only the first of a name leaves") << "bob,alice,bob,"
                                                         << "bob"
                                                         << "bob,alice,bob,"
                                                         << "alice,bob,";
        QTest::newRow("letter case counts") << "Bob,"
                                            << "bob"
                                            << "Bob,bob,"
                                            << "Bob,";
    }

    void join()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(QString, joined);
        QFETCH(QString, left);
        QCOMPARE(OnlineList::WithName(text, name), joined);
        QCOMPARE(OnlineList::WithoutName(text, name), left);
    }

    void absentNameLeavesOthers()
    {
        // Removing an absent name still normalises the text, dropping the CR LF.
        QCOMPARE(OnlineList::WithoutName("alice,\r\nbob,", "carol"), QString("alice,bob,"));
    }

    void decodesUtf8AndSingleByte()
    {
        QCOMPARE(OnlineList::Parse(OnlineList::Decode("j\xc3\xb6rg,")), QStringList({"jörg", ""}));
        // A lone \xf6 is not valid UTF-8, so it is read as the single-byte ö.
        QCOMPARE(OnlineList::Parse(OnlineList::Decode("j\xf6rg,")), QStringList({"jörg", ""}));
    }
};

QTEST_GUILESS_MAIN(OnlineListTest)
#include "OnlineListTest.moc"
