/*
 * Checks FileBrowser over RemoteFiles against the test host: the home list, folder listings,
 * navigation, and each action from delete to cloud download, with a CountingRunner giving the
 * number of host commands each needs. Every test starts from a reset tree to which init adds
 * traps: a sibling survival-world2, ~/outside with secret.txt, the links escape and
 * secret-link.txt leading there, and world-link leading back inside; counter, RemoteFiles and
 * browser are rebuilt each time. Actions take indices into BrowserItems, so tests look items up by
 * name with indexOf. Refusals are proved by an unchanged snapshot() of the whole home folder.
 */
#include "core/files/FileBrowser.h"
#include "core/remotefs/RemoteFiles.h"
#include "CountingRunner.h"
#include "HttpResponder.h"
#include "TestSession.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The browser against the test host: listings, every action with its one command, hostile names,
// and the confinement: no destination, folder or link leads out of the top folder, and a refused
// action leaves everything where it was.
class FileBrowserHostTest : public QObject
{
    Q_OBJECT

private:
    TestHost m_host;
    TestSession m_session;
    std::unique_ptr<CountingRunner> m_counter;
    std::unique_ptr<RemoteFiles> m_files;
    std::unique_ptr<FileBrowser> m_browser;

    // Most tests use survival-world as both the top folder and the starting point.
    static constexpr const char* Survival = "~/Servers/survival-world";

    // Returns the item names in the order the browser lists them.
    QStringList names() const
    {
        QStringList list;
        for (const TListItem& item : m_browser->BrowserItems)
            list << item.Name;
        return list;
    }

    // Returns the position of a name in BrowserItems, or -1 when the name is not listed.
    int indexOf(const QString& name) const
    {
        for (int i = 0; i < m_browser->BrowserItems.size(); ++i) {
            if (m_browser->BrowserItems.at(i).Name == name)
                return i;
        }
        return -1;
    }

    // -L also catches a link whose target is gone, which -e alone misses because it follows links.
    bool exists(const QString& relative) const
    {
        return m_host.shell("test -e " + relative + " -o -L " + relative) == 0;
    }

    // Takes a host shell path, so ~ and backslash escapes are expanded there.
    QByteArray read(const QString& relative) const
    {
        QByteArray out;
        m_host.shell("cat " + relative, &out);
        return out;
    }

    // The whole home folder with sizes, to show that a refused action changed nothing anywhere.
    QByteArray snapshot() const
    {
        QByteArray out;
        // %l adds each link's target, so a link pointed elsewhere shows up; ~/Servers/Data/Temp is
        // pruned and does not count.
        m_host.shell("find ~ -path ~/Servers/Data/Temp -prune -o -printf '%p %s %l\\n' | LC_ALL=C sort", &out);
        return out;
    }

    // Opens the browser with survival-world as top and goes to path; the counter is reset
    // afterwards so only the test's own commands count.
    void openFolder(const QString& path)
    {
        QVERIFY(m_browser->OpenFileBrowser(Survival).ok());
        QVERIFY(m_browser->NavigatePath(path).ok());
        m_counter->reset();
    }

private slots:
    void initTestCase()
    {
        QString error;
        if (!TestHost::load(m_host, &error) || !m_session.open(m_host, &error))
            QFAIL(qPrintable(error));
    }

    void init()
    {
        QVERIFY(m_host.resetTree());
        // A sibling whose name begins like survival-world's, a folder outside ~/Servers, and links
        // out of the server folder.
        QCOMPARE(m_host.shell("mkdir -p ~/Servers/survival-world2 ~/outside && echo secret > ~/outside/secret.txt && "
                              "ln -s ~/outside ~/Servers/survival-world/escape && "
                              "ln -s ~/outside/secret.txt ~/Servers/survival-world/secret-link.txt && "
                              "ln -s world ~/Servers/survival-world/world-link"),
                 0);
        // Rebuilt for each test, so neither counts nor browser state carry over.
        m_counter = std::make_unique<CountingRunner>(*m_session.runner);
        m_files = std::make_unique<RemoteFiles>(*m_counter);
        m_browser = std::make_unique<FileBrowser>(*m_files);
    }

