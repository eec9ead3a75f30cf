/*
 * Tests SharedTextFile against a real test host. Each case starts from an emptied ~/Servers/t
 * folder, puts raw bytes there through the host shell, then reads, writes, updates or appends
 * through one SharedTextFile built over RemoteFiles on the session's runner. Results are checked
 * on the host side: the file is read directly through m_host.path, and the folder is listed. The
 * concurrency cases run a second writer that takes flock on the .shared.txt.lock file, which the
 * listing shows sits beside shared.txt.
 */
#include "core/remotefs/SharedTextFile.h"
#include "core/remotefs/RemoteFiles.h"
#include "core/remotefs/ShellQuote.h"
#include "TestSession.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

#include <memory>

// Shared text files: read with their encoding and stamp, written back in the same encoding only while
// nobody changed them, read-change-write that loses nothing while another writer works at the same time.
class SharedTextFileTest : public QObject
{
    Q_OBJECT

private:
    TestHost m_host;
    TestSession m_session;
    std::unique_ptr<RemoteFiles> m_files;
    // Declared after m_files and holding a reference to it, so it is destroyed first.
    std::unique_ptr<SharedTextFile> m_shared;
    // Remote form of the file that localRead and put reach through the host directly; all three
    // must name the same file.
    const QString m_path = "~/Servers/t/shared.txt";

    QByteArray localRead() const
    {
        QFile file(m_host.path("Servers/t/shared.txt"));
        // The "<missing>" marker differs from every expected content, the empty one included, so a
        // file that was never written cannot pass as empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    void put(const QByteArray& bytes) const
    {
        // Base64 carries any bytes through the shell unchanged, including a Latin-1 0xe9, a
        // byte-order mark or CR. Empty input writes an empty file.
        QCOMPARE(m_host.shell("printf %s " + QString::fromLatin1(bytes.toBase64()) +
                              " | base64 -d > ~/Servers/t/shared.txt"),
                 0);
    }

    QString listing() const
    {
        QByteArray out;
        // ls -A includes the dot-named lock. C-locale sort gives byte order, so ".shared.txt.lock"
        // comes before "shared.txt". tr joins the names with spaces, and trimmed() drops the
        // trailing one.
        m_host.shell("cd ~/Servers/t && ls -A | LC_ALL=C sort | tr '\\n' ' '", &out);
        return QString::fromUtf8(out).trimmed();
    }

private slots:
    void initTestCase()
    {
        QString error;
        // Loading must succeed before the session opens; the short-circuit skips open on a failed
        // load.
        if (!TestHost::load(m_host, &error) || !m_session.open(m_host, &error))
            QFAIL(qPrintable(error));
        m_files = std::make_unique<RemoteFiles>(*m_session.runner);
        // Built once and shared by every case, so each case relies on init() for a fresh folder
        // rather than on new objects.
        m_shared = std::make_unique<SharedTextFile>(*m_files);
    }

    // Runs before every case, so no case sees another case's file or lock.
    void init() { QCOMPARE(m_host.shell("rm -rf ~/Servers/t && mkdir ~/Servers/t"), 0); }

    void cleanupTestCase() { m_host.shell("rm -rf ~/Servers/t"); }

    void missingFileIsCreated()
    {
        const Result<TTextFile> read = m_shared->Read(m_path);
        QVERIFY2(read.ok(), qPrintable(read.error()));
        QVERIFY(!read.value().Exists);
        QVERIFY(read.value().Text.isEmpty());
        QVERIFY(m_shared->Write(m_path, QString::fromUtf8("a=b\nwörld\n"), read.value()).ok());
        // A file read as missing is written as UTF-8: ö becomes the two bytes c3 b6.
        QCOMPARE(localRead(), QByteArray("a=b\nw\xc3\xb6rld\n"));
        // Only the file and its lock beside it.
        QCOMPARE(listing(), QString(".shared.txt.lock shared.txt"));
    }

    void encodingIsKept_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("encoding");
        QTest::newRow("utf-8") << QByteArray("caf\xc3\xa9\n") << int(TTextEncoding::Utf8);
        QTest::newRow("latin-1") << QByteArray("caf\xe9\n") << int(TTextEncoding::Latin1);
        QTest::newRow("utf-8 with a byte-order mark") << QByteArray("\xef\xbb\xbf"
                                                                    "a=1\r\n")
                                                      << int(TTextEncoding::Utf8);
        // An empty file is expected to be classed as UTF-8.
        QTest::newRow("empty") << QByteArray() << int(TTextEncoding::Utf8);
    }

