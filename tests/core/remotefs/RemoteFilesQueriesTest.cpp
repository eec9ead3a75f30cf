/*
 * Checks RemoteFiles' queries and changes against the test host: file and folder existence, the
 * three listings, sizes and modification times, and copy, move, delete and create, on success and
 * on failure. Before every test function, init rebuilds one small tree below ~/Servers/q, so rows
 * that move or delete parts of it don't affect later rows. Results come from RemoteFiles; the
 * effects are checked independently through local QFileInfo on m_host.path. The data-driven rows
 * name the operation as a string, and the test function dispatches on it.
 */
#include "core/remotefs/RemoteFiles.h"
#include "TestSession.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QtTest>

#include <memory>

// Existence tests, listings, sizes and dates, and copy, move, delete and create against the test host.
class RemoteFilesQueriesTest : public QObject
{
    Q_OBJECT

private:
    TestHost m_host;
    TestSession m_session;
    // Built after the session opens, on its runner.
    std::unique_ptr<RemoteFiles> m_files;

    // A small tree below ~/Servers/q, made afresh for every test.
    void makeTree()
    {
        // Tree: empty/; onlydirs/ with a/ and b/; mixed/ with five.txt (5 bytes), zero (0 bytes)
        // and sub/k.bin (1000 zero bytes). five.txt gets a fixed UTC time for the date check. rm
        // -rf first undoes changes by the previous row.
        QCOMPARE(
            m_host.shell("rm -rf ~/Servers/q && mkdir -p ~/Servers/q/empty ~/Servers/q/onlydirs/a "
                         "~/Servers/q/onlydirs/b ~/Servers/q/mixed/sub && printf 12345 > ~/Servers/q/mixed/five.txt "
                         "&& : > ~/Servers/q/mixed/zero && head -c 1000 /dev/zero > ~/Servers/q/mixed/sub/k.bin "
                         "&& touch -d '2024-01-05 10:00:00 UTC' ~/Servers/q/mixed/five.txt"),
            0);
    }

    // Looks at the host's filesystem directly, not through RemoteFiles.
    bool exists(const QString& relative) const { return QFileInfo::exists(m_host.path(relative)); }

private slots:
    void initTestCase()
    {
        QString error;
        if (!TestHost::load(m_host, &error) || !m_session.open(m_host, &error))
            QFAIL(qPrintable(error));
        m_files = std::make_unique<RemoteFiles>(*m_session.runner);
    }

    // Runs before every row, since changes rows move and delete parts of the tree.
    void init() { makeTree(); }

    void cleanupTestCase() { m_host.shell("rm -rf ~/Servers/q"); }

