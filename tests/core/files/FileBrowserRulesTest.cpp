/*
 * Exercises FileBrowser's host-free rules and BrowserCommands' listing parser with QtTest. Tests
 * that need a browser wrap a RecordingRunner in RemoteFiles and a FileBrowser, set its public
 * fields directly, call one rule, then check the result and how many commands the runner recorded.
 * Each *_data slot builds a table whose columns the matching slot fetches by name, and QtTest runs
 * that slot once per row. Static rules such as OpensInEditor, PlainName and the prompt texts are
 * called with no browser at all.
 */
#include "core/files/BrowserCommands.h"
#include "core/files/FileBrowser.h"
#include "core/remotefs/RemoteFiles.h"
#include "RecordingRunner.h"

#include <QtTest>

// The browser's rules that need no host: where Directory up may go, which entries open in the
// editor, type-to-select, the buttons, names and texts, and the reading of a listing.
class FileBrowserRulesTest : public QObject
{
    Q_OBJECT

private:
    // A trailing slash marks a folder: the shown name loses the slash, the second field is 0 for
    // folders and 1 for files, and the path keeps the slash under ~/Servers/lobby/. For example
    // "world/" becomes {"world", 0, "~/Servers/lobby/world/", true}.
    static QVector<TListItem> items(const QStringList& names)
    {
        QVector<TListItem> list;
        for (const QString& name : names) {
            const bool folder = name.endsWith('/');
            const QString plain = folder ? name.chopped(1) : name;
            list << TListItem{plain, folder ? 0 : 1, "~/Servers/lobby/" + name, folder};
        }
        return list;
    }

private slots:
    // Top is the highest folder Directory up may reach, path is where the browser stands, and
    // parent is where it should land after one step up.
    void directoryUp_data()
    {
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("parent"); // empty: nothing happens

        QTest::newRow("tab: the server's root") << "~/Servers/lobby"
                                                << "~/Servers/lobby/"
                                                << "";
        QTest::newRow("tab: a sub-folder") << "~/Servers/lobby"
                                           << "~/Servers/lobby/world/"
                                           << "~/Servers/lobby/";
        QTest::newRow("tab: two down") << "~/Servers/lobby"
                                       << "~/Servers/lobby/world/region/"
                                       << "~/Servers/lobby/world/";
        QTest::newRow("browse: the add-on folder") << "~/Servers/lobby/plugins/"
                                                   << "~/Servers/lobby/plugins/"
                                                   << "";
        QTest::newRow("browse: below it") << "~/Servers/lobby/plugins/"
                                          << "~/Servers/lobby/plugins/cfg/"
                                          << "~/Servers/lobby/plugins/";
        // "~/Servers/survival2/x/" begins with the same characters as the top, yet the row expects
        // no move, so the rule must not treat a bare string prefix as being inside the top.
        QTest::newRow("sibling whose name begins like the top") << "~/Servers/survival"
                                                                << "~/Servers/survival2/x/"
                                                                << "";
        // With no top set, the rows expect the browser to stop at a server's folder and never
        // climb to ~/Servers/ itself.
        QTest::newRow("no top: never ~/Servers/ itself") << ""
                                                         << "~/Servers/lobby/"
                                                         << "";
        QTest::newRow("no top: below it") << ""
                                          << "~/Servers/lobby/world/"
                                          << "~/Servers/lobby/";
    }

    void directoryUp()
    {
        QFETCH(QString, top);
        QFETCH(QString, path);
        QFETCH(QString, parent);
        RecordingRunner runner;
        RemoteFiles files(runner);
        FileBrowser browser(files);
        browser.BrowserTop = top;
        browser.BrowserPath = path;
        const Result<> up = browser.DirectoryUp();
        // An ignored step must send nothing to the runner and leave the path as it was; a real
        // step sends exactly one command and sets the path to the parent.
        if (parent.isEmpty()) {
            QCOMPARE(up.status(), TResultStatus::Ignored);
            QVERIFY(runner.commands().isEmpty());
            QCOMPARE(browser.BrowserPath, path);
        } else {
            QVERIFY(up.ok());
            QCOMPARE(runner.commands().size(), 1);
            QCOMPARE(browser.BrowserPath, parent);
        }
    }

    // BrowserPath is left unset here, which pathLine shows is displayed as "home".
    void directoryUpAtHomeDoesNothing()
    {
        RecordingRunner runner;
        RemoteFiles files(runner);
        FileBrowser browser(files);
        browser.BrowserTop = "~/Servers/lobby";
        QCOMPARE(browser.DirectoryUp().status(), TResultStatus::Ignored);
        QVERIFY(runner.commands().isEmpty());
    }

