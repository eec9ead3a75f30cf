/*
 * Table-driven checks of the text formats the server registry reads and writes, run with no host.
 * Each _data slot fills a table, and its partner slot fetches one row at a time and compares the
 * result of one call. The rows cover InfoConf parsing, entry checks and line lookup, the software
 * display name, the properties reader and the texts shown from it, the status fields for each
 * server state, and the PNG check. The icon tests run the fetch command in a local bash under a
 * temporary HOME and parse its answer, so building the command and reading the answer are checked
 * together.
 */
#include "core/servers/InfoConf.h"
#include "core/servers/PropertyCache.h"
#include "core/servers/ServerIcon.h"
#include "core/servers/ServerOverview.h"
#include "core/servers/ServerRegistry.h"
#include "core/servers/ServerStatusFields.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>

// Registers TServState with the meta-type system so the status table can hold it in a column and
// QFETCH can read it back.
Q_DECLARE_METATYPE(TServState)

namespace {

// Reads a fixture from the source tree named by VELMORA_SOURCE_DIR. If the variable is unset or
// the file cannot be opened, readAll yields an empty array, which pngCheck_data catches with its
// isEmpty check.
QByteArray fixture(const QString& name)
{
    QFile file(QProcessEnvironment::systemEnvironment().value("VELMORA_SOURCE_DIR") + "/tests/host/fixtures/" + name);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

} // namespace

// The texts the registry reads and writes: info.conf, the software display name, the properties
// overview, the status table and the icon check.
class RegistryFormatsTest : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        // The rewritten column holds the exact text ToText must produce, so each row checks
        // reading and writing in one pass.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("servers"); // Name|ID|Folder|Software|Version
        QTest::addColumn<QStringList>("comments");
        QTest::addColumn<QString>("rewritten");

