/*
 * Checks the content layer's fixed rules against tables of expected values: add-on kinds and
 * folders, names proposed from links or typed by users, zip naming, shown world sizes, world
 * parts, archive checks and the parsing of command output. Each `_data` slot builds rows that
 * QtTest feeds one at a time to the slot of the same name without the suffix. `makeZip` writes
 * real archives into a temporary directory so `WorldArchive` is tested through the zip reader.
 * `fields` builds the NUL-separated byte output that `AddonCommands::Parse` and
 * `WorldCommands::Parse` read. `initTestCase` fixes the locale before any size text is compared.
 */
#include "core/content/AddonCommands.h"
#include "core/content/AddonKinds.h"
#include "core/content/AddonManager.h"
#include "core/content/WorldArchive.h"
#include "core/content/WorldCommands.h"
#include "core/content/WorldManager.h"
#include "core/content/WorldParts.h"

#include <quazip.h>
#include <quazipfile.h>

#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A zip file made by the zip library, holding names (folder entries end with "/").
bool makeZip(const QString& path, const QStringList& names)
{
    // Opening in create mode makes a new archive at path, and each name becomes one entry in list
    // order.
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const QString& name : names) {
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(name)))
            return false;
        // Folder entries get no data; file entries get a short body ending with their own name, so
        // no file entry is empty.
        if (!name.endsWith('/'))
            file.write("stand-in " + name.toUtf8());
        file.close();
    }
    zip.close();
    // Success is judged after close, because a failure can first show when the archive is
    // finished.
    return zip.getZipError() == 0;
}

// Each part is followed by one NUL byte, so {"a", "b"} gives the four bytes a, NUL, b, NUL, and an
// empty part gives a lone NUL.
QByteArray fields(const QStringList& parts)
{
    QByteArray out;
    for (const QString& part : parts)
        out += part.toUtf8() + '\0';
    return out;
}

} // namespace

