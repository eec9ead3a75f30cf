/*
 * Tests ServerProperties, which parses server.properties text into a list of settings. Its Text()
 * returns the input unchanged until SetConfigValue rewrites a line. The file also tests
 * FriendlyPanels: a table of keys that get their own control, plus helpers that read and write
 * switch, choice and integer values. edges applies at most one change to a small file, then
 * compares both the settings list and the written text. vanillaRoundTrip does the same on a full
 * fixture file. The remaining tests pin the panel table and the forms values are read and written
 * in.
 */
#include "core/servers/ServerProperties.h"
#include "core/servers/FriendlyPanels.h"

#include <QFile>
#include <QtTest>

#include <climits>

// server.properties as the Config Editor reads and rewrites it, and how the friendly controls read
// and write their values.
class ServerPropertiesTest : public QObject
{
    Q_OBJECT

private:
    // Fixtures are read as raw bytes under the directory named by VELMORA_SOURCE_DIR. A missing
    // file aborts the whole run with qFatal instead of failing one test.
    static QByteArray fixture(const QString& name)
    {
        QFile file(qEnvironmentVariable("VELMORA_SOURCE_DIR") + "/tests/data/servers/" + name);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("missing fixture %s", qPrintable(file.fileName()));
        return file.readAll();
    }

private slots:
    // One file, one change (key empty: none), then what the grid holds and what is written.
    void edges_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("grid");
        QTest::addColumn<QString>("written");

