#include "core/remotefs/RemoteFiles.h"
#include "core/remotefs/ShellQuote.h"
#include "TestSession.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Folders as zip archives: every file goes into the archive and every file comes out of it.
class RemoteFilesArchiveTest : public QObject
{
    Q_OBJECT

private:
    TestHost m_host;
    TestSession m_session;

    // Makes the entries in a host folder: "path=content" for a file, "path/" for a folder.
    void layout(const QString& folder, const QStringList& entries) const
    {
        QString script = "mkdir -p " + QuotePath(folder) + " && cd " + QuotePath(folder);
        for (const QString& entry : entries) {
            if (entry.endsWith('/')) {
                script += " && mkdir -p " + QuotePath(entry);
                continue;
            }
            const QString path = entry.section('=', 0, 0);
            script += " && mkdir -p \"$(dirname " + QuotePath(path) + ")\" && printf %s " +
                      QuoteValue(entry.section('=', 1)) + " > " + QuotePath(path);
        }
        QCOMPARE(m_host.shell(script), 0);
    }

    // The entries of a host folder, in the form layout takes, sorted; "<missing>" without the folder.
    QStringList tree(const QString& folder) const
    {
        QByteArray out;
        if (m_host.shell("cd " + QuotePath(folder) +
                             " && find . -mindepth 1 | LC_ALL=C sort | while IFS= read -r p; do "
                             "if [ -d \"$p\" ]; then echo \"${p#./}/\"; else echo \"${p#./}=$(cat \"$p\")\"; fi; done",
                         &out) != 0)
            return {"<missing>"};
        return QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts);
    }

private slots:
    void initTestCase()
    {
        QString error;
        if (!TestHost::load(m_host, &error))
            QFAIL(qPrintable(error));
        QVERIFY(m_host.resetTree());
        if (!m_session.open(m_host, &error))
            QFAIL(qPrintable(error));
    }

    void init() { QCOMPARE(m_host.shell("rm -rf ~/Servers/x && mkdir ~/Servers/x"), 0); }

    void cleanupTestCase() { m_host.shell("rm -rf ~/Servers/x"); }

    // A folder downloaded as an archive and uploaded into another folder, which may already hold
    // some of its names: the files arrive as they were, replacing those of the same name.
    void downloadThenUpload_data()
    {
        QTest::addColumn<QStringList>("source");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("hidden files") << QStringList{".hidden=h", ".config/opts=o", "level.dat=l"} << QStringList()
                                      << QStringList{".config/", ".config/opts=o", ".hidden=h", "level.dat=l"};
        QTest::newRow("only hidden files") << QStringList{".hidden=h"} << QStringList() << QStringList{".hidden=h"};
        QTest::newRow("empty folder") << QStringList() << QStringList() << QStringList();
        QTest::newRow("onto the same names")
            << QStringList{"level.dat=new", "region/r.0.0.mca=new", ".hidden=new"}
            << QStringList{"level.dat=old", "region/r.0.0.mca=old", ".hidden=old", "keep.txt=k"}
            << QStringList{".hidden=new", "keep.txt=k", "level.dat=new", "region/", "region/r.0.0.mca=new"};
    }

    void downloadThenUpload()
    {
        QFETCH(QStringList, source);
        QFETCH(QStringList, existing);
        QFETCH(QStringList, expected);
        layout("~/Servers/x/src", source);
        if (!existing.isEmpty())
            layout("~/Servers/x/dst", existing);

        RemoteFiles files(*m_session.runner);
        QTemporaryDir local;
        const QString zip = local.filePath("src.zip");
        QVERIFY2(files.DownloadFolder("~/Servers/x/src", zip), qPrintable(files.LastError()));
        QProcess unzip;
        unzip.start("unzip", {"-tq", zip});
        QVERIFY(unzip.waitForFinished());
        QVERIFY2(unzip.exitCode() == 0 || (source.isEmpty() && unzip.exitCode() == 1),
                 unzip.readAllStandardOutput().constData());

        QVERIFY2(files.UploadFolder(zip, "~/Servers/x/dst"), qPrintable(files.LastError()));
        QCOMPARE(tree("~/Servers/x/dst"), expected);
        QCOMPARE(tree("~/Servers/Data/Temp"), QStringList());
    }

    // zip prints its errors on standard output; the failure carries them all the same.
    void zipFailureSaysWhy()
    {
        layout("~/Servers/x/src", {"level.dat=l"});
        RemoteFiles files(*m_session.runner);
        QVERIFY(!files.ZipFolder("~/Servers/x/src", "~/Servers/x/missing/src.zip"));
        QVERIFY2(files.LastError().contains("zip error: Could not create output file"), qPrintable(files.LastError()));
    }
};

QTEST_GUILESS_MAIN(RemoteFilesArchiveTest)
#include "RemoteFilesArchiveTest.moc"
