/*
 * Tests RemoteFiles against a real test host by moving bytes from memory and local files,
 * appending, carrying folders as zip archives, unzipping, and having the host fetch URLs itself.
 * Each test builds a RemoteFiles over the shared session's runner. When a stream must stop
 * part-way, the test wraps that runner in a GatedRunner, and a QTimer callback acts on the host
 * (kill, stop or truncate) before setting the gate's released flag. Results are checked by MD5 of
 * both ends and by listing the host folder through m_host.shell, so leftover temporary files show
 * up. RecordingProgress stands in for the progress window and records each call.
 */
#include "core/remotefs/ITransferProgress.h"
#include "core/remotefs/RemoteFiles.h"
#include "core/remotefs/ShellQuote.h"
#include "GatedRunner.h"
#include "HttpResponder.h"
#include "TestSession.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Records what a transfer tells the user.
class RecordingProgress : public ITransferProgress
{
public:
    // Each call is kept in order as "title / subtitle / total", so a test can compare the exact
    // sequence of windows a run of transfers opened; it also marks the window visible until
    // HideTransfer.
    void ShowTransfer(const QString& title, const QString& subtitle, qint64 totalBytes) override
    {
        shows.append(title + " / " + subtitle + " / " + QString::number(totalBytes));
        visible = true;
    }
    // Only the latest counts are kept, since the test checks just that the last update reached the
    // full size.
    void UpdateTransfer(qint64 doneBytes, qint64 totalBytes) override
    {
        lastDone = doneBytes;
        lastTotal = totalBytes;
        ++updates;
    }
    void HideTransfer() override { visible = false; }
    bool TransferVisible() const override { return visible; }

    QStringList shows;
    // -1 means no update has arrived yet, which no real byte count can be, not even 0.
    qint64 lastDone = -1;
    qint64 lastTotal = -1;
    int updates = 0;
    bool visible = false;
};

// The same seed always gives the same bytes. fillRange fills whole 32-bit words and the loop below
// fills the 0 to 3 bytes left over. Then the first min(size, 256) bytes are overwritten with
// 0..255.
QByteArray randomBytes(qint64 size, quint32 seed)
{
    QByteArray bytes(int(size), Qt::Uninitialized);
    QRandomGenerator generator(seed);
    // For example, with size 16999 this writes 4249 words, which is 16996 bytes, and the loop
    // fills the last 3.
    generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), int(size / 4));
    for (qint64 i = size / 4 * 4; i < size; ++i)
        bytes[int(i)] = char(generator.generate());
    // Every byte value at the start, so that small sizes carry them too.
    for (int i = 0; i < qMin<qint64>(size, 256); ++i)
        bytes[i] = char(i);
    return bytes;
}

QByteArray md5(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

// An unreadable file gives "<missing>", which never equals a hex digest, so a comparison fails and
// shows a readable value.
QByteArray fileMd5(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    QCryptographicHash hash(QCryptographicHash::Md5);
    // Reading from the device hashes the file in chunks, so the 50 MB files are never held whole
    // for hashing.
    hash.addData(&file);
    return hash.result().toHex();
}

} // namespace

// Bytes between this computer and the host, folders as archives, and the host's own downloads.
class RemoteFilesTransferTest : public QObject
{
    Q_OBJECT

private:
    TestHost m_host;
    // Opened once in initTestCase and shared by most tests; tests that break their connection on
    // purpose open a TestSession of their own.
    TestSession m_session;

    // ls -A includes dot files, so a hidden temporary file would show. LC_ALL=C sort gives byte
    // order whatever the locale, and tr joins the names with spaces. An empty folder gives an
    // empty string.
    QString listing(const QString& folder) const
    {
        QByteArray out;
        m_host.shell("cd " + QuotePath(folder) + " && ls -A | LC_ALL=C sort | tr '\\n' ' '", &out);
        return QString::fromUtf8(out).trimmed();
    }