    void existence_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("file");
        QTest::addColumn<bool>("folder");
        QTest::newRow("file") << "~/Servers/q/mixed/five.txt" << true << false;
        QTest::newRow("empty file") << "~/Servers/q/mixed/zero" << true << false;
        QTest::newRow("folder is no file") << "~/Servers/q/mixed" << false << true;
        // A trailing slash still names the folder.
        QTest::newRow("folder with trailing slash") << "~/Servers/q/mixed/" << false << true;
        QTest::newRow("missing") << "~/Servers/q/missing" << false << false;
        // "~" alone must expand to the home folder.
        QTest::newRow("lone tilde is the home folder") << "~" << false << true;
    }

    void existence()
    {
        QFETCH(QString, path);
        QFETCH(bool, file);
        QFETCH(bool, folder);
        QCOMPARE(m_files->FileExists(path), file);
        QCOMPARE(m_files->FolderExists(path), folder);
    }

    void listings_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("directory") << "ListDirectory"
                                   << "~/Servers/q/mixed" << QStringList{"five.txt", "sub", "zero"};
        // An empty folder gives no empty list: ListDirectory returns one entry, "Error Code1: "
        // with nothing after it.
        QTest::newRow("empty directory lists the pipeline's failure")
            << "ListDirectory"
            << "~/Servers/q/empty" << QStringList{"Error Code1: "};
        // The message carries the absolute path from m_host.path, which shows the ~ was expanded
        // on the host before ls ran.
        QTest::newRow("missing directory lists the error")
            << "ListDirectory"
            << "~/Servers/q/missing"
            << QStringList{"Error Code1: ls: cannot access '" + m_host.path("Servers/q/missing") +
                           "': No such file or directory"};
        QTest::newRow("files") << "ListFiles"
                               << "~/Servers/q/mixed" << QStringList{"five.txt", "zero"};
        QTest::newRow("files of a folder with only sub-folders") << "ListFiles"
                                                                 << "~/Servers/q/onlydirs" << QStringList{};
        QTest::newRow("files of an empty folder") << "ListFiles"
                                                  << "~/Servers/q/empty" << QStringList{};
        // Unlike ListDirectory, ListFiles returns an empty list for a missing folder, not an error
        // entry.
        QTest::newRow("files of a missing folder") << "ListFiles"
                                                   << "~/Servers/q/missing" << QStringList{};
        QTest::newRow("folders") << "ListFolders"
                                 << "~/Servers/q/onlydirs" << QStringList{"a", "b"};
        QTest::newRow("folders of a folder without sub-folders") << "ListFolders"
                                                                 << "~/Servers/q/empty" << QStringList{};
    }

    void listings()
    {
        QFETCH(QString, operation);
        QFETCH(QString, path);
        QFETCH(QStringList, entries);
        QStringList got;
        if (operation == "ListDirectory")
            got = m_files->ListDirectory(path);
        else if (operation == "ListFiles")
            got = m_files->ListFiles(path);
        else
            got = m_files->ListFolders(path);
        // The other listings are compared in the order they return.
        if (operation == "ListFolders")
            got.sort(); // find lists in directory order
        QCOMPARE(got, entries);
    }

    void sizesAndDates()
    {
        QCOMPARE(m_files->GetItemSize("~/Servers/q/mixed/five.txt"), qint64(5));
        // A missing path gives 0, the same as an empty file, not an error value.
        QCOMPARE(m_files->GetItemSize("~/Servers/q/missing"), qint64(0));
        // A folder counts the apparent sizes (not the disk blocks) of everything below it.
        qint64 expected = QFileInfo(m_host.path("Servers/q/mixed")).size();
        QDirIterator it(m_host.path("Servers/q/mixed"), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            expected += QFileInfo(it.next()).size();
        QCOMPARE(m_files->GetItemSize("~/Servers/q/mixed"), expected);

        // Epoch seconds, as a decimal string, of the time touch set in makeTree.
        QCOMPARE(m_files->GetModifyDate("~/Servers/q/mixed/five.txt"), QString("1704448800"));
        // A missing path gives an empty string, not "0".
        QCOMPARE(m_files->GetModifyDate("~/Servers/q/missing"), QString());
    }

    void changes_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        const QString m = "Servers/q/mixed";
        QTest::newRow("copy file") << "CopyFile"
                                   << "~/" + m + "/five.txt"
                                   << "~/Servers/q/empty/copy.txt" << true
                                   << QStringList{m + "/five.txt", "Servers/q/empty/copy.txt"} << QStringList{};
        QTest::newRow("copy missing file")
            << "CopyFile"
            << "~/" + m + "/nope"
            << "~/Servers/q/empty/copy.txt" << false << QStringList{} << QStringList{"Servers/q/empty/copy.txt"};
        QTest::newRow("copy folder") << "CopyFolder"
                                     << "~/" + m << "~/Servers/q/copy" << true
                                     << QStringList{m + "/sub/k.bin", "Servers/q/copy/sub/k.bin"} << QStringList{};
        QTest::newRow("move file") << "MoveFile"
                                   << "~/" + m + "/five.txt"
                                   << "~/Servers/q/empty/moved.txt" << true << QStringList{"Servers/q/empty/moved.txt"}
                                   << QStringList{m + "/five.txt"};
        QTest::newRow("move folder") << "MoveFolder"
                                     << "~/" + m << "~/Servers/q/moved" << true
                                     << QStringList{"Servers/q/moved/sub/k.bin"} << QStringList{m};
        QTest::newRow("delete file") << "DeleteFile"
                                     << "~/" + m + "/five.txt" << QString() << true << QStringList{}
                                     << QStringList{m + "/five.txt"};
        // A folder passed to DeleteFile fails and leaves its contents in place.
        QTest::newRow("delete file refuses a folder")
            << "DeleteFile"
            << "~/" + m << QString() << false << QStringList{m + "/sub/k.bin"} << QStringList{};
        QTest::newRow("delete folder") << "DeleteFolder"
                                       << "~/" + m << QString() << true << QStringList{} << QStringList{m};
        QTest::newRow("delete missing folder")
            << "DeleteFolder"
            << "~/Servers/q/missing" << QString() << false << QStringList{} << QStringList{};
        QTest::newRow("create folder") << "CreateDirectory"
                                       << "~/Servers/q/new" << QString() << true << QStringList{"Servers/q/new"}
                                       << QStringList{};
        // CreateDirectory fails on an existing folder and, in the next row, on a missing parent,
        // creating no parent.
        QTest::newRow("create existing folder")
            << "CreateDirectory"
            << "~/" + m << QString() << false << QStringList{m + "/five.txt"} << QStringList{};
        QTest::newRow("create folder without parent")
            << "CreateDirectory"
            << "~/Servers/q/no/such" << QString() << false << QStringList{} << QStringList{"Servers/q/no"};
    }

    void changes()
    {
        QFETCH(QString, operation);
        QFETCH(QString, source);
        QFETCH(QString, destination);
        QFETCH(bool, ok);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        bool result = false;
        if (operation == "CopyFile")
            result = m_files->CopyFile(source, destination);
        else if (operation == "CopyFolder")
            result = m_files->CopyFolder(source, destination);
        else if (operation == "MoveFile")
            result = m_files->MoveFile(source, destination);
        else if (operation == "MoveFolder")
            result = m_files->MoveFolder(source, destination);
        else if (operation == "DeleteFile")
            result = m_files->DeleteFile(source);
        else if (operation == "DeleteFolder")
            result = m_files->DeleteFolder(source);
        else if (operation == "CreateDirectory")
            result = m_files->CreateDirectory(source);
        QCOMPARE(result, ok);
        // Rows run in order on one RemoteFiles. "copy folder" succeeds right after "copy missing
        // file" fails, so this also requires a success to leave LastError empty after an earlier
        // failure.
        QCOMPARE(m_files->LastError().isEmpty(), ok);
        for (const QString& path : present)
            QVERIFY2(exists(path), qPrintable(path));
        for (const QString& path : absent)
            QVERIFY2(!exists(path), qPrintable(path));
    }
};

QTEST_GUILESS_MAIN(RemoteFilesQueriesTest)
#include "RemoteFilesQueriesTest.moc"
