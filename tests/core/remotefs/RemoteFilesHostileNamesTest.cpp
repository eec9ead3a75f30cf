/*
 * Runs every RemoteFiles operation on files and folders whose names carry shell syntax, quotes,
 * globs, option dashes, line breaks and non-ASCII text, all inside ~/Servers/hostile on the test
 * host. initTestCase opens the session, builds RemoteFiles on its runner and records a snapshot of
 * the home folder outside the sandbox. init empties the sandbox before each row. Each row checks
 * the bytes on the host directly through m_host.path, removes everything it made, then requires an
 * empty sandbox and an unchanged snapshot, so a name that ran as a command fails the row.
 */
#include "core/remotefs/RemoteFiles.h"
#include "TestSession.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Names that a shell would take apart travel through every operation as plain names: each one ends
// up as exactly that file or folder on the host, and nothing else happens there (commands run in
// the home folder, so a "touch pwned" that escaped its quotes would show in the snapshot).
class RemoteFilesHostileNamesTest : public QObject
{
    Q_OBJECT

private:
    TestHost m_host;
    TestSession m_session;
    // Created in initTestCase, because it is built on the runner of a session that must be open
    // first.
    std::unique_ptr<RemoteFiles> m_files;
    // Baseline taken once, after leftovers of earlier runs are removed; every test compares its
    // final snapshot() with it.
    QByteArray m_snapshot;

    // Every path of the home folder outside the sandbox, with sizes: a name that escaped its quotes
    // would create, remove or change something here.
    QByteArray snapshot() const
    {
        QByteArray out;
        // The sandbox is pruned so the test's own files don't count. Each line is a path and its
        // size, and LC_ALL=C sort gives a byte-wise order, so two snapshots of an unchanged home
        // compare equal whatever the locale or directory order.
        m_host.shell("find ~ -path ~/Servers/hostile -prune -o -printf '%p %s\\n' | LC_ALL=C sort", &out);
        return out;
    }