        // Only the first = splits key from value, so motd=a=b gives key motd and value a=b.
        QTest::newRow("value holding = is kept whole") << "motd=a=b\n"
                                                       << ""
                                                       << "" << QStringList{"motd=a=b"} << "motd=a=b\n";
        QTest::newRow("value holding = changed") << "motd=a=b\n"
                                                 << "motd"
                                                 << "x=y" << QStringList{"motd=x=y"} << "motd=x=y\n";
        // The grid lists only key=value lines. Comment lines stay in the written text, each at its
        // own place.
        QTest::newRow("comments stay where they are")
            << "#Minecraft server properties\n#Fri Jan 05 10:00:00 UTC 2024\na=1\n#note\nb=2\n"
            << "b"
            << "3" << QStringList{"a=1", "b=3"}
            << "#Minecraft server properties\n#Fri Jan 05 10:00:00 UTC 2024\na=1\n#note\nb=3\n";
        // Junk lines, empty lines and whitespace-only lines are neither settings nor dropped. The
        // missing final line feed stays missing.
        QTest::newRow("lines without = and blank lines stay")
            << "junk line\n\na=1\n   \nb=2"
            << "a"
            << "9" << QStringList{"a=9", "b=2"} << "junk line\n\na=9\n   \nb=2";
        // A key that appears twice shows once in the grid, at its first position, with the last
        // line's value. The change goes to that last line.
        QTest::newRow("a key twice: the last one counts and takes the change")
            << "pvp=false\nmotd=x\npvp=true\n"
            << "pvp"
            << "false" << QStringList{"pvp=false", "motd=x"} << "pvp=false\nmotd=x\npvp=false\n";
        QTest::newRow("a key twice, unchanged")
            << "pvp=false\nmotd=x\npvp=true\n"
            << ""
            << "" << QStringList{"pvp=true", "motd=x"} << "pvp=false\nmotd=x\npvp=true\n";
        // Escapes such as \: and \= are not decoded on read. A line that is not edited keeps them
        // byte for byte.
        QTest::newRow("escapes stay as they are")
            << "level-type=minecraft\\:normal\nresource-pack=https\\://a.example/p.zip?v\\=3\n"
            << "level-type"
            << "flat" << QStringList{"level-type=flat", "resource-pack=https\\://a.example/p.zip?v\\=3"}
            << "level-type=flat\nresource-pack=https\\://a.example/p.zip?v\\=3\n";
        QTest::newRow("no final line feed") << "a=1\nb=2"
                                            << "b"
                                            << "3" << QStringList{"a=1", "b=3"} << "a=1\nb=3";
        // \r\n line endings survive, and the \r is not part of the value: the grid holds pvp=TRUE,
        // not TRUE\r.
        QTest::newRow("carriage returns stay line endings")
            << "pvp=TRUE\r\n#c\r\nmotd=x\r\n"
            << "motd"
            << "y" << QStringList{"pvp=TRUE", "motd=y"} << "pvp=TRUE\r\n#c\r\nmotd=y\r\n";
        // Editing does not depend on having a panel: panelTable shows enable-rcon has none.
        QTest::newRow("key without a panel is edited and written back")
            << "enable-rcon=false\n"
            << "enable-rcon"
            << "true" << QStringList{"enable-rcon=true"} << "enable-rcon=true\n";
        // For a key the file lacks, SetConfigValue appends nothing. edges expects its result to
        // equal HasKey, so here it must be false.
        QTest::newRow("a key the file lacks is not added") << "pvp=true\n"
                                                           << "hardcore"
                                                           << "true" << QStringList{"pvp=true"} << "pvp=true\n";
        // Nothing is trimmed. Blanks around the key and value belong to them, so the key must be
        // given with its blanks.
        QTest::newRow("keys and values verbatim, blanks included")
            << " spaced key = spaced value \n"
            << " spaced key "
            << " new " << QStringList{" spaced key = new "} << " spaced key = new \n";
        // An empty key and an empty value are both kept as settings. level-seed= takes 42 like any
        // other key.
        QTest::newRow("empty key and empty value")
            << "=x\nlevel-seed=\n"
            << "level-seed"
            << "42" << QStringList{"=x", "level-seed=42"} << "=x\nlevel-seed=42\n";
        // A line feed or carriage return in a new value is written as the two characters \n or \r.
        // This keeps the setting on one line, and the grid shows the escaped form as well.
        QTest::newRow("a line break in a value is escaped")
            << "motd=x\n"
            << "motd"
            << "first\nsecond\r" << QStringList{"motd=first\\nsecond\\r"} << "motd=first\\nsecond\\r\n";
        // The byte-order mark does not join the first key. It stays in front of the rewritten
        // text.
        QTest::newRow("byte-order mark stays in front")
            << QString(QChar(0xFEFF)) + "motd=x\n"
            << "motd"
            << "y" << QStringList{"motd=y"} << QString(QChar(0xFEFF)) + "motd=y\n";
        // Empty and comment-only files yield no settings and are written back exactly as they
        // came.
        QTest::newRow("empty file") << ""
                                    << ""
                                    << "" << QStringList{} << "";
        QTest::newRow("only comments") << "#a\n#b\n"
                                       << ""
                                       << "" << QStringList{} << "#a\n#b\n";
    }

    void edges()
    {
        QFETCH(QString, file);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QStringList, grid);
        QFETCH(QString, written);

        // Parsing alone must never change the text; only SetConfigValue does.
        ServerProperties properties = ServerProperties::Parse(file);
        QCOMPARE(properties.Text(), file);
        if (!key.isEmpty())
            QCOMPARE(properties.SetConfigValue(key, value), properties.HasKey(key));
        QStringList rows;
        for (const ServerProperties::Setting& setting : properties.Settings())
            rows << setting.Key + "=" + setting.Value;
        QCOMPARE(rows, grid);
        QCOMPARE(properties.Text(), written);
    }

    // A vanilla file (every key, a date comment, escaped ":" and "=") comes back byte for byte, and
    // a change touches its own line only.
    void vanillaRoundTrip()
    {
        const QByteArray bytes = fixture("vanilla-1.20.4.properties");
        ServerProperties properties = ServerProperties::Parse(QString::fromUtf8(bytes));
        QCOMPARE(properties.Text().toUtf8(), bytes);
        QCOMPARE(properties.Count(), 58);
        QCOMPARE(properties.Keys().first(), QString("allow-flight"));
        QCOMPARE(properties.Value("resource-pack"),
                 QString("https\\://example.com/packs/velmora.zip?version\\=3&dl\\=1"));
        QCOMPARE(properties.Value("motd"), QString("\\u00A76Velmora \\u00A7rtest server \\= fun"));
        QCOMPARE(properties.Value("rcon.password"), QString("s3cr\\=t\\#1"));
        QVERIFY(properties.Value("generator-settings").endsWith("\"biome\"\\:\"minecraft\\:plains\"}"));

        QVERIFY(properties.SetConfigValue("max-players", "64"));
        QByteArray expected = bytes;
        // Including the line feeds on both sides makes the replace hit only the whole max-players
        // line. So the change must touch that line and nothing else.
        expected.replace("\nmax-players=20\n", "\nmax-players=64\n");
        QCOMPARE(properties.Text().toUtf8(), expected);
    }

    void panelTable()
    {
        const QVector<FriendlyPanels::Panel>& table = FriendlyPanels::Table();
        // Pins the panel count, the first caption, the caption at index 27 and the last key. The
        // loop also requires unique keys, and Min below Max for every Number panel with arrows.
        QCOMPARE(table.size(), 31);
        QCOMPARE(table.first().Caption, QString("Player Slots"));
        QCOMPARE(table.at(27).Caption, QString("World Type"));
        QCOMPARE(table.last().Key, QString("resource-pack"));
        QStringList keys;
        for (const FriendlyPanels::Panel& panel : table) {
            QVERIFY2(!keys.contains(panel.Key), qPrintable(panel.Key));
            keys << panel.Key;
            if (panel.Kind == FriendlyPanels::Control::Number && panel.Arrows)
                QVERIFY(panel.Min < panel.Max);
        }
        const FriendlyPanels::Panel* port = FriendlyPanels::Find("server-port");
        // server-port is a Number without arrows, so the loop's range check skips it.
        // max-world-size's bounds are pinned separately.
        QVERIFY(port && port->Kind == FriendlyPanels::Control::Number && !port->Arrows);
        const FriendlyPanels::Panel* size = FriendlyPanels::Find("max-world-size");
        QVERIFY(size && size->Min == 1 && size->Max == 29999984);
        // Find returns null for a key without a panel.
        QVERIFY(!FriendlyPanels::Find("enable-rcon"));
    }

    // gamemode and difficulty keep the form the file held them in.
    void choiceForms_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("written");
        // shown is the index ReadChoice selects, with -1 for none. chosen is the index picked
        // next, and written is what ChoiceValue returns in the form read. For example, "1" selects
        // 1 and picking 3 writes "3", while "survival" selects 0 and picking 3 writes "spectator".
        QTest::newRow("number selects by index") << "gamemode"
                                                 << "1" << 1 << 3 << "3";
        QTest::newRow("name selects by name") << "gamemode"
                                              << "survival" << 0 << 3 << "spectator";
        // Even with no match, the form is fixed by what the file held. "7" and "-1" keep writes
        // numeric, while "Creative" (names are case-sensitive) and "" count as names.
        QTest::newRow("number out of range: none, stays a number") << "gamemode"
                                                                   << "7" << -1 << 2 << "2";
        QTest::newRow("negative number: none") << "gamemode"
                                               << "-1" << -1 << 0 << "0";
        QTest::newRow("names are exact") << "gamemode"
                                         << "Creative" << -1 << 1 << "creative";
        QTest::newRow("difficulty as a number") << "difficulty"
                                                << "2" << 2 << 3 << "3";
        QTest::newRow("difficulty as a name") << "difficulty"
                                              << "easy" << 1 << 0 << "peaceful";
        QTest::newRow("empty value is a name") << "difficulty"
                                               << "" << -1 << 3 << "hard";
    }

    void choiceForms()
    {
        QFETCH(QString, key);
        QFETCH(QString, file);
        QFETCH(int, shown);
        QFETCH(int, chosen);
        QFETCH(QString, written);
        const FriendlyPanels::Panel* panel = FriendlyPanels::Find(key);
        QVERIFY(panel);
        // The Form read here is passed to ChoiceValue, so a value is written back in the same form
        // it was read.
        const FriendlyPanels::Choice choice = FriendlyPanels::ReadChoice(*panel, file);
        QCOMPARE(choice.Index, shown);
        QCOMPARE(FriendlyPanels::ChoiceValue(*panel, chosen, choice.Form), written);
    }

    void switches_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("on");
        // true, TRUE, 1 and -1 count as on. false, yes, a trailing blank and the empty string
        // count as off.
        QTest::newRow("true") << "true" << true;
        QTest::newRow("TRUE") << "TRUE" << true;
        QTest::newRow("1") << "1" << true;
        QTest::newRow("-1") << "-1" << true;
        QTest::newRow("false") << "false" << false;
        QTest::newRow("yes") << "yes" << false;
        QTest::newRow("blank after true") << "true " << false;
        QTest::newRow("empty") << "" << false;
    }

    void switches()
    {
        QFETCH(QString, value);
        QFETCH(bool, on);
        QCOMPARE(FriendlyPanels::SwitchOn(value), on);
        // Whatever form the file held, SwitchValue writes only the lowercase words true and false.
        QCOMPARE(FriendlyPanels::SwitchValue(true), QString("true"));
        QCOMPARE(FriendlyPanels::SwitchValue(false), QString("false"));
    }

    void integers_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("number");
        // A leading - or + is accepted, up to INT_MAX. One past that, a leading blank,
        // hexadecimal, text, a lone sign and empty input all fail.
        QTest::newRow("port") << "25565" << true << 25565;
        QTest::newRow("negative") << "-1" << true << -1;
        QTest::newRow("plus sign") << "+4" << true << 4;
        QTest::newRow("largest") << "2147483647" << true << INT_MAX;
        QTest::newRow("too large") << "2147483648" << false << 0;
        QTest::newRow("blank before") << " 25565" << false << 0;
        QTest::newRow("hexadecimal") << "0x10" << false << 0;
        QTest::newRow("text") << "abc" << false << 0;
        QTest::newRow("sign only") << "-" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
    }

    void integers()
    {
        QFETCH(QString, value);
        QFETCH(bool, ok);
        QFETCH(int, number);
        // Every failing row expects read to still be 0 afterwards.
        int read = 0;
        QCOMPARE(FriendlyPanels::ReadInteger(value, read), ok);
        QCOMPARE(read, number);
    }
};

QTEST_GUILESS_MAIN(ServerPropertiesTest)
#include "ServerPropertiesTest.moc"