    void opensInEditor_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("opens");
        QTest::newRow("level.dat") << "level.dat" << true;
        QTest::newRow(".jar") << "server.jar" << false;
        // The extension is compared without regard to case.
        QTest::newRow("upper-case extension") << "EULA.TXT" << true;
        QTest::newRow("properties") << "server.properties" << true;
        QTest::newRow("mcmeta") << "pack.mcmeta" << true;
        // Only the text after the last dot counts, so ".bak" decides and the file stays closed.
        QTest::newRow("last dot counts") << "notes.txt.bak" << false;
        QTest::newRow("no extension") << "README" << false;
        // A name that is only a dot and an extension still opens.
        QTest::newRow("hidden json") << ".json" << true;
        QTest::newRow("zip") << "pack.zip" << false;
        // Adds one row per listed extension, each named after it, with the file name "a." plus
        // that extension.
        for (const char* ext : {"json", "yml", "sh", "cfg", "ini"})
            QTest::newRow(ext) << QString("a.") + ext << true;
    }

    void opensInEditor()
    {
        QFETCH(QString, name);
        QFETCH(bool, opens);
        QCOMPARE(FileBrowser::OpensInEditor(name), opens);
    }

    void nextMatch_data()
    {
        // A selected value of -1 means nothing is selected; an expected value of -1 means no entry
        // is chosen.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("expected");
        // Entries: 0 Alpha/, 1 beta/, 2 apple.txt, 3 Banana.txt, 4 avocado.json
        QTest::newRow("first from nothing selected") << "a" << -1 << 0;
        QTest::newRow("after the selected one") << "a" << 0 << 2;
        QTest::newRow("goes on") << "a" << 2 << 4;
        // The search starts after the selected entry and wraps round: from 4, the next entry
        // starting with "a" is 0.
        QTest::newRow("wraps to the top") << "a" << 4 << 0;
        // Entry names are lower-cased before comparing, so "b" typed after beta at 1 finds
        // Banana.txt at 3.
        QTest::newRow("names are lower-cased") << "b" << 1 << 3;
        // The typed text is not lower-cased, so an upper-case letter can never match a lower-cased
        // name.
        QTest::newRow("typed as typed: upper case never matches") << "B" << -1 << -1;
        QTest::newRow("only match is the selected one") << "-" << -1 << -1;
    }

    void nextMatch()
    {
        QFETCH(QString, typed);
        QFETCH(int, selected);
        QFETCH(int, expected);
        RecordingRunner runner;
        RemoteFiles files(runner);
        FileBrowser browser(files);
        browser.BrowserPath = "~/Servers/lobby/";
        // The list order matches the numbering in the table's comment, so the indices line up.
        browser.BrowserItems = items({"Alpha/", "beta/", "apple.txt", "Banana.txt", "avocado.json"});
        QCOMPARE(browser.NextMatch(typed, selected), expected);
    }

    void buttons_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("selected");
        // Order: cloud, folder, file, upload, rename, delete, download, unzip, edit, copy, move
        QTest::addColumn<QString>("enabled");
        // At home only copy and move are on, whether or not an entry is selected.
        QTest::newRow("home, nothing selected") << "home" << -1 << "00000000011";
        QTest::newRow("home, an entry selected") << "home" << 0 << "00000000011";
        QTest::newRow("folder, nothing selected") << "~/Servers/lobby/" << -1 << "11110000011";
        // With a folder selected, rename, delete and download come on, but unzip and edit stay
        // off.
        QTest::newRow("folder, a folder selected") << "~/Servers/lobby/" << 0 << "11111110011";
        // Index 1 is server.properties, a file, so every button is on.
        QTest::newRow("folder, a file selected") << "~/Servers/lobby/" << 1 << "11111111111";
    }

    void buttons()
    {
        QFETCH(QString, path);
        QFETCH(int, selected);
        QFETCH(QString, enabled);
        RecordingRunner runner;
        RemoteFiles files(runner);
        FileBrowser browser(files);
        browser.BrowserPath = path;
        browser.BrowserItems = items({"world/", "server.properties"});
        const TBrowserButtons b = browser.UpdateBrowserButtons(selected);
        // The array must follow the order given in the data comment, or each character of the
        // string would be checked against the wrong button.
        const bool flags[] = {b.DownloadFromCloud, b.CreateFolder, b.CreateFile, b.Upload, b.Rename, b.Delete,
                              b.Download,          b.Unzip,        b.Edit,       b.Copy,   b.Move};
        QString got;
        for (bool flag : flags)
            got += flag ? '1' : '0';
        QCOMPARE(got, enabled);
    }

    void plainName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        // Blanks, quotes, a leading dash and a leading dot are all accepted as plain names.
        QTest::newRow("ordinary") << "notes.txt" << true;
        QTest::newRow("blanks and quotes") << "My World (1)'s \"save\"" << true;
        QTest::newRow("leading dash") << "-rf" << true;
        QTest::newRow("hidden") << ".env" << true;
        // Empty, ".", "..", any slash and control characters such as line feed, tab and 0x7F are
        // rejected.
        QTest::newRow("empty") << "" << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("a path") << "../../etc/passwd" << false;
        QTest::newRow("slash at the end") << "folder/" << false;
        QTest::newRow("line feed") << "a\nb" << false;
        QTest::newRow("tab") << "a\tb" << false;
        QTest::newRow("delete character") << QString("a") + QChar(0x7F) << false;
        // Three dots are not a special name, so they count as plain.
        QTest::newRow("three dots") << "..." << true;
    }

    void plainName()
    {
        QFETCH(QString, name);
        QFETCH(bool, plain);
        QCOMPARE(FileBrowser::PlainName(name), plain);
    }

    void texts_data()
    {
        QTest::addColumn<QString>("got");
        QTest::addColumn<QString>("expected");
        // Each value is computed when its row is built, so the texts slot only compares two
        // strings.
        QTest::newRow("delete") << FileBrowser::DeletePrompt("world") << "Are you sure you want to delete \"world\"";
        QTest::newRow("rename") << FileBrowser::RenamePrompt("a.txt") << "Rename \"a.txt\" to:";
        QTest::newRow("copy") << FileBrowser::CopyPrompt("a.txt", false) << "Copy \"a.txt\" to the following folder:";
        QTest::newRow("move") << FileBrowser::CopyPrompt("a.txt", true) << "Move \"a.txt\" to the following folder:";
        QTest::newRow("proposed name") << FileBrowser::ProposedName("https://example.com/files/pack.zip") << "pack.zip";
        // The proposed name is taken from after a colon as well as after a slash.
        QTest::newRow("proposed name after a colon") << FileBrowser::ProposedName("ftp:pack.zip") << "pack.zip";
        // An address ending in a slash proposes an empty name.
        QTest::newRow("address ending in a slash") << FileBrowser::ProposedName("https://example.com/") << "";
        QTest::newRow("zip name kept") << FileBrowser::ZipName("/tmp/world.zip") << "/tmp/world.zip";
        QTest::newRow("zip name added") << FileBrowser::ZipName("/tmp/world") << "/tmp/world.zip";
        // Only a lower-case ".zip" ending is kept; any other ending gets ".zip" added, so ".ZIP"
        // ends up with both.
        QTest::newRow("upper-case ZIP is not .zip") << FileBrowser::ZipName("/tmp/world.ZIP") << "/tmp/world.ZIP.zip";
        // A dot in a folder name does not count as the file's extension.
        QTest::newRow("dot in the folder only") << FileBrowser::ZipName("/tmp/a.b/world") << "/tmp/a.b/world.zip";
    }

    void texts()
    {
        QFETCH(QString, got);
        QFETCH(QString, expected);
        QCOMPARE(got, expected);
    }

    void pathLine()
    {
        RecordingRunner runner;
        RemoteFiles files(runner);
        FileBrowser browser(files);
        // With BrowserPath unset the location reads "home", and FileCount starts at 0.
        browser.FolderCount = 3;
        QCOMPARE(browser.PathLine(), QString("Location: home, 0 Files, 3 Folders"));
        browser.BrowserPath = "~/Servers/lobby/";
        browser.FileCount = 2;
        QCOMPARE(browser.PathLine(), QString("Location: ~/Servers/lobby/, 2 Files, 3 Folders"));
    }

    void parseListing()
    {
        // Folders whatever their name, files unless hidden; names may hold line feeds.
        const QByteArray out("d/world\0f/server.properties\0d/.hidden\0f/.env\0l/link\0f/two\nlines\0", 64);
        // The explicit size on the literal is needed because it holds NUL bytes between records,
        // each a type letter, a slash and a name. Folders are kept even when hidden, "f/.env" is
        // dropped as a hidden file, "l/link" lands among the files, and a line feed inside a name
        // survives.
        const BrowserCommands::Output parsed = BrowserCommands::Parse(out, false);
        QVERIFY(parsed.Parsed);
        QCOMPARE(parsed.Folders, QStringList({"world", ".hidden"}));
        QCOMPARE(parsed.Files, QStringList({"server.properties", "link", "two\nlines"}));

        // With the second argument true, the first two records are read as the action's status
        // number and error text, and the records after them as the listing.
        const BrowserCommands::Output action = BrowserCommands::Parse(QByteArray("113\0exists\0d/a\0", 16), true);
        QVERIFY(action.Parsed);
        QCOMPARE(action.ActionStatus, 113);
        QCOMPARE(action.ActionError, QString("exists"));
        QCOMPARE(action.Folders, QStringList({"a"}));
        // Empty output with the action flag set does not count as parsed.
        QVERIFY(!BrowserCommands::Parse(QByteArray(), true).Parsed);
    }
};

// Runs the tests without a GUI application; the moc include is required because the Q_OBJECT class
// is declared inside this .cpp file.
QTEST_GUILESS_MAIN(FileBrowserRulesTest)
#include "FileBrowserRulesTest.moc"