    // Waits until a folder holds exactly the given entries (the host may still be cleaning up).
    bool settlesTo(const QString& folder, const QString& entries) const
    {
        // Up to 100 tries 100 ms apart, about ten seconds in all.
        for (int i = 0; i < 100; ++i) {
            if (listing(folder) == entries)
                return true;
            QThread::msleep(100);
        }
        return false;
    }

    // The bytes travel as base64 text and are decoded on the host, so any byte value survives the
    // shell command line.
    void put(const QString& relative, const QByteArray& bytes) const
    {
        QCOMPARE(m_host.shell("printf %s " + QString::fromLatin1(bytes.toBase64()) + " | base64 -d > " +
                              QuotePath("~/" + relative)),
                 0);
    }

private slots:
    // A failure here fails the whole test case, since every test needs the host and the session.
    void initTestCase()
    {
        QString error;
        if (!TestHost::load(m_host, &error))
            QFAIL(qPrintable(error));
        QVERIFY(m_host.resetTree());
        if (!m_session.open(m_host, &error))
            QFAIL(qPrintable(error));
    }

    // Runs before each test function and each data row, so every one starts from an empty
    // ~/Servers/x.
    void init() { QCOMPARE(m_host.shell("rm -rf ~/Servers/x && mkdir ~/Servers/x"), 0); }

    void cleanupTestCase() { m_host.shell("rm -rf ~/Servers/x"); }