        // Blank lines vanish, and "B,b" has too few fields so it is dropped. The five-field C line
        // keeps its first four fields, and the rewrite drops the fifth. Version is derived from
        // Software: x_1.jar becomes "X 1" and y.JAR becomes "Y".
        QTest::newRow("comments, empty, short and long lines")
            << "# list\n\nA,a,a,x_1.jar\nB,b\nC,c,c,y.JAR,extra\n"
            << QStringList{"A|a|a|x_1.jar|X 1", "C|c|c|y.JAR|Y"} << QStringList{"# list"}
            << "# list\nA,a,a,x_1.jar\nC,c,c,y.JAR\n";
        // Only the line feed ends a line, so the carriage return belongs to the last field and to
        // its derived Version "X\r". The rewrite puts it back and gives the same CRLF line.
        QTest::newRow("carriage return stays in Software")
            << "A,a,a,x.jar\r\n"
            << QStringList{"A|a|a|x.jar\r|X\r"} << QStringList{} << "A,a,a,x.jar\r\n";
        // Comment lines are gathered in their order and written before every server line, so
        // interleaved comments end up on top.
        QTest::newRow("comments move first") << "A,a,a,v\n# one\nB,b,b,w\n#two\n"
                                             << QStringList{"A|a|a|v|V", "B|b|b|w|W"} << QStringList{"# one", "#two"}
                                             << "# one\n#two\nA,a,a,v\nB,b,b,w\n";
        // A last line without a line feed is still read, and ToText ends every line with one.
        QTest::newRow("no final line feed") << "A,a,a,v" << QStringList{"A|a|a|v|V"} << QStringList{} << "A,a,a,v\n";
        // Three commas give four empty fields, which is enough for an entry. The line is kept as a
        // server whose fields and derived Version are all empty.
        QTest::newRow("empty fields count") << ",,,\n" << QStringList{"||||"} << QStringList{} << ",,,\n";
        QTest::newRow("empty file") << "" << QStringList{} << QStringList{} << "";
        // A lone comment without a line feed is still a comment and gains a line feed on rewrite.
        QTest::newRow("comment only") << "# only" << QStringList{} << QStringList{"# only"} << "# only\n";
        // Only a line whose first character is # counts as a comment. A leading blank makes it a
        // server line, and the blank stays in the Name.
        QTest::newRow("a line beginning with a blank and # is a server")
            << " #x,a,a,v\n"
            << QStringList{" #x|a|a|v|V"} << QStringList{} << " #x,a,a,v\n";
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, servers);
        QFETCH(QStringList, comments);
        QFETCH(QString, rewritten);

        const InfoConf conf = InfoConf::Parse(text);
        QStringList got;
        // Each server's five fields are joined with | so the whole list compares against the row
        // in one QCOMPARE, and a mismatch shows every field at once.
        for (const TServer& s : conf.Servers())
            got << QStringList{s.Name, s.UXID, s.Folder, s.Software, s.Version}.join('|');
        QCOMPARE(got, servers);
        QCOMPARE(conf.Comments(), comments);
        QCOMPARE(conf.ToText(), rewritten);
    }

    void findLines()
    {
        const InfoConf conf = InfoConf::Parse("A,dup,one,v\nB,dup,two,v\nC,c,one,v\n");
        QCOMPARE(conf.IndexOf("dup"), 0);
        // When a folder is given, the line with both that ID and that folder wins: dup with two
        // gives 1, not the first dup at 0.
        QCOMPARE(conf.IndexOf("dup", "two"), 1);
        // A folder that matches no line falls back to the first line with the ID, which is 0,
        // rather than -1.
        QCOMPARE(conf.IndexOf("dup", "gone"), 0);
        // IDs compare case-sensitively, so Dup finds nothing.
        QCOMPARE(conf.IndexOf("Dup"), -1);
        QCOMPARE(conf.IndexOfID("dup", 0), 1);
        QCOMPARE(conf.IndexOfFolder("one", 0), 2);
        QCOMPARE(conf.IndexOfFolder("three"), -1);
    }

    void checks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("software");
        // An empty error column means CheckEntry accepts the entry. Otherwise the column holds the
        // exact message it returns.
        QTest::addColumn<QString>("error");

        QTest::newRow("plain") << "My Server"
                               << "my-server"
                               << "My-Server"
                               << "paper_1.20.4.jar"
                               << "";
        // The name may be empty. An empty Software is accepted too, as in most rows that test the
        // other fields.
        QTest::newRow("empty name is allowed") << ""
                                               << "a"
                                               << "a"
                                               << ""
                                               << "";
        QTest::newRow("comma in name") << "A, B"
                                       << "a"
                                       << "a"
                                       << ""
                                       << "A server name cannot contain a comma or a line break.";
        QTest::newRow("line feed in name") << "A\nB"
                                           << "a"
                                           << "a"
                                           << ""
                                           << "A server name cannot contain a comma or a line break.";
        QTest::newRow("carriage return in name") << "A\r"
                                                 << "a"
                                                 << "a"
                                                 << ""
                                                 << "A server name cannot contain a comma or a line break.";
        // Parse would read a line beginning with # back as a comment, so a name with that first
        // character is refused.
        QTest::newRow("name read as a comment") << "#1 Server"
                                                << "a"
                                                << "a"
                                                << ""
                                                << "A server name cannot begin with \"#\".";
        QTest::newRow("comma in ID") << "A"
                                     << "a,b"
                                     << "a"
                                     << ""
                                     << "A server ID cannot contain a comma or a line break.";
        // A line feed is also outside the letters-digits set, yet the comma-or-line-break message
        // is returned, so that rule is checked first for IDs.
        QTest::newRow("line feed in ID") << "A"
                                         << "a\n"
                                         << "a"
                                         << ""
                                         << "A server ID cannot contain a comma or a line break.";
        QTest::newRow("empty ID") << "A"
                                  << ""
                                  << "a"
                                  << ""
                                  << "A server ID cannot be empty.";
        QTest::newRow("dot in ID (tmux renames it)") << "A"
                                                     << "a.b"
                                                     << "a"
                                                     << ""
                                                     << "A server ID can hold only letters, digits, \"-\" and \"_\".";
        QTest::newRow("colon in ID") << "A"
                                     << "a:b"
                                     << "a"
                                     << ""
                                     << "A server ID can hold only letters, digits, \"-\" and \"_\".";
        // The quotes and semicolons fail the character rule; an ID passes only with letters,
        // digits, - and _.
        QTest::newRow("quote in ID") << "A"
                                     << "x';touch p;'"
                                     << "a"
                                     << ""
                                     << "A server ID can hold only letters, digits, \"-\" and \"_\".";
        QTest::newRow("space in ID") << "A"
                                     << "a b"
                                     << "a"
                                     << ""
                                     << "A server ID can hold only letters, digits, \"-\" and \"_\".";
        // Letters outside a to z pass, so the character rule accepts letters of any script, not
        // only ASCII ones.
        QTest::newRow("letters of other scripts in ID") << "A"
                                                        << "wörld_2-ü"
                                                        << "a"
                                                        << ""
                                                        << "";
        QTest::newRow("comma in folder") << "A"
                                         << "a"
                                         << "a,b"
                                         << ""
                                         << "A folder name cannot contain a comma or a line break.";
        // A line feed is also a control character, but the comma-or-line-break message is
        // returned, so that rule is checked before the character rule for folders.
        QTest::newRow("line feed in folder") << "A"
                                             << "a"
                                             << "a\nb"
                                             << ""
                                             << "A folder name cannot contain a comma or a line break.";
        QTest::newRow("double quote in folder")
            << "A"
            << "a"
            << "a\"b"
            << ""
            << "A folder name cannot contain quotes, \"$\", a backquote, a backslash or control "
               "characters.";
        QTest::newRow("single quote in folder")
            << "A"
            << "a"
            << "a'b"
            << ""
            << "A folder name cannot contain quotes, \"$\", a backquote, a backslash or control "
               "characters.";
        // The folder rules refuse characters with meaning inside shell quotes: both quote kinds,
        // $, the backquote, the backslash and control characters such as tab.
        QTest::newRow("dollar in folder")
            << "A"
            << "a"
            << "$(touch p)"
            << ""
            << "A folder name cannot contain quotes, \"$\", a backquote, a backslash or control "
               "characters.";
        QTest::newRow("backquote in folder")
            << "A"
            << "a"
            << "a`id`"
            << ""
            << "A folder name cannot contain quotes, \"$\", a backquote, a backslash or control "
               "characters.";
        QTest::newRow("backslash in folder")
            << "A"
            << "a"
            << "a\\b"
            << ""
            << "A folder name cannot contain quotes, \"$\", a backquote, a backslash or control "
               "characters.";
        QTest::newRow("tab in folder")
            << "A"
            << "a"
            << "a\tb"
            << ""
            << "A folder name cannot contain quotes, \"$\", a backquote, a backslash or control "
               "characters.";
        // Blanks and dots inside a folder name are accepted. Only a name that leaves ~/Servers,
        // such as ../x or .., is refused below.
        QTest::newRow("blanks and dots in folder") << "A"
                                                   << "a"
                                                   << "My Server.v2"
                                                   << ""
                                                   << "";
        QTest::newRow("empty folder") << "A"
                                      << "a"
                                      << ""
                                      << ""
                                      << "A folder name cannot be empty.";
        QTest::newRow("folder outside ~/Servers") << "A"
                                                  << "a"
                                                  << "../x"
                                                  << ""
                                                  << "A folder name must be a single folder directly under ~/Servers.";
        QTest::newRow("folder ..") << "A"
                                   << "a"
                                   << ".."
                                   << ""
                                   << "A folder name must be a single folder directly under ~/Servers.";
        QTest::newRow("comma in software") << "A"
                                           << "a"
                                           << "a"
                                           << "x,y.jar"
                                           << "A software name cannot contain a comma or a line break.";
        // A trailing carriage return in Software is accepted, which matches what Parse reads from
        // a CRLF line, so such an entry can be written back unchanged.
        QTest::newRow("carriage return read with software is kept") << "A"
                                                                    << "a"
                                                                    << "a"
                                                                    << "x.jar\r"
                                                                    << "";
    }

    void checks()
    {
        QFETCH(QString, name);
        QFETCH(QString, id);
        QFETCH(QString, folder);
        QFETCH(QString, software);
        QFETCH(QString, error);
        // Only the four fields written to info.conf are set, and Version stays default.
        TServer server;
        server.Name = name;
        server.UXID = id;
        server.Folder = folder;
        server.Software = software;
        QCOMPARE(InfoConf::CheckEntry(server), error);
    }

    void softwareDisplayName_data()
    {
        QTest::addColumn<QString>("software");
        QTest::addColumn<QString>("version");
        // Every ".jar" is cut in any letter case, underscores become blanks, and a first letter a
        // to z is raised: paper_1.20.1.jar gives "Paper 1.20.1", with the other dots kept.
        QTest::newRow("paper jar") << "paper_1.20.1.jar"
                                   << "Paper 1.20.1";
        QTest::newRow("folder item") << "vanilla"
                                     << "Vanilla";
        QTest::newRow("upper-case extension") << "y.JAR"
                                              << "Y";
        // Each .jar is removed wherever it sits: a.jar.jar_b.Jar loses three of them to leave a_b,
        // which is shown as "A b".
        QTest::newRow("every .jar goes") << "a.jar.jar_b.Jar"
                                         << "A b";
        QTest::newRow("capital stays") << "Forge_1.20.1"
                                       << "Forge 1.20.1";
        // é is outside a to z, so it stays lower case; a leading digit is likewise left as it is.
        QTest::newRow("only a to z is raised") << "éclair"
                                               << "éclair";
        QTest::newRow("digit first") << "1.20_server"
                                     << "1.20 server";
        QTest::newRow("empty") << ""
                               << "";
    }

    void softwareDisplayName()
    {
        QFETCH(QString, software);
        QFETCH(QString, version);
        QCOMPARE(ServerRegistry::SoftwareDisplayName(software), version);
    }

    void properties_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // One properties file serves most rows. It has a duplicated motd, values with extra =
        // signs, a commented pvp before the live one, a line with no = and a key with blanks
        // around its =.
        const QString file = "#Minecraft server properties\nlevel-seed=\nmotd=A=B\nmotd=second\n"
                             "resource-pack=https://example.org/pack.zip?a=1&b==2\n#pvp=false\npvp=true\n"
                             "gamemode\nspaced key = spaced value\n";
        QTest::newRow("empty value") << file << "level-seed"
                                     << "";
        // The key is everything before the first = and the value everything after it. The first
        // line holding a key wins over a later one.
        QTest::newRow("value keeps its =, first pair wins") << file << "motd"
                                                            << "A=B";
        QTest::newRow("value keeps every =") << file << "resource-pack"
                                             << "https://example.org/pack.zip?a=1&b==2";
        // The #pvp line is skipped, so the later pvp=true is the one found.
        QTest::newRow("comment is not read") << file << "pvp"
                                             << "true";
        // A line without = is not a pair, so gamemode reads as "Not Found".
        QTest::newRow("line without =") << file << "gamemode"
                                        << "Not Found";
        // Nothing is trimmed: the key is looked up with its trailing blank, and the value keeps
        // its leading one.
        QTest::newRow("verbatim with blanks") << file << "spaced key "
                                              << " spaced value";
        QTest::newRow("missing key") << file << "difficulty"
                                     << "Not Found";
        // Empty text holds no pairs, so every key reads "Not Found".
        QTest::newRow("unreadable file") << ""
                                         << "motd"
                                         << "Not Found";
        QTest::newRow("carriage return stays") << "white-list=true\r\n"
                                               << "white-list"
                                               << "true\r";
    }

    void properties()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(QString, value);
        // The cache is built from the text alone, with no file access.
        QCOMPARE(PropertyCache::LoadPropertyCache(text).GetProperty(key), value);
    }

    void overview()
    {
        TServer server;
        server.Name = "Survival World";
        server.UXID = "survival";
        server.Folder = "survival-world";
        server.Software = "paper_1.20.4.jar";
        // Version is filled the way the registry derives it, so the expected strings below also
        // depend on SoftwareDisplayName.
        server.Version = ServerRegistry::SoftwareDisplayName(server.Software);
        // The list line shows ID and Version, and the header line adds the folder.
        QCOMPARE(ServerOverview::ListDetail(server), QString("ID: survival, Version: Paper 1.20.4"));
        QCOMPARE(ServerOverview::HeaderDetail(server),
                 QString("ID: survival, Version: Paper 1.20.4, Folder: survival-world"));
        // Values holding placeholders are shown as they are.
        server.UXID = "%2";
        QCOMPARE(ServerOverview::HeaderDetail(server),
                 QString("ID: %2, Version: Paper 1.20.4, Folder: survival-world"));

        QStringList information;
        // Each row is a caption and value pair, joined here with one blank for comparison.
        for (const auto& row : ServerOverview::InformationRows(server))
            information << row.first + " " + row.second;
        // Path Complete puts the folder under /Servers with a trailing slash. Session Name shows
        // the ID, and Software Version shows the raw Software rather than the derived Version.
        QCOMPARE(information, (QStringList{"Name: Survival World", "Version: Paper 1.20.4", "Folder: survival-world",
                                           "Path Complete: /Servers/survival-world/", "Session Name: %2",
                                           "Software Version: paper_1.20.4.jar"}));
    }

    void propertyTexts_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shown");
        // Level seed and resource pack show "Not set" when the key is present but empty, and "Not
        // Found" when it is absent.
        QTest::newRow("seed empty") << "level-seed=\n"
                                    << "Level Seed:"
                                    << "Not set";
        QTest::newRow("seed set") << "level-seed=12345\n"
                                  << "Level Seed:"
                                  << "12345";
        QTest::newRow("seed missing") << ""
                                      << "Level Seed:"
                                      << "Not Found";
        QTest::newRow("resource pack empty") << "resource-pack=\n"
                                             << "Resource pack:"
                                             << "Not set";
        // The motd is wrapped in double quotes even when empty, so an empty motd shows as "".
        QTest::newRow("motd quoted") << "motd=A Minecraft Server\n"
                                     << "Motd:"
                                     << "\"A Minecraft Server\"";
        QTest::newRow("empty motd quoted") << "motd=\n"
                                           << "Motd:"
                                           << "\"\"";
        // Port, view distance and structure generation are shown as stored, leading blank
        // included.
        QTest::newRow("port as it stands") << "server-port= 25565\n"
                                           << "Server Port:"
                                           << " 25565";
        QTest::newRow("view distance") << "view-distance=10\n"
                                       << "Render-distance:"
                                       << "10";
        QTest::newRow("structures") << "generate-structures=true\n"
                                    << "Structure Gen:"
                                    << "true";
        // An empty port stays an empty string; the "Not set" text belongs only to seed and
        // resource pack.
        QTest::newRow("empty port is not 'Not set'") << "server-port=\n"
                                                     << "Server Port:"
                                                     << "";
    }

    void propertyTexts()
    {
        QFETCH(QString, file);
        QFETCH(QString, caption);
        QFETCH(QString, shown);
        const PropertyCache cache = PropertyCache::LoadPropertyCache(file);
        QStringList captions;
        // Only the row whose caption matches is compared. The captions are gathered so the final
        // QVERIFY fails when no row carries the expected caption, instead of the test passing
        // without any comparison.
        for (const ServerOverview::PropertyRow& row : ServerOverview::PropertyRows()) {
            captions << row.Caption;
            if (caption == row.Caption)
                QCOMPARE(ServerOverview::PropertyText(cache, row), shown);
        }
        QVERIFY(captions.contains(caption));
    }

    void statusTable_data()
    {
        QTest::addColumn<TServState>("state");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("showsDate");
        QTest::addColumn<QString>("buttons"); // Start, Stop, Restart, Terminate as 1/0

        // Only Stopped allows Start. Started allows Stop, Restart and Terminate, while Stopping
        // and Restarting leave only Terminate. The date shows for Started and Stopping, and reads
        // "Not started" for the other two.
        QTest::newRow("stopped") << TServState::Stopped << "Stopped" << false << "1000";
        QTest::newRow("started") << TServState::Started << "Running" << true << "0111";
        QTest::newRow("stopping") << TServState::Stopping << "Stopping server..." << true << "0001";
        QTest::newRow("restarting") << TServState::Restarting << "Restarting server..." << false << "0001";
    }

    void statusTable()
    {
        QFETCH(TServState, state);
        QFETCH(QString, text);
        QFETCH(bool, showsDate);
        QFETCH(QString, buttons);

        // A fixed UK English locale makes the formatted date the same on every machine: 14/11/2023
        // 22:13:20.
        const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
        const QDateTime created = QDateTime(QDate(2023, 11, 14), QTime(22, 13, 20));
        const ServerStatusFields fields = ServerStatusFields::For(state, created, locale);
        QCOMPARE(fields.StatusText(), text);
        QCOMPARE(fields.StartDate(), showsDate ? QString("14/11/2023 22:13:20") : QString("Not started"));
        // The four flags become a string of 1s and 0s in Start, Stop, Restart, Terminate order,
        // matching the buttons column.
        const QString got = QString("%1%2%3%4")
                                .arg(int(fields.CanStart()))
                                .arg(int(fields.CanStop()))
                                .arg(int(fields.CanRestart()))
                                .arg(int(fields.CanTerminate()));
        QCOMPARE(got, buttons);
    }

    void startDateFollowsLocale()
    {
        const QDateTime created(QDate(2023, 11, 14), QTime(22, 13, 20));
        // The US form is checked in parts: two-digit year first, 12-hour time, and PM at the end.
        // This leaves the characters between the time and PM unpinned.
        const QString us =
            ServerStatusFields::FormatStartDate(created, QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY2(us.startsWith("11/14/23") && us.contains("10:13:20") && us.endsWith("PM"), qPrintable(us));
        const QString de = ServerStatusFields::FormatStartDate(created, QLocale(QLocale::German, QLocale::Germany));
        // The German form uses dots and a 24-hour clock, and like the US form it has a two-digit
        // year, unlike the UK date above.
        QCOMPARE(de, QString("14.11.23 22:13:20"));
    }

    void pngCheck_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("png");
        const QByteArray icon = fixture("icon-lobby.png");
        // An empty fixture means the file was not read. Failing here keeps the table from gaining
        // an empty icon row.
        QVERIFY(!icon.isEmpty());
        QByteArray badCrc = icon;
        // A PNG starts with an 8-byte signature, then the 4-byte length and 4-byte type of IHDR,
        // so byte 20 lies in IHDR's data. Flipping one bit there leaves the stored CRC wrong while
        // the chunk length stays intact.
        badCrc[20] = char(badCrc[20] ^ 0x01); // inside IHDR
        QTest::newRow("fixture icon") << icon << true;
        QTest::newRow("second fixture") << fixture("icon-survival.png") << true;
        // Dropping the last five bytes cuts into the final chunk.
        QTest::newRow("truncated") << icon.left(icon.size() - 5) << false;
        QTest::newRow("damaged chunk") << badCrc << false;
        // The 8-byte signature alone, with no chunks, is refused.
        QTest::newRow("signature only") << icon.left(8) << false;
        // Binary data with a different leading signature is refused.
        QTest::newRow("JPEG") << QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11) << false;
        QTest::newRow("text") << QByteArray("not a picture") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void pngCheck()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, png);
        QCOMPARE(ServerIcon::IsPng(data), png);
    }

    void iconFetch()
    {
        // The fetch command run by a local shell over a folder tree like the host's: every folder
        // gets its own icon or none, whatever its name.
        QTemporaryDir home;
        // Everything is made under a temporary directory that is removed when home goes out of
        // scope.
        QVERIFY(home.isValid());
        const QByteArray lobby = fixture("icon-lobby.png");
        const QByteArray survival = fixture("icon-survival.png");
        // weird holds quotes, a command substitution and backquotes, dash starts with -, and
        // longName has 150 characters. The command must pass each of them as one literal name.
        const QString weird = "we'ird \"$(touch PWNED)\" `x` dir";
        const QString dash = "-rf";
        const QString longName = QString(150, 'L');
        struct Folder
        {
            QString name;
            QByteArray icon; // written as server-icon.png unless empty
            QByteArray expected;
        };
        // too-large starts with a valid PNG but carries MaxIconBytes extra bytes, so it exceeds
        // the limit and is expected empty. not-png holds five bytes of text.
        const QList<Folder> folders = {
            {"lobby", lobby, lobby},        {"no-icon", {}, {}},
            {"not-png", "hello", {}},       {"too-large", lobby + QByteArray(ServerIcon::MaxIconBytes, 'x'), {}},
            {weird, survival, survival},    {dash, lobby, lobby},
            {longName, survival, survival}, {"ünïcödé", lobby, lobby},
        };
        QStringList names;
        for (const Folder& folder : folders) {
            QVERIFY(QDir(home.path()).mkpath("Servers/" + folder.name));
            names << folder.name;
            // no-icon gets its folder but no file, so its answer must be empty.
            if (folder.icon.isEmpty())
                continue;
            QFile file(home.path() + "/Servers/" + folder.name + "/server-icon.png");
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(folder.icon);
        }
        // A linked icon, and a folder listed twice.
        QVERIFY(QDir(home.path()).mkpath("Servers/linked"));
        // linked holds a symbolic link to lobby's icon, and lobby is listed a second time, so
        // names ends up two longer than folders.
        QVERIFY(QFile::link(home.path() + "/Servers/lobby/server-icon.png",
                            home.path() + "/Servers/linked/server-icon.png"));
        names << "linked"
              << "lobby";

        QProcess shell;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // HOME points at the temporary tree so ~/Servers in the command resolves there. The
        // working directory is home too, so a file made by a stray relative command would land
        // where the checks below look.
        env.insert("HOME", home.path());
        shell.setProcessEnvironment(env);
        shell.setWorkingDirectory(home.path());
        // The whole command is one bash -c argument.
        shell.start("bash", {"-c", ServerIcon::FetchCommand(names)});
        // The wait is capped at 30 seconds so a hung shell fails the test instead of stalling the
        // run.
        QVERIFY(shell.waitForFinished(30000));
        QCOMPARE(shell.exitCode(), 0);
        // The answer is parsed against the same names list, and results come back by position, one
        // per name.
        const QVector<QByteArray> icons =
            ServerIcon::ParseFetchAnswer(QString::fromUtf8(shell.readAllStandardOutput()), names);
        QCOMPARE(icons.size(), names.size());
        for (int i = 0; i < folders.size(); ++i)
            QVERIFY2(icons[i] == folders[i].expected, qPrintable(folders[i].name));
        // Index folders.size() is linked, which follows the link to lobby's icon. The next index
        // is the second lobby entry, which gets the same icon again.
        QCOMPARE(icons[folders.size()], lobby);
        QCOMPARE(icons[folders.size() + 1], lobby);
        // Neither PWNED file exists, so no command embedded in the weird folder name ran, in home
        // or in Servers.
        QVERIFY(!QFile::exists(home.path() + "/PWNED"));
        QVERIFY(!QFile::exists(home.path() + "/Servers/PWNED"));
    }

    // Folder names with "%" are names like any other: each gets its icon, and so do the others of
    // the same command.
    void iconFetchOfPercentNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("%1") << "odd%1";
        QTest::newRow("%2") << "odd%2";
        QTest::newRow("%L1") << "odd%L1";
        QTest::newRow("%1 and %2") << "%2%1";
    }

    void iconFetchOfPercentNames()
    {
        QFETCH(QString, name);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QByteArray lobby = fixture("icon-lobby.png");
        // The odd name sits between two plain ones, and every folder holds the same icon, so the
        // answer must be lobby three times in order.
        const QStringList names{"lobby", name, "survival"};
        for (const QString& folder : names) {
            QVERIFY(QDir(home.path()).mkpath("Servers/" + folder));
            QFile file(home.path() + "/Servers/" + folder + "/server-icon.png");
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(lobby);
        }
        QProcess shell;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        shell.setProcessEnvironment(env);
        shell.start("bash", {"-c", ServerIcon::FetchCommand(names)});
        QVERIFY(shell.waitForFinished(30000));
        QCOMPARE(shell.exitCode(), 0);
        const QVector<QByteArray> icons =
            ServerIcon::ParseFetchAnswer(QString::fromUtf8(shell.readAllStandardOutput()), names);
        // One comparison covers all three positions and the answer's length.
        QCOMPARE(icons, QVector<QByteArray>(names.size(), lobby));
    }

    void iconAnswerDamage()
    {
        // No answer, an answer that is not base64, a cut archive: one empty picture per folder.
        const QStringList folders{"a", "b"};
        QCOMPARE(ServerIcon::ParseFetchAnswer(QString(), folders), QVector<QByteArray>(2));
        QCOMPARE(ServerIcon::ParseFetchAnswer("!!not base64!!", folders), QVector<QByteArray>(2));
        // The 512-byte block follows the tar header layout, with the name at offset 0 and the size
        // as octal text at offset 124.
        QByteArray header(512, '\0');
        header.replace(0, 19, "./a/server-icon.png");
        header.replace(124, 11, "00000001000"); // 512 bytes, only 10 of them sent
        // Only ten data bytes follow the header, and the whole is base64 encoded because the
        // parser reads base64.
        QCOMPARE(ServerIcon::ParseFetchAnswer((header + QByteArray(10, 'x')).toBase64(), folders),
                 QVector<QByteArray>(2));
    }
};

// QTEST_GUILESS_MAIN builds a QCoreApplication, so these tests run without a display.
QTEST_GUILESS_MAIN(RegistryFormatsTest)
#include "RegistryFormatsTest.moc"