    // Removes ~/outside and any pwned file that a hostile name could have created.
    void cleanupTestCase() { m_host.shell("rm -rf ~/outside ~/pwned*"); }

    // ---- Listing ----

    void homeList_data()
    {
        // Each row gives the server, a command run first, the expected entries of the home list
        // and its path line; creative without datapacks shows no Datapacks entry, while lobby
        // shows both Plugins and Datapacks.
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("prepare");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("pathLine");
        QTest::newRow("world and mods, no plugins, no datapacks")
            << "~/Servers/creative"
            << "rm -r ~/Servers/creative/world/datapacks" << QStringList({"Server Root", "World Files", "Mods"})
            << "Location: home, 0 Files, 3 Folders";
        QTest::newRow("paper server") << "~/Servers/lobby"
                                      << "true" << QStringList({"Server Root", "World Files", "Plugins", "Datapacks"})
                                      << "Location: home, 0 Files, 4 Folders";
    }

    void homeList()
    {
        QFETCH(QString, server);
        QFETCH(QString, prepare);
        QFETCH(QStringList, names);
        QFETCH(QString, pathLine);
        QCOMPARE(m_host.shell(prepare), 0);
        // The home list takes one command; its first entry is the server root and its second the
        // world folder, each path ending in a slash.
        QVERIFY(m_browser->OpenFileBrowser(server).ok());
        QCOMPARE(m_counter->count(), 1);
        QCOMPARE(this->names(), names);
        QCOMPARE(m_browser->PathLine(), pathLine);
        QCOMPARE(m_browser->BrowserItems.first().Path, server + "/");
        QCOMPARE(m_browser->BrowserItems.at(1).Path, server + "/world/");
        QCOMPARE(m_browser->BrowserItems.first().ImageIndex, int(TListItem::ServerRootImage));
    }

    void folderListing()
    {
        // Adds an upper-case folder and a hidden one, files that differ in case, a hidden file, a
        // named pipe and a file whose name holds a line feed.
        QCOMPARE(m_host.shell("cd ~/Servers/survival-world && mkdir Zeta .cache && touch B.txt a.txt .hidden && "
                              "mkfifo pipe && touch \"$(printf 'two\\nlines')\""),
                 0);
        openFolder(QString(Survival) + "/");
        QVERIFY(m_browser->LoadListing().ok());
        QCOMPARE(m_counter->count(), 1);
        // Folders first (hidden ones too), in ordinal order; then files (no hidden ones); links are
        // files, since they are no folders of this one.
        const QStringList expected = {".cache",        "Zeta",    "world",           "world_nether",
                                      "world_the_end", "plugins", "plugins_disabled"};
        QStringList folders;
        QStringList files;
        for (const TListItem& item : m_browser->BrowserItems)
            (item.IsFolder ? folders : files) << item.Name;
        // std::sort on QString compares code units, the ordinal order expected, so ".cache" comes
        // before "Zeta" and "Zeta" before "plugins".
        QStringList sortedExpected = expected;
        std::sort(sortedExpected.begin(), sortedExpected.end());
        QCOMPARE(folders, sortedExpected);
        // Ordinal order puts upper case first, so B.txt precedes a.txt.
        QVERIFY(files.indexOf("B.txt") < files.indexOf("a.txt"));
        QVERIFY(files.contains("two\nlines"));
        QVERIFY(files.contains("escape"));
        QVERIFY(files.contains("pipe"));
        QVERIFY(!files.contains(".hidden"));
        QCOMPARE(m_browser->BrowserItems.first().Path, QString(Survival) + "/.cache/");
        // The path line counts the listed files and folders, hidden folders included.
        QCOMPARE(
            m_browser->PathLine(),
            QString("Location: ~/Servers/survival-world/, %1 Files, %2 Folders").arg(files.size()).arg(folders.size()));
    }