    // Rows range from nothing through sizes just either side of 17000 bytes up to 50 MB, which is
    // above both progress thresholds.
    void binaryRoundTrip_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::newRow("empty") << qint64(0);
        QTest::newRow("one byte") << qint64(1);
        QTest::newRow("16999 bytes") << qint64(16999);
        QTest::newRow("17000 bytes") << qint64(17000);
        QTest::newRow("100000 bytes") << qint64(100000);
        QTest::newRow("50 MB") << qint64(50) * 1024 * 1024;
    }

    void binaryRoundTrip()
    {
        QFETCH(qint64, size);
        // Seeding with the size gives each row its own data.
        const QByteArray data = randomBytes(size, quint32(size));
        const QByteArray sum = md5(data);
        RecordingProgress progress;
        RemoteFiles files(*m_session.runner, &progress);

        // Memory to the host and back.
        QVERIFY2(files.WriteFileStream("~/Servers/x/data.bin", data), qPrintable(files.LastError()));
        // The host copy is checked on its own, not only after the round trip, so a fault in
        // writing can't be hidden by a matching fault in reading.
        QCOMPARE(fileMd5(m_host.path("Servers/x/data.bin")), sum);
        QByteArray back;
        QVERIFY(files.LoadFileStream("~/Servers/x/data.bin", back));
        // Sizes are compared first, so a short read shows as a length mismatch rather than only as
        // a different digest.
        QCOMPARE(back.size(), data.size());
        QCOMPARE(md5(back), sum);

        // Local files to the host and back.
        QTemporaryDir local;
        QFile source(local.filePath("source.bin"));
        QVERIFY(source.open(QIODevice::WriteOnly));
        source.write(data);
        source.close();
        QVERIFY(files.Upload(source.fileName(), "~/Servers/x/uploaded.bin"));
        QCOMPARE(fileMd5(m_host.path("Servers/x/uploaded.bin")), sum);
        QVERIFY(files.Download("~/Servers/x/uploaded.bin", local.filePath("back.bin")));
        QCOMPARE(fileMd5(local.filePath("back.bin")), sum);

        // Large uploads show the transfer window, downloads only from a megabyte on; each ends hidden
        // with everything counted.
        QStringList shows;
        // The calls run in the order write, load, upload, download. Upload-type windows are
        // appended, and download windows are inserted at positions 1 and 3. For the 50 MB row the
        // expected list is then upload, download, upload, download.
        for (int i = 0; i < 2 && size >= RemoteFiles::LargeUploadBytes; ++i)
            shows << "Uploading large file / This may take a while / " + QString::number(size);
        for (int i = 0; i < 2 && size >= RemoteFiles::LargeDownloadBytes; ++i)
            shows.insert(i == 0 ? 1 : 3, "Downloading large file / This may take a while / " + QString::number(size));
        QCOMPARE(progress.shows, shows);
        // The last update comes from the final Download, so it must equal the full size in both
        // fields.
        if (!shows.isEmpty()) {
            QCOMPARE(progress.lastDone, size);
            QCOMPARE(progress.lastTotal, size);
        }
        QVERIFY(!progress.visible);
        // Only the two targets remain, so no temporary file was left behind.
        QCOMPARE(listing("~/Servers/x"), QString("data.bin uploaded.bin"));
    }

    void appendBinary()
    {
        const QByteArray head = randomBytes(1000, 1);
        const QByteArray tail = randomBytes(200000, 2);
        put("Servers/x/a.bin", head);
        RemoteFiles files(*m_session.runner);
        // The 200000-byte tail goes after a 1000-byte head that was placed directly. The digest of
        // head + tail proves the order and that nothing was overwritten.
        QVERIFY(files.AppendFileStream("~/Servers/x/a.bin", tail));
        QCOMPARE(fileMd5(m_host.path("Servers/x/a.bin")), md5(head + tail));
        QCOMPARE(listing("~/Servers/x"), QString("a.bin"));
    }

    void localFileErrors()
    {
        RemoteFiles files(*m_session.runner);
        QTemporaryDir local;
        // A missing local source fails before anything is made on the host, as the empty listing
        // below shows.
        QVERIFY(!files.Upload(local.filePath("missing.bin"), "~/Servers/x/up.bin"));
        QVERIFY(!files.LastError().isEmpty());
        QCOMPARE(listing("~/Servers/x"), QString());

        // A failed download leaves an existing local file as it was.
        QFile keep(local.filePath("keep.bin"));
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.write("old");
        keep.close();
        // The host file doesn't exist here. The next case has the host file present but a local
        // folder that doesn't exist.
        QVERIFY(!files.Download("~/Servers/x/missing.bin", keep.fileName()));
        QVERIFY(keep.open(QIODevice::ReadOnly));
        QCOMPARE(keep.readAll(), QByteArray("old"));
        put("Servers/x/there.bin", "x");
        QVERIFY(!files.Download("~/Servers/x/there.bin", local.filePath("no/such/folder/x.bin")));
        QVERIFY(!files.LastError().isEmpty());
    }

    // Several people share one host: two uploads under one login at the same time each arrive whole;
    // to the same file, the last one wins whole.
    void concurrentUploads_data()
    {
        QTest::addColumn<bool>("sameTarget");
        QTest::newRow("two files") << false;
        QTest::newRow("one file") << true;
    }

    void concurrentUploads()
    {
        QFETCH(bool, sameTarget);
        // 20 MB each, so the gate at half-way stops both streams while each still has megabytes to
        // send.
        const qint64 size = 20 * 1024 * 1024;
        const QByteArray first = randomBytes(size, 11);
        const QByteArray second = randomBytes(size, 22);
        const QString firstPath = "~/Servers/x/first.bin";
        const QString secondPath = sameTarget ? firstPath : "~/Servers/x/second.bin";

        GatedRunner::Hold firstGate;
        GatedRunner::Hold secondGate;
        firstGate.holdAt = size / 2;
        secondGate.holdAt = size / 2;
        bool secondOk = false;
        QString secondError;
        // The second upload runs in its own thread with its own TestSession, so two sessions under
        // one login write at once. The captured results are read only after wait().
        QThread* other = QThread::create([&] {
            TestSession session;
            if (!session.open(m_host, &secondError))
                return;
            GatedRunner runner(*session.runner, secondGate);
            RemoteFiles files(runner);
            secondOk = files.WriteFileStream(secondPath, second);
            secondError = files.LastError();
        });
        other->start();

        // Both wait half-way on the host until both have got there.
        QTimer meet;
        meet.setInterval(10);
        // The timer fires during the blocking WriteFileStream call on this thread. It releases
        // both gates only once both report held, so the two streams stand half-done at the same
        // moment.
        connect(&meet, &QTimer::timeout, [&] {
            if (firstGate.held && secondGate.held) {
                firstGate.released = true;
                secondGate.released = true;
            }
        });
        meet.start();
        GatedRunner runner(*m_session.runner, firstGate);
        RemoteFiles files(runner);
        const bool firstOk = files.WriteFileStream(firstPath, first);
        other->wait();
        delete other;
        QVERIFY2(firstOk, qPrintable(files.LastError()));
        QVERIFY2(secondOk, qPrintable(secondError));
        // Both held shows that the uploads really overlapped rather than running one after the
        // other.
        QVERIFY(firstGate.held && secondGate.held);

        // With one target, either whole content may win, but never a mix, and no temporary file
        // may remain beside it.
        if (sameTarget) {
            const QByteArray sum = fileMd5(m_host.path("Servers/x/first.bin"));
            QVERIFY(sum == md5(first) || sum == md5(second));
            QCOMPARE(listing("~/Servers/x"), QString("first.bin"));
        } else {
            QCOMPARE(fileMd5(m_host.path("Servers/x/first.bin")), md5(first));
            QCOMPARE(fileMd5(m_host.path("Servers/x/second.bin")), md5(second));
            QCOMPARE(listing("~/Servers/x"), QString("first.bin second.bin"));
        }
    }

    // A write cut short never replaces the file: the old one stays whole and the temporary file goes.
    void interruptedWrite_data()
    {
        // The variant is added to the size, so each row's receiving head -c has a command line of
        // its own.
        QTest::addColumn<int>("variant");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("transportFailure");
        // The connection drops: the host's side of the channel just sees its input end early.
        QTest::newRow("connection dropped") << 1 << "kill $d" << true;
        QTest::newRow("receiving process killed") << 2 << "kill $p" << false;
        QTest::newRow("shell hung up") << 3 << "kill -HUP $s" << false;
        QTest::newRow("shell terminated") << 4 << "kill -TERM $s" << false;
    }

    void interruptedWrite()
    {
        QFETCH(int, variant);
        QFETCH(QString, action);
        QFETCH(bool, transportFailure);
        put("Servers/x/world.bin", "the old world");
        // A size of its own tells this upload's receiving process apart from any other.
        const qint64 size = 8 * 1024 * 1024 + variant;
        const QByteArray data = randomBytes(size, 5);

        TestSession session;
        QString error;
        QVERIFY2(session.open(m_host, &error), qPrintable(error));
        GatedRunner::Hold gate;
        gate.holdAt = size / 2;
        GatedRunner runner(*session.runner, gate);
        RemoteFiles files(runner);
        int actionResult = -1;
        QByteArray actionOut;
        QTimer act;
        act.setInterval(10);
        connect(&act, &QTimer::timeout, [&] {
            // Acts once: only after the stream is held and before the gate is released.
            if (!gate.held || gate.released)
                return;
            // p: the receiving head, s: the shell running the command, d: the session's sshd.
            actionResult =
                m_host.shell(QString("p=$(pgrep -u \"$(id -u)\" -f '^head -c %1$') && s=$(ps -o ppid= -p $p) && "
                                     "d=$(ps -o ppid= -p $s) && ps -o comm= -p $d && %2")
                                 .arg(size)
                                 .arg(action),
                             &actionOut);
            // The pause gives the signal time to take effect on the host before the stream goes
            // on.
            QThread::msleep(300);
            gate.released = true;
        });
        act.start();
        const bool ok = files.WriteFileStream("~/Servers/x/world.bin", data);
        act.stop();
        // 0 means each step of the process chain was found and the action itself succeeded.
        QCOMPARE(actionResult, 0);
        QCOMPARE(actionOut.trimmed(), QByteArray("sshd"));
        QVERIFY(!ok);
        // Only the dropped connection counts as a server error; processes killed on the host make
        // the write fail without a transport failure.
        QCOMPARE(session.runner->ServerErrorCount(), transportFailure ? 1 : 0);
        // The host may remove the temporary file after the client has returned, hence settlesTo
        // rather than one listing.
        QVERIFY2(settlesTo("~/Servers/x", "world.bin"), qPrintable(listing("~/Servers/x")));
        QCOMPARE(fileMd5(m_host.path("Servers/x/world.bin")), md5("the old world"));
    }

    // A host that stops answering in the middle of an upload (frozen, not gone): the upload gives up
    // after the idle limit, and the file on the host stays as it was.
    void frozenHostDuringUpload()
    {
        put("Servers/x/world.bin", "the old world");
        // A size of its own, as in interruptedWrite, so the pgrep pattern finds only this upload's
        // head.
        const qint64 size = 32 * 1024 * 1024 + 7;
        const QByteArray data = randomBytes(size, 6);

        TestSession session;
        QString error;
        QVERIFY2(session.open(m_host, &error), qPrintable(error));
        // The limit is 30 s; a few seconds show the same.
        session.exec->SetIdleLimit(4000);
        // Past the channel window: the host's head is reading by then.
        GatedRunner::Hold gate;
        gate.holdAt = 4 * 1024 * 1024;
        GatedRunner runner(*session.runner, gate);
        RemoteFiles files(runner);
        QByteArray sshd;
        QTimer act;
        act.setInterval(10);
        connect(&act, &QTimer::timeout, [&] {
            if (!gate.held || gate.released)
                return;
            // The session's sshd, the parent of the shell that runs the receiving head.
            m_host.shell(QString("p=$(pgrep -u \"$(id -u)\" -f '^head -c %1$') && s=$(ps -o ppid= -p $p) && "
                                 "d=$(ps -o ppid= -p $s) && kill -STOP $d && echo $d")
                             .arg(size),
                         &sshd);
            // The gate is released right after SIGSTOP, so the client keeps sending into a host
            // that no longer reads.
            gate.released = true;
        });
        act.start();
        // Should the upload never give up, the host wakes after a minute, so that the test ends.
        QTimer::singleShot(60000, [&] { m_host.shell("kill -CONT " + QString::fromLatin1(sshd.trimmed())); });
        const bool ok = files.WriteFileStream("~/Servers/x/world.bin", data);
        act.stop();
        // An empty pid means the chain wasn't found and the host was never frozen; the upload's
        // error is shown for context.
        QVERIFY2(!sshd.trimmed().isEmpty(), qPrintable(files.LastError()));
        // The sshd is woken before the remaining checks, so a failing check below doesn't leave it
        // stopped.
        QCOMPARE(m_host.shell("kill -CONT " + QString::fromLatin1(sshd.trimmed())), 0);
        QVERIFY(!ok);
        QVERIFY2(files.LastError().contains("Timed out"), qPrintable(files.LastError()));
        // The timeout counts as one server error, unlike the kills in interruptedWrite.
        QCOMPARE(session.runner->ServerErrorCount(), 1);
        QVERIFY2(settlesTo("~/Servers/x", "world.bin"), qPrintable(listing("~/Servers/x")));
        QCOMPARE(fileMd5(m_host.path("Servers/x/world.bin")), md5("the old world"));
    }

    // A download whose reading ends early on the host (its cat ended by a signal, the file cut
    // short meanwhile) fails and leaves what it would have replaced as it was.
    void downloadCutShort_data()
    {
        QTest::addColumn<QString>("action"); // $p: the host's cat, $f: the file it reads
        QTest::addColumn<bool>("toFile");
        QTest::newRow("cat terminated, to a file") << "kill -TERM $p" << true;
        QTest::newRow("cat killed, into memory") << "kill -KILL $p" << false;
        QTest::newRow("file cut short, to a file") << "truncate -s 100000 \"$f\"" << true;
        QTest::newRow("file cut short, into memory") << "truncate -s 100000 \"$f\"" << false;
    }

    void downloadCutShort()
    {
        QFETCH(QString, action);
        QFETCH(bool, toFile);
        // A 16 MiB file, so the cut at one megabyte leaves most of it unread.
        QCOMPARE(m_host.shell("head -c 16777216 /dev/urandom > ~/Servers/x/cut.bin"), 0);
        QTemporaryDir local;
        QFile keep(local.filePath("keep.bin"));
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.write("old");
        keep.close();

        GatedRunner::Hold gate;
        gate.holdAt = 1024 * 1024;
        GatedRunner runner(*m_session.runner, gate);
        RemoteFiles files(runner);
        int actionResult = -1;
        QTimer act;
        act.setInterval(10);
        connect(&act, &QTimer::timeout, [&] {
            if (!gate.held || gate.released)
                return;
            // The pattern matches only a cat of this file; [.] makes the dot literal.
            actionResult = m_host.shell(
                "f=~/Servers/x/cut.bin && p=$(pgrep -u \"$(id -u)\" -f '^cat -- .*/Servers/x/cut[.]bin$') && " +
                action);
            QThread::msleep(300);
            gate.released = true;
        });
        act.start();
        QByteArray data = "old";
        const bool ok = toFile ? files.Download("~/Servers/x/cut.bin", keep.fileName())
                               : files.LoadFileStream("~/Servers/x/cut.bin", data);
        act.stop();
        QCOMPARE(actionResult, 0);
        QVERIFY(!ok);
        QVERIFY(!files.LastError().isEmpty());
        // A cat ended early or a shortened file is reported as a failed download, with no server
        // error.
        QCOMPARE(m_session.runner->ServerErrorCount(), 0);
        // Both destinations start as "old", so the test can see that a failed download changed
        // neither.
        QCOMPARE(data, QByteArray("old"));
        QVERIFY(keep.open(QIODevice::ReadOnly));
        QCOMPARE(keep.readAll(), QByteArray("old"));
        // QDir::Hidden lists dot files too, so a partial download left beside keep.bin would show.
        QCOMPARE(QDir(local.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.bin"});
    }

    // More bytes than the size announced are no copy of the file either (a file whose size says 0).
    void downloadLongerThanAnnounced()
    {
        RemoteFiles files(*m_session.runner);
        QByteArray data = "old";
        QVERIFY(!files.LoadFileStream("/proc/version", data));
        // The error quotes the announced size, here 0, which reading /proc/version always goes
        // past.
        QVERIFY2(files.LastError().contains("of the 0 bytes"), qPrintable(files.LastError()));
        QCOMPARE(data, QByteArray("old"));
    }

    void downloadFolder()
    {
        RemoteFiles files(*m_session.runner);
        QTemporaryDir local;
        // The world travels as world.zip, made in a folder of its own and removed afterwards.
        GatedRunner::Hold gate;
        GatedRunner runner(*m_session.runner, gate);
        QString during;
        // Runs before the stream starts, when the archive already exists on the host, and records
        // what the temporary folder holds then.
        runner.BeforeStream = [&](const QString&) {
            QByteArray out;
            m_host.shell("cd ~/Servers/Data/Temp && ls -d */*", &out);
            during = QString::fromUtf8(out).trimmed();
        };
        RemoteFiles gated(runner);
        QVERIFY(gated.DownloadFolder("~/Servers/lobby/world/", local.filePath("world.zip")));
        // Exactly one folder, download- plus 16 hex digits, holding world.zip.
        QVERIFY2(QRegularExpression("^download-[0-9a-f]{16}/world\\.zip$").match(during).hasMatch(),
                 qPrintable(during));
        // After the download the temporary folder is empty again.
        QCOMPARE(listing("~/Servers/Data/Temp"), QString());
        QProcess unzip;
        // unzip -Z1 prints one entry name per line.
        unzip.start("unzip", {"-Z1", local.filePath("world.zip")});
        QVERIFY(unzip.waitForFinished());
        const QStringList entries = QString::fromUtf8(unzip.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QVERIFY(entries.contains("level.dat"));
        QVERIFY(entries.contains("region/r.0.0.mca"));
        // Entries are relative to the folder's contents, with no world/ or ./ prefix.
        for (const QString& entry : entries)
            QVERIFY2(!entry.startsWith("world/") && !entry.startsWith("./"), qPrintable(entry));
    }

    void uploadFolder()
    {
        QTemporaryDir local;
        QVERIFY(QDir(local.path()).mkpath("content/region"));
        QFile level(local.filePath("content/level.dat"));
        QVERIFY(level.open(QIODevice::WriteOnly));
        level.write(randomBytes(5000, 9));
        level.close();
        // The copy gives r.0.0.mca the same digest as level.dat, which the check after the upload
        // relies on.
        QVERIFY(QFile::copy(level.fileName(), local.filePath("content/region/r.0.0.mca")));
        QProcess zip;
        zip.setWorkingDirectory(local.filePath("content"));
        // The archive's name has a space, so quoting of the local name is exercised.
        zip.start("zip", {"-r", local.filePath("new world.zip"), "level.dat", "region"});
        QVERIFY(zip.waitForFinished());
        QCOMPARE(zip.exitCode(), 0);

        RemoteFiles files(*m_session.runner);
        QVERIFY2(files.UploadFolder(local.filePath("new world.zip"), "~/Servers/x/world/"),
                 qPrintable(files.LastError()));
        QCOMPARE(fileMd5(m_host.path("Servers/x/world/region/r.0.0.mca")), fileMd5(level.fileName()));
        QCOMPARE(listing("~/Servers/Data/Temp"), QString());

        // Not an archive: the unpacking fails, the archive still goes.
        QFile broken(local.filePath("broken.zip"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a zip file");
        broken.close();
        // A file that isn't a zip makes the upload fail, yet the empty listing shows the uploaded
        // archive was still removed.
        QVERIFY(!files.UploadFolder(broken.fileName(), "~/Servers/x/other/"));
        QCOMPARE(listing("~/Servers/Data/Temp"), QString());
        // A missing local archive fails too and leaves nothing in Temp.
        QVERIFY(!files.UploadFolder(local.filePath("missing.zip"), "~/Servers/x/other/"));
        QCOMPARE(listing("~/Servers/Data/Temp"), QString());
    }

    // unzip takes the archive's name as a wildcard; the archive named is the one unpacked, alone.
    void unzipTakesTheNameLiterally_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("neighbour");
        QTest::newRow("brackets") << "[ab].zip"
                                  << "a.zip";
        QTest::newRow("star") << "x*.zip"
                              << "xy.zip";
        QTest::newRow("question mark") << "q?.zip"
                                       << "qq.zip";
        QTest::newRow("brackets in the folder too") << "[1.20] mod.zip"
                                                    << "1.zip";
    }

    void unzipTakesTheNameLiterally()
    {
        QFETCH(QString, archive);
        QFETCH(QString, neighbour);
        // The row with a space also puts the archive in a folder named [v], so a bracket in the
        // folder path is covered as well.
        const QString folder = archive.contains(' ') ? "~/Servers/x/[v]" : "~/Servers/x";
        // Read as a wildcard, each archive's name matches its neighbour and not itself; for
        // example "[ab].zip" matches "a.zip". Unpacking the wrong one would produce wrong.txt.
        QCOMPARE(m_host.shell("mkdir -p " + QuotePath(folder) + " && cd " + QuotePath(folder) +
                              " && echo right > right.txt && echo wrong > wrong.txt" + " && zip -q " +
                              QuotePath(archive) + " right.txt && zip -q " + QuotePath(neighbour) +
                              " wrong.txt && rm right.txt wrong.txt"),
                 0);
        RemoteFiles files(*m_session.runner);
        QVERIFY2(files.UnzipFile(folder + "/" + archive, "~/Servers/x/out"), qPrintable(files.LastError()));
        // right.txt alone shows that the named archive, and only that one, was unpacked.
        QCOMPARE(listing("~/Servers/x/out"), QString("right.txt"));
    }

    void downloadFile_data()
    {
        QTest::addColumn<QString>("target"); // on the responder; a full URL when it has a scheme
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("content"); // what the destination holds afterwards
        QTest::newRow("file") << "/server.jar" << true << QByteArray("JAR BYTES\x01\x02", 11);
        QTest::newRow("error page is a failure") << "/missing.jar" << false << QByteArray("old");
        QTest::newRow("redirect is followed") << "/moved.jar" << true << QByteArray("JAR BYTES\x01\x02", 11);
        // The responder's echo path answers with the request target, so the saved file equals the
        // address only if it reached the responder unchanged, with no shell expansion.
        QTest::newRow("address is one value") << "/echo?a=$(touch%20~/pwned)&b=`id`;c='d'|e>f<g" << true
                                              << QByteArray("/echo?a=$(touch%20~/pwned)&b=`id`;c='d'|e>f<g");
        // Braces and brackets would otherwise be curl URL globbing, which could fetch several
        // addresses.
        QTest::newRow("brackets and braces are no ranges")
            << "/echo?v=[1-3]&w={a,b}" << true << QByteArray("/echo?v=[1-3]&w={a,b}");
        QTest::newRow("local files are not fetched") << "file:///etc/passwd" << false << QByteArray("old");
        // An address beginning with '-' must not be read as a curl option; -o would have written
        // /tmp/pwned.
        QTest::newRow("option-like address") << "-o/tmp/pwned" << false << QByteArray("old");
    }

    void downloadFile()
    {
        QFETCH(QString, target);
        QFETCH(bool, ok);
        QFETCH(QByteArray, content);
        HttpResponder web;
        web.answer("/server.jar", {200, QByteArray("JAR BYTES\x01\x02", 11), {}});
        web.answer("/moved.jar", {302, "moved", "Location: /server.jar\r\n"});
        // Rows starting with '/' are paths on the local responder; the others are passed through
        // as whole URLs.
        const QString url = target.startsWith('/') ? web.url(target) : target;
        // The apostrophe, space and parentheses test quoting of the destination, and "old" shows
        // whether a failed download left it alone.
        put("Servers/x/it's (1).jar", "old");

        RemoteFiles files(*m_session.runner);
        QVERIFY2(files.DownloadFile(url, "~/Servers/x/it's (1).jar") == ok, qPrintable(files.LastError()));
        if (!ok)
            QVERIFY2(files.LastError().contains("curl: ("), qPrintable(files.LastError()));
        QFile saved(m_host.path("Servers/x/it's (1).jar"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), content);
        QCOMPARE(listing("~/Servers/x"), QString("it's (1).jar"));
        // Neither file may exist, so no part of an address ran as a command or option.
        QVERIFY(!QFileInfo::exists(m_host.path("pwned")));
        QVERIFY(!QFileInfo::exists("/tmp/pwned"));
    }

    void downloadFileMakesNewFileWithUsualPermissions()
    {
        HttpResponder web;
        web.answer("/a.jar", {200, "jar", {}});
        RemoteFiles files(*m_session.runner);
        QVERIFY(files.DownloadFile(web.url("/a.jar"), "~/Servers/x/a.jar"));
        QByteArray mode;
        m_host.shell("stat -c %a ~/Servers/x/a.jar", &mode);
        // 644: owner read and write, everyone else read only.
        QCOMPARE(mode.trimmed(), QByteArray("644"));
    }
};

// Runs the tests under a QCoreApplication with no GUI, whose event processing the QTimer callbacks
// above need.
QTEST_GUILESS_MAIN(RemoteFilesTransferTest)
#include "RemoteFilesTransferTest.moc"