// The fixed rules of the add-on manager and the world page: the kinds table, the names typed and
// chosen, the sizes shown, the world parts and the local check of a world archive.
class ContentRulesTest : public QObject
{
    Q_OBJECT

private slots:
    // The C locale keeps the decimal point a "." in the size texts, so "2.21 GB" matches on any
    // machine.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void addonKinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("heading");
        // Kinds are the plain ints 0 to 3; the datapacks folder is the only one under world/
        // rather than the server folder.
        QTest::newRow("plugins") << 0 << "plugin"
                                 << "~/Servers/lobby/plugins"
                                 << "Installed plugins";
        QTest::newRow("mods") << 1 << "mod"
                              << "~/Servers/lobby/mods"
                              << "Installed mods";
        QTest::newRow("addons") << 2 << "addon"
                                << "~/Servers/lobby/addons"
                                << "Installed addons";
        QTest::newRow("datapacks") << 3 << "datapack"
                                   << "~/Servers/lobby/world/datapacks"
                                   << "Installed datapacks";
    }

    void addonKinds()
    {
        QFETCH(int, kind);
        QFETCH(QString, word);
        QFETCH(QString, folder);
        QFETCH(QString, heading);
        QCOMPARE(AddonKinds::AddonKindName(kind), word);
        QCOMPARE(AddonKinds::AddonFolder("~/Servers/lobby", kind), folder);
        // The disabled folder is the enabled folder with "_disabled" appended, e.g.
        // ~/Servers/lobby/plugins_disabled.
        QCOMPARE(AddonKinds::DisabledFolder("~/Servers/lobby", kind), folder + "_disabled");
        QCOMPARE(AddonKinds::Heading(kind), heading);
        // Both %1 markers take the same word plus "s", e.g. "plugins".
        QCOMPARE(AddonKinds::NotConfiguredText(kind),
                 QString("It seems %1s are not configured on this server. This server may not support %1s or the "
                         "server has never been started before.")
                     .arg(word));
    }

    void proposedName_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        // The name is the text after the last "/" or ":"; a trailing slash leaves an empty name,
        // and text with neither separator is kept whole.
        QTest::newRow("path") << "https://example.org/dl/Spawn-1.2.jar"
                              << "Spawn-1.2.jar";
        QTest::newRow("ends with a slash") << "https://example.org/dl/"
                                           << "";
        QTest::newRow("after a colon") << "ftp:pack.zip"
                                       << "pack.zip";
        QTest::newRow("no separator") << "plugin.jar"
                                      << "plugin.jar";
    }

    void proposedName()
    {
        QFETCH(QString, url);
        QFETCH(QString, name);
        QCOMPARE(AddonManager::ProposedName(url), name);
    }

    void zipRules_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("unzips");
        QTest::addColumn<QString>("saved");
        // Only a lower-case ".zip" at the very end counts: "pack.ZIP" is not unzipped and is saved
        // as "pack.ZIP.zip", and a ".zip" inside a folder name is ignored.
        QTest::newRow("zip") << "pack.zip" << true << "pack.zip";
        QTest::newRow("upper-case ZIP") << "pack.ZIP" << false << "pack.ZIP.zip";
        QTest::newRow("no extension") << "backup" << false << "backup.zip";
        QTest::newRow("zip not last") << "pack.zip.bak" << false << "pack.zip.bak.zip";
        QTest::newRow("two extensions") << "world.tar.zip" << true << "world.tar.zip";
        QTest::newRow("folder named .zip") << "/tmp/out.zip/backup" << false << "/tmp/out.zip/backup.zip";
    }

    void zipRules()
    {
        QFETCH(QString, name);
        QFETCH(bool, unzips);
        QFETCH(QString, saved);
        QCOMPARE(AddonManager::IsZipName(name), unzips);
        QCOMPARE(WorldManager::ZipName(name), saved);
    }

    void plainName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        // Spaces and parentheses are allowed; empty, ".", "..", any slash and a line feed are not.
        QTest::newRow("jar") << "Spawn Tools (1.2).jar" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("slash") << "../server.jar" << false;
        QTest::newRow("line feed") << "a\nb.jar" << false;
    }

    void plainName()
    {
        QFETCH(QString, name);
        QFETCH(bool, plain);
        QCOMPARE(AddonManager::PlainName(name), plain);
    }

    // The folders' byte counts as du gives them, and what the page shows.
    void worldSizes_data()
    {
        QTest::addColumn<bool>("split");
        QTest::addColumn<QList<qint64>>("du");  // world, world_nether, world_the_end, world/DIM-1, world/DIM1
        QTest::addColumn<QStringList>("shown"); // world, overworld, nether, end
        // Sizes use 1024-based units, so one MB is 1048576 bytes.
        const qint64 MB = 1024 * 1024;
        // In the vanilla layout the nether and end live in world/DIM-1 and world/DIM1, so the
        // overworld is 10 - 2 - 1 = 7 MB.
        QTest::newRow("vanilla 10 MB") << false << QList<qint64>{10 * MB, 0, 0, 2 * MB, MB}
                                       << QStringList{"10 MB", "7 MB", "2 MB", "1 MB"};
        // In the split layout the world total is the sum of the three folders: 7 + 2 + 1 = 10 MB.
        QTest::newRow("split") << true << QList<qint64>{7 * MB, 2 * MB, MB, 0, 0}
                               << QStringList{"10 MB", "7 MB", "2 MB", "1 MB"};
        // With Split set, the DIM folders inside world/ are ignored even when their sizes are
        // nonzero.
        QTest::newRow("split ignores folders inside world/")
            << true << QList<qint64>{7 * MB, 2 * MB, MB, 5 * MB, 5 * MB}
            << QStringList{"10 MB", "7 MB", "2 MB", "1 MB"};
        // 769782579 bytes is 734.12 MB, and 1536 MB + 734.12 MB is 2.2169 GB, which is expected as
        // "2.21 GB"; a zero size shows as "0 B".
        QTest::newRow("fractions") << true << QList<qint64>{1536 * MB, 769782579, 0, 0, 0}
                                   << QStringList{"2.21 GB", "1.5 GB", "734.12 MB", "0 B"};
        QTest::newRow("no world") << false << QList<qint64>{0, 0, 0, 0, 0} << QStringList{"0 B", "0 B", "0 B", "0 B"};
    }

    void worldSizes()
    {
        QFETCH(bool, split);
        QFETCH(QList<qint64>, du);
        QFETCH(QStringList, shown);
        TWorldInfo info;
        info.Split = split;
        // The du values are passed in the order of the column comment above, and info.Split
        // decides how they are combined.
        WorldCommands::SetSizes(info, du[0], du[1], du[2], du[3], du[4]);
        QCOMPARE(QStringList({WorldManager::SizeText(info.WorldSize), WorldManager::SizeText(info.OverworldSize),
                              WorldManager::SizeText(info.NetherSize), WorldManager::SizeText(info.EndSize)}),
                 shown);
    }

    void worldParts()
    {
        QCOMPARE(WorldParts::PartNames(), QStringList({"Everything", "Overworld", "Nether", "End", "Player Data",
                                                       "Player Stats", "Player Advancements", "Datapacks"}));
        // The overworld part deletes four subfolders of world/, not world/ itself.
        QCOMPARE(WorldParts::FoldersToDelete(WorldParts::Overworld),
                 QStringList({"world/data/", "world/entities/", "world/poi/", "world/region/"}));
        // Everything: world/ first, then every other row in order, both layouts' folders included.
        const QStringList everything = WorldParts::FoldersToDelete(WorldParts::Everything);
        QCOMPARE(everything.first(), QString("world/"));
        // The count is fixed at 13, so adding or removing a folder in any part changes this sum.
        QCOMPARE(everything.size(), 1 + 4 + 2 + 2 + 4);
        QVERIFY(everything.contains("world_nether/"));
        QVERIFY(everything.contains("world_the_end/"));
        // Order matters: the overworld's folders come before the split layout's nether folder.
        QVERIFY(everything.indexOf("world/region/") < everything.indexOf("world_nether/"));
        // For Everything, the shown folder is world/ alone, unlike the full delete list.
        QCOMPARE(WorldParts::PartFolders(WorldParts::Everything), QStringList({"world/"}));
    }

    void archiveEntries_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("failure"); // empty: passes
        // Failures are compared with these constants verbatim.
        const QString nested = WorldArchive::NestedText;
        const QString empty = WorldArchive::EmptyText;
        // An archive whose entries all sit under one top folder counts as nested, even when that
        // is a single file; two top folders pass.
        QTest::newRow("nested in world/") << QStringList{"world/level.dat", "world/region/r.0.0.mca"} << nested;
        QTest::newRow("at the root") << QStringList{"level.dat", "region/r.0.0.mca"} << "";
        QTest::newRow("files only") << QStringList{"level.dat", "session.lock"} << "";
        // desktop.ini at any depth and folder entries do not count as content, so such archives
        // count as empty.
        QTest::newRow("only desktop.ini at any depth")
            << QStringList{"desktop.ini", "world/desktop.ini", "world/region/desktop.ini"} << empty;
        QTest::newRow("only folder entries") << QStringList{"world/", "world/region/"} << empty;
        QTest::newRow("no entries") << QStringList{} << empty;
        QTest::newRow("desktop.ini beside a nested world")
            << QStringList{"desktop.ini", "world/", "world/level.dat", "world/desktop.ini"} << nested;
        QTest::newRow("two folders") << QStringList{"world/level.dat", "world_nether/level.dat"} << "";
        QTest::newRow("one file in a folder") << QStringList{"region/r.0.0.mca"} << nested;
    }

    void archiveEntries()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, failure);
        const Result<> checked = WorldArchive::CheckEntries(names);
        if (failure.isEmpty()) {
            // If a passing row fails, the failure text is printed with it.
            QVERIFY2(checked.ok(), qPrintable(checked.text()));
            return;
        }
        QVERIFY(!checked.ok());
        // Every failure carries this same title.
        QCOMPARE(checked.title(), QString("Validation Failed!"));
        QCOMPARE(checked.text(), failure);
    }

    // Real archives through the zip reader, and files it cannot read.
    void archiveFiles()
    {
        // QTemporaryDir removes its folder and the archives when the slot returns.
        QTemporaryDir dir;
        const QString nested = dir.filePath("nested.zip");
        const QString root = dir.filePath("root.zip");
        const QString notZip = dir.filePath("notes.zip");
        QVERIFY(makeZip(nested, {"world/", "world/level.dat", "world/region/r.0.0.mca"}));
        // A hidden file and a folder entry at the root still pass.
        QVERIFY(makeZip(root, {".hidden", "level.dat", "region/", "region/r.0.0.mca"}));
        QFile text(notZip);
        QVERIFY(text.open(QIODevice::WriteOnly));
        // A plain text file with a .zip name makes the zip reader fail.
        text.write("not a zip at all\n");
        text.close();

        // Names come back in archive order, folder entries included.
        QCOMPARE(WorldArchive::EntryNames(nested).value(),
                 QStringList({"world/", "world/level.dat", "world/region/r.0.0.mca"}));
        QCOMPARE(WorldArchive::Validate(nested).text(), QString(WorldArchive::NestedText));
        QVERIFY(WorldArchive::Validate(root).ok());

        const Result<> unreadable = WorldArchive::Validate(notZip);
        QVERIFY(!unreadable.ok());
        QCOMPARE(unreadable.title(), QString("Validation Failed!"));
        // Only the start is compared, since more text follows UnreadableText.
        QVERIFY2(unreadable.text().startsWith(WorldArchive::UnreadableText), qPrintable(unreadable.text()));
        // A file that does not exist also fails.
        QVERIFY(!WorldArchive::Validate(dir.filePath("missing.zip")).ok());
    }

    void addonListing_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<bool>("withAction");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("configured");
        QTest::addColumn<QStringList>("shown"); // "+" enabled, "-" disabled
        // The layout is the running state, the configured state, the enabled names, "/", the
        // disabled names and "/". Disabled entries are listed first, and each group is in
        // descending order.
        QTest::newRow("both folders") << fields({"stopped", "configured", "b.jar", "a.jar", "c.jar", "/", "y.jar",
                                                 "x.jar", "/"})
                                      << false << true << false << true
                                      << QStringList{"-y.jar", "-x.jar", "+c.jar", "+b.jar", "+a.jar"};
        // "running" and "missing" give Running true and Configured false.
        QTest::newRow("only the disabled folder") << fields({"running", "missing", "/", "OldChat-0.9.jar", "/"})
                                                  << false << true << true << false << QStringList{"-OldChat-0.9.jar"};
        QTest::newRow("empty folders") << fields({"stopped", "configured", "/", "/"}) << false << true << false << true
                                       << QStringList{};
        // The order is by byte value, descending: 'b' (0x62), then 'a' (0x61), then 'B' (0x42).
        QTest::newRow("names in byte order")
            << fields({"stopped", "configured", "b.jar", "B.jar", "a b.jar", "/", "/"}) << false << true << false
            << true << QStringList{"+b.jar", "+a b.jar", "+B.jar"};
        // A missing closing "/" leaves Parsed false.
        QTest::newRow("cut short") << fields({"stopped", "configured", "a.jar", "/"}) << false << false << false
                                   << false << QStringList{};
        // After an action, two extra leading fields hold its exit status and error text.
        QTest::newRow("after an action") << fields({"1", "mv: cannot move", "stopped", "configured", "a.jar", "/", "/"})
                                         << true << true << false << true << QStringList{"+a.jar"};
    }

    void addonListing()
    {
        QFETCH(QByteArray, output);
        QFETCH(bool, withAction);
        QFETCH(bool, parsed);
        QFETCH(bool, running);
        QFETCH(bool, configured);
        QFETCH(QStringList, shown);
        const AddonCommands::Output out = AddonCommands::Parse(output, withAction);
        QCOMPARE(out.Parsed, parsed);
        // Rows that fail to parse have nothing more to check.
        if (!parsed)
            return;
        QCOMPARE(out.List.Running, running);
        QCOMPARE(out.List.Configured, configured);
        QStringList entries;
        for (const TAddonEntry& entry : out.List.Entries)
            entries << (entry.Enabled ? "+" : "-") + entry.Name;
        QCOMPARE(entries, shown);
        if (withAction) {
            QCOMPARE(out.ActionStatus, 1);
            QCOMPARE(out.ActionError, QString("mv: cannot move"));
        }
    }

    void worldListing()
    {
        // The fields are action status, error, running state, layout, world state, five du sizes,
        // then datapack names.
        const WorldCommands::Output out =
            WorldCommands::Parse(fields({"0", "", "running", "vanilla", "world", "10485760", "0", "0", "2097152",
                                         "1048576", "b.zip", "a.zip"}),
                                 true);
        QVERIFY(out.Parsed);
        QVERIFY(out.Info.Running);
        // "vanilla" gives Split false, and 7 MB is 10 MB minus 2 MB minus 1 MB.
        QVERIFY(!out.Info.Split);
        QVERIFY(out.Info.WorldExists);
        QCOMPARE(out.Info.OverworldSize, qint64(7 * 1024 * 1024));
        // Datapacks come back in ascending order, unlike add-on entries.
        QCOMPARE(out.Info.DataPacks, QStringList({"a.zip", "b.zip"}));
        // A size that is no number counts as 0; too few fields are no answer.
        QCOMPARE(
            WorldCommands::Parse(fields({"stopped", "split", "none", "x", "", "0", "0", "0"}), false).Info.WorldSize,
            qint64(0));
        // With only four fields, Parsed is false.
        QVERIFY(!WorldCommands::Parse(fields({"stopped", "split", "none", "0"}), false).Parsed);
    }
};

// The test runs without a GUI application, and the moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(ContentRulesTest)
#include "ContentRulesTest.moc"