    // Four ways out of survival-world: a link leading outside, .. into lobby, a sibling whose path
    // merely begins with survival-world, and .. past ~/Servers.
    void enteringFoldersOutsideIsRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("a link out of the server folder") << QString(Survival) + "/escape/";
        QTest::newRow("dot dot") << QString(Survival) + "/../lobby/";
        QTest::newRow("sibling whose name begins like the server's") << "~/Servers/survival-world2/";
        QTest::newRow("above ~/Servers") << QString(Survival) + "/world/../../../";
    }

    void enteringFoldersOutsideIsRefused()
    {
        QFETCH(QString, path);
        openFolder(QString(Survival) + "/world/");
        const QStringList before = names();
        const Result<> entered = m_browser->NavigatePath(path);
        QVERIFY(entered.refused());
        QCOMPARE(entered.text(), QString("That command violates security rules."));
        QCOMPARE(m_browser->BrowserPath, QString(Survival) + "/world/");
        QCOMPARE(names(), before);
        // The refused path costs one command, and the current folder and listing stay as they
        // were.
        QCOMPARE(m_counter->count(), 1);
    }

    // world-link leads to world inside the same server folder, so entering it is allowed.
    void linkInsideMayBeEntered()
    {
        openFolder(QString(Survival) + "/");
        QVERIFY(m_browser->NavigatePath(QString(Survival) + "/world-link/").ok());
        QVERIFY(names().contains("level.dat"));
    }

    void vanishedFolder()
    {
        openFolder(QString(Survival) + "/world/region/");
        // The folder is removed on the host after it was opened.
        QCOMPARE(m_host.shell("rm -r ~/Servers/survival-world/world/region"), 0);
        const Result<> listed = m_browser->LoadListing();
        QCOMPARE(listed.status(), TResultStatus::Failed);
        QCOMPARE(listed.text(), QString("The folder no longer exists."));
        // A failed listing leaves no stale items.
        QVERIFY(m_browser->BrowserItems.isEmpty());
    }

    // ---- Actions, one command each ----

    void deleteItems()
    {
        // Each deletion is one command and takes the item off the listing.
        openFolder(QString(Survival) + "/");
        QVERIFY(m_browser->DeleteItem(indexOf("world_nether")).ok());
        QVERIFY(m_browser->DeleteItem(indexOf("eula.txt")).ok());
        QCOMPARE(m_counter->count(), 2);
        QVERIFY(!names().contains("world_nether"));
        QVERIFY(!names().contains("eula.txt"));
        QVERIFY(!exists("~/Servers/survival-world/world_nether"));
        // A link goes, never what it leads to.
        QVERIFY(m_browser->DeleteItem(indexOf("escape")).ok());
        QVERIFY(m_browser->DeleteItem(indexOf("secret-link.txt")).ok());
        QVERIFY(!exists("~/Servers/survival-world/escape"));
        QCOMPARE(read("~/outside/secret.txt"), QByteArray("secret\n"));
    }

    void deleteGoneItem()
    {
        openFolder(QString(Survival) + "/");
        // The file disappears on the host while it is still listed.
        QCOMPARE(m_host.shell("rm ~/Servers/survival-world/eula.txt"), 0);
        const Result<> deleted = m_browser->DeleteItem(indexOf("eula.txt"));
        QCOMPARE(deleted.title(), QString("Error"));
        QCOMPARE(deleted.text(), QString("Could not delete file."));
        // Even a failed deletion takes the vanished item off the listing.
        QVERIFY(!names().contains("eula.txt"));
    }

    void createAndRename()
    {
        openFolder(QString(Survival) + "/");
        const QByteArray eula = read("~/Servers/survival-world/eula.txt");
        // Three actions take three commands; the new file must exist and be empty.
        QVERIFY(m_browser->CreateFolder("backups").ok());
        QVERIFY(m_browser->CreateFile("notes.txt").ok());
        QVERIFY(m_browser->RenameItem(indexOf("notes.txt"), "todo.txt").ok());
        QCOMPARE(m_counter->count(), 3);
        QVERIFY(names().contains("backups"));
        QVERIFY(names().contains("todo.txt"));
        QVERIFY(!names().contains("notes.txt"));
        QCOMPARE(m_host.shell("test -d ~/Servers/survival-world/backups && test -f ~/Servers/survival-world/todo.txt "
                              "&& ! test -s ~/Servers/survival-world/todo.txt"),
                 0);

        // Never over what is there.
        const Result<> again = m_browser->CreateFolder("backups");
        QCOMPARE(again.title(), QString("Directory Error"));
        QCOMPARE(again.text(), QString("The folder could not be created."));
        const Result<> sameFile = m_browser->CreateFile("eula.txt");
        QCOMPARE(sameFile.title(), QString("File Error"));
        QCOMPARE(read("~/Servers/survival-world/eula.txt"), eula);
        // Renaming onto an existing name fails and leaves eula.txt unchanged.
        const Result<> renamedOver = m_browser->RenameItem(indexOf("todo.txt"), "eula.txt");
        QCOMPARE(renamedOver.status(), TResultStatus::Failed);
        QCOMPARE(renamedOver.text(), QString("There is already an item named \"eula.txt\" there."));
        QCOMPARE(read("~/Servers/survival-world/eula.txt"), eula);
        // A link of that name (which could lead anywhere) counts as there.
        QVERIFY(!m_browser->CreateFile("secret-link.txt").ok());
        QCOMPARE(read("~/outside/secret.txt"), QByteArray("secret\n"));
    }

    void namesMustBePlain_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("a path") << "../escaped";
        QTest::newRow("dot dot") << "..";
        QTest::newRow("empty") << "";
        QTest::newRow("line feed") << "a\nb";
    }

    void namesMustBePlain()
    {
        QFETCH(QString, name);
        openFolder(QString(Survival) + "/world/");
        // The names are refused before any command runs, so the counter stays at zero and nothing
        // on the host changes.
        const QByteArray before = snapshot();
        for (const Result<>& result :
             {m_browser->CreateFolder(name), m_browser->CreateFile(name), m_browser->RenameItem(0, name)}) {
            if (name.isEmpty() && result.status() == TResultStatus::Ignored)
                continue; // an empty new name renames nothing
            QCOMPARE(result.title(), QString("Invalid name"));
        }
        QCOMPARE(m_counter->count(), 0);
        QCOMPARE(snapshot(), before);
    }

    void hostileNames_data()
    {
        QTest::addColumn<QString>("name");
        // Quotes, command substitution, backticks, a semicolon, a leading dash, glob characters, a
        // backslash, a tilde, trailing blanks and non-ASCII letters.
        for (const char* name : {"it's", "say \"hi\"", "$(touch pwned-subst)", "`touch pwned-back`",
                                 "a; touch pwned-semi", "-rf", "*", "[ab]", "back\\slash", "~", "a  b ", "Grüße ✓"})
            QTest::newRow(name) << QString::fromUtf8(name);
    }

    void hostileNames()
    {
        QFETCH(QString, name);
        openFolder(QString(Survival) + "/");
        // Each name goes through the whole cycle: create a folder and a file, rename the file,
        // copy it into the folder, enter and leave the folder, then delete it.
        QVERIFY(m_browser->CreateFolder(name).ok());
        QVERIFY(names().contains(name));
        QVERIFY(m_browser->CreateFile(name + ".txt").ok());
        QVERIFY(m_browser->RenameItem(indexOf(name + ".txt"), name + ".cfg").ok());
        QVERIFY(m_browser->CopyItem(indexOf(name + ".cfg"), QString(Survival) + "/" + name + "/").ok());
        QVERIFY(m_browser->NavigatePath(QString(Survival) + "/" + name + "/").ok());
        QCOMPARE(names(), QStringList({name + ".cfg"}));
        QVERIFY(m_browser->DirectoryUp().ok());
        QVERIFY(m_browser->DeleteItem(indexOf(name)).ok());
        QVERIFY(!names().contains(name));
        // ls exits with 2 when a path it was given cannot be accessed, and an unmatched pattern is
        // passed to it literally.
        QCOMPARE(m_host.shell("ls ~/pwned* ~/Servers/survival-world/pwned* 2>/dev/null"), 2);
    }

    void copyAndMove()
    {
        openFolder(QString(Survival) + "/");
        // Covers destinations with and without a trailing slash, and one through world-link, which
        // puts world_nether into world; four actions take four commands.
        QVERIFY(m_browser->CopyItem(indexOf("server.properties"), QString(Survival) + "/world/").ok());
        QVERIFY(m_browser->CopyItem(indexOf("world_the_end"), QString(Survival) + "/world").ok());
        QVERIFY(m_browser->MoveItem(indexOf("eula.txt"), QString(Survival) + "/world/data/").ok());
        QVERIFY(m_browser->MoveItem(indexOf("world_nether"), QString(Survival) + "/world-link/").ok());
        QCOMPARE(m_counter->count(), 4);
        QCOMPARE(m_host.shell("cd ~/Servers/survival-world && cmp server.properties world/server.properties && "
                              "test -f world/world_the_end/DIM1/region/r.0.0.mca && test -d world_the_end && "
                              "test -f world/data/eula.txt && ! test -e eula.txt && test -d world/world_nether && "
                              "! test -e world_nether"),
                 0);
        QVERIFY(!names().contains("eula.txt"));

        // Into itself, onto a name that is there.
        QVERIFY(!m_browser->CopyItem(indexOf("world"), QString(Survival) + "/world/region/").ok());
        const Result<> twice = m_browser->CopyItem(indexOf("server.properties"), QString(Survival) + "/world/");
        QCOMPARE(twice.title(), QString("Copy error"));
        QCOMPARE(twice.text(), QString("There is already an item named \"server.properties\" there."));
        // Moving an item into the folder it is already in fails and keeps the file.
        const Result<> here = m_browser->MoveItem(indexOf("server.properties"), QString(Survival) + "/");
        QCOMPARE(here.title(), QString("Move error"));
        QVERIFY(exists("~/Servers/survival-world/server.properties"));
    }

    // Eight destinations outside survival-world, each tried once by copy and once by move, which
    // makes sixteen rows.
    void confinementEscapes_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<bool>("move");
        const QStringList escapes = {"~/Servers/survival-world2/",
                                     "~/Servers/survival-world/../../outside/",
                                     "~/Servers/survival-world/world/../../lobby/",
                                     "~/Servers/",
                                     "/tmp/",
                                     "~/Servers/survival-world/escape/",
                                     "~/Servers/survival-world/escape",
                                     "~/outside"};
        for (const QString& escape : escapes) {
            QTest::newRow(qPrintable("copy to " + escape)) << escape << false;
            QTest::newRow(qPrintable("move to " + escape)) << escape << true;
        }
    }

    void confinementEscapes()
    {
        QFETCH(QString, destination);
        QFETCH(bool, move);
        openFolder(QString(Survival) + "/");
        const QByteArray before = snapshot();
        // Each row tries one file and one folder.
        for (const QString& item : {QString("server.properties"), QString("world")}) {
            const Result<> result = move ? m_browser->MoveItem(indexOf(item), destination)
                                         : m_browser->CopyItem(indexOf(item), destination);
            QVERIFY(result.refused());
            QCOMPARE(result.title(), QString("Access error"));
            QCOMPARE(result.text(), QString("That command violates security rules."));
        }
        // One command for each of the two refused attempts, and nothing anywhere in the home
        // folder changes.
        QCOMPARE(m_counter->count(), 2);
        QCOMPARE(snapshot(), before);
    }

    // A missing destination is reported as such, even outside the server folder, and a file as
    // destination also counts as a missing folder.
    void missingDestinationComesFirst_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::newRow("inside") << QString(Survival) + "/nowhere/";
        QTest::newRow("outside too") << "/nowhere/at/all/";
        QTest::newRow("a file") << QString(Survival) + "/eula.txt";
    }

    void missingDestinationComesFirst()
    {
        QFETCH(QString, destination);
        openFolder(QString(Survival) + "/");
        const QByteArray before = snapshot();
        const Result<> copied = m_browser->CopyItem(indexOf("server.properties"), destination);
        QCOMPARE(copied.title(), QString("Copy error"));
        QCOMPARE(copied.text(), QString("The destination folder does not exist!"));
        const Result<> moved = m_browser->MoveItem(indexOf("server.properties"), destination);
        QCOMPARE(moved.title(), QString("Move error"));
        QCOMPARE(moved.text(), QString("The destination folder does not exist!"));
        QCOMPARE(snapshot(), before);
    }

    void linksOutAreNotRead()
    {
        openFolder(QString(Survival) + "/");
        QTemporaryDir local;
        // Copying a link out would bring the place it leads to in.
        QVERIFY(m_browser->CopyItem(indexOf("secret-link.txt"), QString(Survival) + "/world/").refused());
        QVERIFY(!exists("~/Servers/survival-world/world/secret-link.txt"));
        // Downloading a link out, whether to a file or a folder, is refused and writes nothing
        // locally.
        QVERIFY(m_browser->DownloadItem(indexOf("secret-link.txt"), local.filePath("s.txt")).refused());
        QVERIFY(!QFile::exists(local.filePath("s.txt")));
        QVERIFY(m_browser->DownloadItem(indexOf("escape"), local.filePath("e.zip")).refused());
        // Moving the link moves the link.
        QVERIFY(m_browser->MoveItem(indexOf("secret-link.txt"), QString(Survival) + "/world/").ok());
        QCOMPARE(m_host.shell("test -L ~/Servers/survival-world/world/secret-link.txt"), 0);
    }

    void browseConfinement()
    {
        // Opened with lobby's plugins folder as the start; BrowserTop becomes that folder, not the
        // server folder.
        QVERIFY(m_browser->OpenFolder("~/Servers/lobby", "~/Servers/lobby/plugins").ok());
        QCOMPARE(m_browser->BrowserTop, QString("~/Servers/lobby/plugins/"));
        QCOMPARE(m_browser->BrowserPath, QString("~/Servers/lobby/plugins/"));
        QCOMPARE(names(), QStringList({"SpawnTools-1.2.jar"}));
        m_counter->reset();
        // Going up from the top does nothing and runs no command.
        QCOMPARE(m_browser->DirectoryUp().status(), TResultStatus::Ignored);
        const QByteArray before = snapshot();
        const Result<> moved = m_browser->MoveItem(0, "~/Servers/lobby");
        QVERIFY(moved.refused());
        QCOMPARE(moved.text(), QString("That command violates security rules."));
        // Neither the parent nor a sibling of the top folder is accepted as a destination.
        QVERIFY(m_browser->MoveItem(0, "~/Servers/lobby/plugins_disabled/").refused());
        QCOMPARE(snapshot(), before);
        // One command for each refused move.
        QCOMPARE(m_counter->count(), 2);
    }

    void unzip()
    {
        // Builds on the host a zip holding sub/f.txt under a name with brackets and a space, a
        // copy named pack.ZIP, and links.zip, in which zip -y stores the link out as a link.
        QCOMPARE(m_host.shell("cd ~/Servers/survival-world/world && mkdir -p z/sub && echo in > z/sub/f.txt && "
                              "(cd z && zip -qr '../[1.20] pack.zip' sub) && cp '[1.20] pack.zip' pack.ZIP && "
                              "ln -s ~/outside z/out && (cd z && zip -qry ../links.zip out) && rm -r z"),
                 0);
        openFolder(QString(Survival) + "/world/");
        QVERIFY(m_browser->UnzipItem(indexOf("[1.20] pack.zip")).ok());
        // Unzipping takes one command, and sub/f.txt comes out of the archive.
        QCOMPARE(m_counter->count(), 1);
        QVERIFY(names().contains("sub"));
        QCOMPARE(read("~/Servers/survival-world/world/sub/f.txt"), QByteArray("in\n"));

        const Result<> upper = m_browser->UnzipItem(indexOf("pack.ZIP"));
        QCOMPARE(upper.title(), QString("Unzip File"));
        // Only a lowercase .zip extension is taken as an archive; the answer comes as an
        // information dialog.
        QCOMPARE(upper.text(), QString("That file is not a Compressed (Zip) file!"));
        QCOMPARE(upper.kind(), TDialogKind::Information);

        // An archive that would make a link, and a folder holding a link out (unzip writes through
        // links it finds), are both refused.
        QVERIFY(m_browser->UnzipItem(indexOf("links.zip")).refused());
        QVERIFY(!exists("~/Servers/survival-world/world/out"));
        QCOMPARE(m_host.shell("rm ~/Servers/survival-world/world/sub/f.txt && "
                              "ln -s ~/outside ~/Servers/survival-world/world/sub/out"),
                 0);
        QVERIFY(m_browser->UnzipItem(indexOf("[1.20] pack.zip")).refused());
        QVERIFY(!exists("~/Servers/survival-world/world/sub/f.txt"));
    }

    void uploadAndDownload()
    {
        QTemporaryDir local;
        // A local file name with a quote and a space.
        QFile small(local.filePath("it's small.txt"));
        QVERIFY(small.open(QIODevice::WriteOnly));
        small.write("small\n");
        small.close();
        openFolder(QString(Survival) + "/world/");
        QVERIFY(m_browser->UploadFile(small.fileName()).ok());
        QCOMPARE(m_counter->count(), 1);
        // Backslashes escape the quote and the space for the host shell in read().
        QCOMPARE(read("~/Servers/survival-world/world/it\\'s\\ small.txt"), QByteArray("small\n"));

        // Onto a link out of the folder: refused, the place it leads to untouched.
        QFile onto(local.filePath("secret-link.txt"));
        QVERIFY(onto.open(QIODevice::WriteOnly));
        onto.write("overwritten");
        onto.close();
        // Goes up to survival-world, where secret-link.txt is listed.
        QVERIFY(m_browser->DirectoryUp().ok());
        QVERIFY(m_browser->UploadFile(onto.fileName()).refused());
        QCOMPARE(read("~/outside/secret.txt"), QByteArray("secret\n"));

        m_counter->reset();
        // A file downloads in one command.
        QVERIFY(m_browser->DownloadItem(indexOf("eula.txt"), local.filePath("eula.txt")).ok());
        QCOMPARE(m_counter->count(), 1);
        QFile eula(local.filePath("eula.txt"));
        QVERIFY(eula.open(QIODevice::ReadOnly));
        QCOMPARE(eula.readAll(), read("~/Servers/survival-world/eula.txt"));

        m_counter->reset();
        // A folder downloads as a zip in four commands, with entry paths relative to that folder.
        QVERIFY(m_browser->DownloadItem(indexOf("world_the_end"), local.filePath("end.zip")).ok());
        QCOMPARE(m_counter->count(), 4);
        QProcess unzip;
        unzip.start("unzip", {"-Z1", local.filePath("end.zip")});
        QVERIFY(unzip.waitForFinished());
        QVERIFY(unzip.readAllStandardOutput().contains("DIM1/region/r.0.0.mca"));
    }

    void downloadFromCloud()
    {
        HttpResponder web;
        // The local web server answers this path with 200 and the body "zip bytes"; no answer is
        // set for any other path.
        web.answer("/files/pack.zip", {200, "zip bytes", {}});
        openFolder(QString(Survival) + "/");
        QVERIFY(m_browser->DownloadFromCloud(web.url("/files/pack.zip"), "pack.zip").ok());
        // Two commands, and the new file is listed in the current folder.
        QCOMPARE(m_counter->count(), 2);
        QVERIFY(names().contains("pack.zip"));
        QCOMPARE(read("~/Servers/survival-world/pack.zip"), QByteArray("zip bytes"));

        const Result<> failed = m_browser->DownloadFromCloud(web.url("/missing"), "missing.jar");
        QCOMPARE(failed.title(), QString("Download Failed"));
        QCOMPARE(failed.text(), QString("The file could not be downloaded."));
        // A target name that is a link out is refused, and the link's target is left untouched.
        QVERIFY(m_browser->DownloadFromCloud(web.url("/files/pack.zip"), "secret-link.txt").refused());
        QCOMPARE(read("~/outside/secret.txt"), QByteArray("secret\n"));
    }
};

QTEST_GUILESS_MAIN(FileBrowserHostTest)
#include "FileBrowserHostTest.moc"