    QByteArray localRead(const QString& relative) const
    {
        QFile file(m_host.path(relative));
        // The "<missing>" marker makes an absent file differ from every expected content,
        // including an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    static QStringList zipEntries(const QString& zip)
    {
        QProcess unzip;
        // unzip -Z1 prints only entry names, one per line; SkipEmptyParts drops the empty piece
        // after the last line feed.
        unzip.start("unzip", {"-Z1", zip});
        unzip.waitForFinished();
        return QString::fromUtf8(unzip.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }

private slots:
    void initTestCase()
    {
        QString error;
        if (!TestHost::load(m_host, &error) || !m_session.open(m_host, &error))
            QFAIL(qPrintable(error));
        m_files = std::make_unique<RemoteFiles>(*m_session.runner);
        // Also removes pwned* files left in the home folder by an earlier failing run, before the
        // baseline is taken, so they can't hide or fake a new escape.
        QCOMPARE(m_host.shell("rm -rf ~/Servers/hostile ~/pwned* && mkdir ~/Servers/hostile"), 0);
        m_snapshot = snapshot();
    }

    // The sandbox must start empty, because the end of roundTrip requires ls -A to print nothing.
    void init() { QCOMPARE(m_host.shell("rm -rf ~/Servers/hostile && mkdir ~/Servers/hostile"), 0); }

    void cleanupTestCase() { m_host.shell("rm -rf ~/Servers/hostile"); }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("name");
        const QStringList names = {
            "it's",
            "say \"hi\"",
            "$(touch pwned-subst)",
            "`touch pwned-backquote`",
            "a; touch pwned-semicolon",
            "a && touch pwned-and",
            "a || touch pwned-or",
            "a | tee pwned-pipe",
            "a > pwned-redirect",
            "< input",
            "a & touch pwned-background",
            "*",
            "?",
            "[ab]",
            "{a,b}",
            "with  two  spaces",
            " leading space",
            "two\nlines",
            "trailing newline\n",
            "tab\there",
            "-rf",
            "--help",
            "back\\slash",
            "\\",
            "'",
            "\"",
            "$HOME",
            "${IFS}x",
            "!bang",
            "#hash",
            "~tilde",
            "(paren)",
            "x=$(id)",
            "%1 %2 %3",
            QString::fromUtf8("ünïcödé ✓ 世界 😀"),
            ".hidden",
            "...",
        };
        for (const QString& name : names) {
            QString label = name;
            // Escaped only in the row label, so that QtTest prints each tag on one line; the
            // fetched name keeps its real line feed or tab.
            label.replace('\n', "\\n").replace('\t', "\\t");
            QTest::newRow(qPrintable(label)) << name;
        }
    }

    void roundTrip()
    {
        QFETCH(QString, name);
        // The leading ~ must still expand to the home folder while the name after it stays
        // literal.
        const QString dir = "~/Servers/hostile/";
        const QString path = dir + name;
        // Same place relative to the home folder, checked through the local filesystem without
        // RemoteFiles.
        const QString local = "Servers/hostile/" + name;
        const QString content = "content of " + name + "\n";
        // Listings are lines, and ls leaves out names that begin with a dot.
        const bool listable = !name.contains('\n') && !name.startsWith('.');

        // A text file under that name.
        QVERIFY(m_files->WriteFileText(path, content));
        QCOMPARE(localRead(local), content.toUtf8());
        QVERIFY(m_files->FileExists(path));
        QVERIFY(!m_files->FolderExists(path));
        QCOMPARE(m_files->LoadFileText(path), content);
        QCOMPARE(m_files->GetItemSize(path), qint64(content.toUtf8().size()));
        bool dateOk = false;
        // The date comes back as a string; only that it parses as a whole number is checked.
        m_files->GetModifyDate(path).toLongLong(&dateOk);
        QVERIFY(dateOk);
        if (listable) {
            QVERIFY(m_files->ListFiles(dir).contains(name));
            QVERIFY(m_files->ListDirectory(dir).contains(name));
        }
        // With the new-line flag a line feed goes before "more". Since content already ends in
        // one, "it's" becomes "content of it's\n\nmore".
        QVERIFY(m_files->AppendFileText(path, "more", true));
        QCOMPARE(localRead(local), (content + "\nmore").toUtf8());

        // Copy, move and delete.
        QVERIFY(m_files->CopyFile(path, path + ".copy"));
        QVERIFY(m_files->MoveFile(path + ".copy", path + ".moved"));
        QCOMPARE(localRead(local + ".moved"), (content + "\nmore").toUtf8());
        // The copy's absence shows that MoveFile moved it rather than copying it.
        QVERIFY(!QFileInfo::exists(m_host.path(local + ".copy")));
        QVERIFY(m_files->DeleteFile(path + ".moved"));
        QVERIFY(!QFileInfo::exists(m_host.path(local + ".moved")));

        // To this computer and back, the local files bearing the name too.
        QTemporaryDir temp;
        // The local file takes the same name, so Download and Upload must also handle it on this
        // computer; QTemporaryDir deletes it at the end of scope.
        const QString localCopy = temp.filePath(name);
        QVERIFY(m_files->Download(path, localCopy));
        QFile downloaded(localCopy);
        QVERIFY(downloaded.open(QIODevice::ReadOnly));
        QCOMPARE(downloaded.readAll(), (content + "\nmore").toUtf8());
        QVERIFY(m_files->Upload(localCopy, path + ".up"));
        QCOMPARE(localRead(local + ".up"), (content + "\nmore").toUtf8());

        // Folders.
        const QString folder = path + ".d";
        QVERIFY(m_files->CreateDirectory(folder));
        QVERIFY(m_files->FolderExists(folder));
        QVERIFY(!m_files->FileExists(folder));
        if (listable)
            QVERIFY(m_files->ListFolders(dir).contains(name + ".d"));
        // Gives the folder content, so copy, move and archive results can be checked through
        // inner.txt.
        QVERIFY(m_files->WriteFileText(folder + "/inner.txt", "inner"));
        QVERIFY(m_files->CopyFolder(folder, path + ".d2"));
        QVERIFY(m_files->MoveFolder(path + ".d2", path + ".d3"));
        QCOMPARE(localRead(local + ".d3/inner.txt"), QByteArray("inner"));
        QVERIFY(m_files->DeleteFolder(path + ".d3"));
        QVERIFY(!QFileInfo::exists(m_host.path(local + ".d3")));

        // Folders as archives, both ways; the local archive bears the name as well.
        const QString zip = temp.filePath(name + ".zip");
        QVERIFY2(m_files->DownloadFolder(folder, zip), qPrintable(m_files->LastError()));
        // Entries are relative to the folder: only inner.txt, with neither the folder's name nor
        // its path.
        QCOMPARE(zipEntries(zip), QStringList{"inner.txt"});
        QVERIFY2(m_files->UploadFolder(zip, path + ".u"), qPrintable(m_files->LastError()));
        QCOMPARE(localRead(local + ".u/inner.txt"), QByteArray("inner"));

        QVERIFY(m_files->DeleteFolder(folder));
        QVERIFY(m_files->DeleteFolder(path + ".u"));
        QVERIFY(m_files->DeleteFile(path + ".up"));
        QVERIFY(m_files->DeleteFile(path));
        QByteArray left;
        // -A includes dot files, so a leftover such as a name plus ".copy" would show.
        m_host.shell("ls -A ~/Servers/hostile", &left);
        QCOMPARE(left, QByteArray());
        QCOMPARE(snapshot(), m_snapshot);
    }

    // A relative path is relative to the home folder; one that begins with "-" is still a path.
    void optionLikeRelativePaths()
    {
        // A bare relative name lands in the home folder, which localRead("-n") checks at the home
        // root.
        QVERIFY(m_files->WriteFileText("-n", "dash"));
        QCOMPARE(localRead("-n"), QByteArray("dash"));
        QVERIFY(m_files->FileExists("-n"));
        QCOMPARE(m_files->LoadFileText("-n"), QString("dash"));
        // "dash" is four bytes, with no line feed added by WriteFileText.
        QCOMPARE(m_files->GetItemSize("-n"), qint64(4));
        QVERIFY(!m_files->GetModifyDate("-n").isEmpty());
        QVERIFY(m_files->CopyFile("-n", "--version"));
        QVERIFY(m_files->MoveFile("--version", "-R"));
        QCOMPARE(localRead("-R"), QByteArray("dash"));
        QVERIFY(m_files->DeleteFile("-R"));
        QVERIFY(m_files->DeleteFile("-n"));
        QVERIFY(m_files->CreateDirectory("-rf"));
        QVERIFY(m_files->FolderExists("-rf"));
        // A new folder lists nothing, which also shows "-rf" was not taken as ls options.
        QCOMPARE(m_files->ListFolders("-rf"), QStringList());
        QVERIFY(m_files->DeleteFolder("-rf"));
        QVERIFY(!QFileInfo::exists(m_host.path("-rf")));
        QCOMPARE(snapshot(), m_snapshot);
    }
};

QTEST_GUILESS_MAIN(RemoteFilesHostileNamesTest)
#include "RemoteFilesHostileNamesTest.moc"