    void encodingIsKept()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, encoding);
        put(bytes);
        const Result<TTextFile> read = m_shared->Read(m_path);
        QVERIFY2(read.ok(), qPrintable(read.error()));
        QCOMPARE(int(read.value().Encoding), encoding);
        // The stamp equals RemoteFiles::Stamp of the raw bytes, so it is taken over the bytes on
        // the host and not over the decoded text.
        QCOMPARE(read.value().Stamp, RemoteFiles::Stamp(bytes));
        // An unchanged save gives the same bytes.
        QVERIFY(m_shared->Write(m_path, read.value().Text, read.value()).ok());
        QCOMPARE(localRead(), bytes);
    }

    void characterTheEncodingCannotHoldIsRefused()
    {
        put("caf\xe9\n");
        const Result<TTextFile> read = m_shared->Read(m_path);
        QVERIFY(read.ok());
        // € has no Latin-1 byte. The write must fail, name the character in its error and leave
        // the old bytes in place.
        const Result<> written = m_shared->Write(m_path, read.value().Text + QString::fromUtf8("€"), read.value());
        QCOMPARE(written.status(), TResultStatus::Failed);
        QVERIFY2(written.error().contains(QString::fromUtf8("€")), qPrintable(written.error()));
        QCOMPARE(localRead(), QByteArray("caf\xe9\n"));
    }

    void changedMeanwhileIsNotOverwritten()
    {
        put("one\n");
        const Result<TTextFile> read = m_shared->Read(m_path);
        QVERIFY(read.ok());
        // Changes the file between the read and the write, so the stamp held in read.value() no
        // longer matches.
        put("someone else's\n");
        const Result<> written = m_shared->Write(m_path, "mine\n", read.value());
        QVERIFY(written.conflict());
        QCOMPARE(localRead(), QByteArray("someone else's\n"));

        // A file that appeared after it was read as missing counts as changed too.
        QCOMPARE(m_host.shell("rm ~/Servers/t/shared.txt"), 0);
        const Result<TTextFile> missing = m_shared->Read(m_path);
        put("new\n");
        // The stale value was read while the file was missing. The conflict shows that "missing"
        // is compared too, not only stamps of files that exist.
        QVERIFY(m_shared->Write(m_path, "mine\n", missing.value()).conflict());
        QCOMPARE(localRead(), QByteArray("new\n"));
    }

    void failedWriteIsReported()
    {
        // Reading from a folder that does not exist still succeeds, as a missing file. Only the
        // write reports the failure.
        const Result<TTextFile> read = m_shared->Read("~/Servers/t/no-such-folder/x.txt");
        QVERIFY(read.ok());
        const Result<> written = m_shared->Write("~/Servers/t/no-such-folder/x.txt", "x", read.value());
        QCOMPARE(written.status(), TResultStatus::Failed);
        QVERIFY(!written.error().isEmpty());
    }

    // Someone else's read-change-write under the same lock, as the host user.
    QString theirUpdate(const QString& line) const
    {
        // Copies the file, appends the line and renames the copy over the original, all while
        // holding flock on the lock file. The line is passed to echo unquoted, so it must be a
        // plain shell word.
        return "cd ~/Servers/t && flock .shared.txt.lock sh -c 'cp shared.txt shared.n && echo " + line +
               " >> shared.n && mv shared.n shared.txt'";
    }

    // Another writer changes the file between our read and our write: ours starts over, and both
    // lines arrive.
    void updateStartsOverWhenChangedMeanwhile()
    {
        put("");
        for (int i = 1; i <= 5; ++i) {
            int attempts = 0;
            // On the first attempt the callback runs the other writer's update. flock blocks until
            // it gets the lock, so this only completes if Update is not holding the lock while the
            // callback runs.
            const Result<> updated = m_shared->Update(m_path, [&](const TTextFile& current) {
                if (++attempts == 1)
                    m_host.shell(theirUpdate(QString("theirs-%1").arg(i)));
                // Trace for i=1: the first call sees "" and returns "ours-1", but the file has
                // meanwhile become "theirs-1". The write conflicts, and the second call sees
                // "theirs-1\n" and returns "theirs-1\nours-1\n".
                return Result<QString>(current.Text + QString("ours-%1\n").arg(i));
            });
            QVERIFY2(updated.ok(), qPrintable(updated.error()));
            // Exactly one retry per round: one conflict, then one clean write.
            QCOMPARE(attempts, 2);
        }
        QCOMPARE(localRead(), QByteArray("theirs-1\nours-1\ntheirs-2\nours-2\ntheirs-3\nours-3\ntheirs-4\nours-4\n"
                                         "theirs-5\nours-5\n"));
    }

    // The same with a writer of its own pace beside ours: every line arrives.
    void updateLosesNothingBesideAnotherWriter()
    {
        put("");
        QProcess other;
        // Ten locked updates, 0.2 s apart, racing the twenty Updates below.
        m_host.startShell(other, "for i in $(seq 1 10); do " + theirUpdate("theirs-$i") + "; sleep 0.2; done");
        QVERIFY(other.waitForStarted());
        for (int i = 1; i <= 20; ++i) {
            const Result<> updated = m_shared->Update(m_path, [i](const TTextFile& current) {
                return Result<QString>(current.Text + QString("ours-%1\n").arg(i));
            });
            QVERIFY2(updated.ok(), qPrintable(updated.error()));
        }
        // The writer may already have finished; otherwise the test waits up to a minute for it.
        QVERIFY(other.state() == QProcess::NotRunning || other.waitForFinished(60000));
        const QString text = QString::fromUtf8(localRead());
        for (int i = 1; i <= 20; ++i)
            QVERIFY2(text.contains(QString("ours-%1\n").arg(i)), qPrintable(text));
        // Exactly ten: no update from the other writer is lost or applied twice.
        QCOMPARE(text.count("theirs-"), 10);
    }

    // A refusal of the change writes nothing.
    void refusedChangeWritesNothing()
    {
        put("keep\n");
        const Result<> updated = m_shared->Update(
            m_path, [](const TTextFile&) { return Result<QString>::Failure("That ID is already in use."); });
        // The callback's failure text comes back unchanged, and the file is not written.
        QCOMPARE(updated.error(), QString("That ID is already in use."));
        QCOMPARE(localRead(), QByteArray("keep\n"));
    }

    void appendUnderTheLock()
    {
        put("a\n");
        QVERIFY(m_shared->Append(m_path, "b\n").ok());
        QCOMPARE(localRead(), QByteArray("a\nb\n"));
    }
};

QTEST_GUILESS_MAIN(SharedTextFileTest)
#include "SharedTextFileTest.moc"
