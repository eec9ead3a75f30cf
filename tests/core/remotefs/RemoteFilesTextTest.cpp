/*
 * Exercises whole-file text I/O on the host through RemoteFiles: UTF-8 round trips, byte-for-byte
 * reading of files that are not UTF-8 and writing them back in that encoding, appends, permission
 * bits, symbolic links and temporary files. Fixtures are made with host shell commands in
 * ~/Servers/t, which init recreates empty before each test. Results are checked as raw bytes
 * through m_host.path. folderListing proves that writes leave no extra files beside the target.
 * The encoding tests depend on call order: LoadFileText on a path decides how the next
 * WriteFileText or AppendFileText to that path encodes text.
 */
#include "core/remotefs/RemoteFiles.h"
#include "core/remotefs/ShellQuote.h"
#include "TestSession.h"

#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <memory>

// Whole text files on the host: UTF-8 both ways, files that are not UTF-8 read byte for byte,
// replacing writes that never leave half a file, appends that stay appends.
class RemoteFilesTextTest : public QObject
{
    Q_OBJECT

private:
    TestHost m_host;
    TestSession m_session;
    std::unique_ptr<RemoteFiles> m_files;

    QByteArray localRead(const QString& relative) const
    {
        QFile file(m_host.path(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Writes a fixture file as the host user, so that the host can change it afterwards.
    void put(const QString& relative, const QByteArray& bytes) const
    {
        // The bytes cross the shell as base64, so NUL, high bytes and quotes arrive exactly; the
        // shell user writes the file, so the host can change it later.
        QCOMPARE(m_host.shell("printf %s " + QString::fromLatin1(bytes.toBase64()) + " | base64 -d > " +
                              QuotePath("~/" + relative)),
                 0);
    }

    QString mode(const QString& relative) const
    {
        QByteArray out;
        // Octal permission bits only, such as "755", trimmed of stat's line feed.
        m_host.shell("stat -c %a " + QuotePath("~/" + relative), &out);
        return QString::fromLatin1(out).trimmed();
    }

    QString folderListing() const
    {
        QByteArray out;
        // Sorted names, dot files included, joined by spaces: any leftover temporary file from a
        // write shows here.
        m_host.shell("cd ~/Servers/t && ls -A | LC_ALL=C sort | tr '\\n' ' '", &out);
        return QString::fromUtf8(out).trimmed();
    }

private slots:
    void initTestCase()
    {
        QString error;
        if (!TestHost::load(m_host, &error) || !m_session.open(m_host, &error))
            QFAIL(qPrintable(error));
        m_files = std::make_unique<RemoteFiles>(*m_session.runner);
    }

    void init() { QCOMPARE(m_host.shell("rm -rf ~/Servers/t && mkdir ~/Servers/t"), 0); }

    void cleanupTestCase() { m_host.shell("rm -rf ~/Servers/t"); }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << "motd=A Minecraft Server\n";
        QTest::newRow("chat and names outside any single-byte code page")
            << QString::fromUtf8("§aWelcome 世界 😀 Ñandú ø Привет\n");
        QTest::newRow("carriage returns stay") << "a\r\nb\r\n";
        // The byte-order mark is kept as a U+FEFF character on read and written back, not
        // stripped.
        QTest::newRow("byte-order mark stays") << QString(QChar(0xFEFF)) + "bom";
        QTest::newRow("shell syntax is only text") << "$HOME `id` $(id) \\n %1 '\"\n";
        QTest::newRow("no final line feed") << "x";
        QTest::newRow("empty") << "";
    }

    void roundTrip()
    {
        QFETCH(QString, text);
        QVERIFY(m_files->WriteFileText("~/Servers/t/file.txt", text));
        QCOMPARE(localRead("Servers/t/file.txt"), text.toUtf8());
        QCOMPARE(m_files->LoadFileText("~/Servers/t/file.txt"), text);
        // Only file.txt remains, so the replacing write left no temporary file.
        QCOMPARE(folderListing(), QString("file.txt"));
    }

    void notUtf8IsReadByteForByte()
    {
        // The explicit length keeps the embedded \x00 and the bytes after it in the array.
        const QByteArray bytes("\xe9t\xe9 caf\xe9 \x00\xff\x80\n", 14);
        put("Servers/t/latin1.txt", bytes);
        const QString text = m_files->LoadFileText("~/Servers/t/latin1.txt");
        // One character per byte, with no byte dropped, merged or replaced.
        QCOMPARE(text.size(), bytes.size());
        QCOMPARE(text, QString::fromLatin1(bytes));
    }

    // A file that is not UTF-8 goes back in the encoding it was read with: the same bytes when the
    // text is unedited, edits in that encoding, and a character it cannot hold refused.
    void keepsTheEncodingItWasReadWith_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("added"); // to the text read, before it goes back
        QTest::addColumn<bool>("append");   // AppendFileText of added alone instead of a write
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("unedited café") << QByteArray("caf\xe9\n") << "" << false << true << QByteArray("caf\xe9\n");
        QTest::newRow("unedited high bytes and carriage return")
            << QByteArray("\xa0\xff\x80\x93x\x94\r\n") << "" << false << true
            << QByteArray("\xa0\xff\x80\x93x\x94\r\n");
        // ü fits in Latin-1 as the byte \xfc, so the edit goes back in that encoding.
        QTest::newRow("edited with a character Latin-1 holds")
            << QByteArray("caf\xe9\n") << QString::fromUtf8("ü") << false << true << QByteArray("caf\xe9\n\xfc");
        QTest::newRow("appended to") << QByteArray("caf\xe9\n") << QString::fromUtf8("ü") << true << true
                                     << QByteArray("caf\xe9\n\xfc");
        // € has no Latin-1 byte: the write or append is refused and the file keeps its old bytes.
        QTest::newRow("edited with a character Latin-1 cannot hold")
            << QByteArray("caf\xe9\n") << QString::fromUtf8("€") << false << false << QByteArray("caf\xe9\n");
        QTest::newRow("appended with a character Latin-1 cannot hold")
            << QByteArray("caf\xe9\n") << QString::fromUtf8("€") << true << false << QByteArray("caf\xe9\n");
    }

    void keepsTheEncodingItWasReadWith()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, added);
        QFETCH(bool, append);
        QFETCH(bool, ok);
        QFETCH(QByteArray, after);
        put("Servers/t/file.txt", before);
        const QString text = m_files->LoadFileText("~/Servers/t/file.txt");
        // The fixture has invalid UTF-8, so it reads as Latin-1, one character per byte.
        QCOMPARE(text, QString::fromLatin1(before));
        if (append)
            QCOMPARE(m_files->AppendFileText("~/Servers/t/file.txt", added, false), ok);
        else
            QCOMPARE(m_files->WriteFileText("~/Servers/t/file.txt", text + added), ok);
        QCOMPARE(localRead("Servers/t/file.txt"), after);
        if (!ok)
            QVERIFY2(m_files->LastError().contains(QString::fromUtf8("cannot hold the character \"€\"")),
                     qPrintable(m_files->LastError()));
    }

    // The encoding is the one of the last read of the path; a path not read, or no longer there, is
    // written as UTF-8.
    void encodingFollowsTheLastRead()
    {
        const QString path = "~/Servers/t/file.txt";
        const QString cafe = QString::fromUtf8("café");
        put("Servers/t/file.txt", "caf\xe9");
        m_files->LoadFileText(path);
        // The file now holds UTF-8, and reading it again replaces the Latin-1 remembered from the
        // first read.
        put("Servers/t/file.txt", "caf\xc3\xa9");
        QCOMPARE(m_files->LoadFileText(path), cafe);
        QVERIFY(m_files->WriteFileText(path, cafe));
        // Written as UTF-8 (\xc3\xa9), following the latest read, not the first.
        QCOMPARE(localRead("Servers/t/file.txt"), QByteArray("caf\xc3\xa9"));

        put("Servers/t/file.txt", "caf\xe9");
        m_files->LoadFileText(path);
        QCOMPARE(m_host.shell("rm ~/Servers/t/file.txt"), 0);
        // Reading the now-missing file gives empty text and drops the Latin-1 remembered for this
        // path.
        QCOMPARE(m_files->LoadFileText(path), QString());
        QVERIFY(m_files->WriteFileText(path, cafe));
        QCOMPARE(localRead("Servers/t/file.txt"), QByteArray("caf\xc3\xa9"));
        // A path never read is written as UTF-8.
        QVERIFY(m_files->WriteFileText("~/Servers/t/other.txt", cafe));
        QCOMPARE(localRead("Servers/t/other.txt"), QByteArray("caf\xc3\xa9"));
    }

    void missingFileReadsEmpty()
    {
        QCOMPARE(m_files->LoadFileText("~/Servers/t/missing"), QString());
        QByteArray data("untouched");
        // On failure LoadFileStream leaves the caller's buffer as it was and reports false.
        QVERIFY(!m_files->LoadFileStream("~/Servers/t/missing", data));
        QCOMPARE(data, QByteArray("untouched"));
        QVERIFY(m_files->LastError().startsWith("Error Code1: "));
    }

    void append_data()
    {
        QTest::addColumn<QByteArray>("before"); // "<missing>" for no file
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("newLine");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("missing file is created") << QByteArray("<missing>") << "x" << false << QByteArray("x");
        // The new-line flag puts a line feed before the data even when there is no file or it is
        // empty, so the first line stays empty.
        QTest::newRow("new line to a missing file") << QByteArray("<missing>") << "x" << true << QByteArray("\nx");
        QTest::newRow("new line to an empty file leaves an empty first line")
            << QByteArray() << "x" << true << QByteArray("\nx");
        QTest::newRow("new line after a last line without line feed")
            << QByteArray("a") << "b" << true << QByteArray("a\nb");
        // Without the flag nothing is added between the old and the new text.
        QTest::newRow("without new line") << QByteArray("a\n") << "b" << false << QByteArray("a\nb");
        QTest::newRow("UTF-8") << QByteArray("a") << QString::fromUtf8("ü😀") << false
                               << QByteArray("a\xc3\xbc\xf0\x9f\x98\x80");
        QTest::newRow("nothing to append") << QByteArray("a") << "" << false << QByteArray("a");
    }

    void append()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, data);
        QFETCH(bool, newLine);
        QFETCH(QByteArray, after);
        // "<missing>" rows leave the file absent, so the append must create it.
        if (before != "<missing>")
            put("Servers/t/log.txt", before);
        QVERIFY(m_files->AppendFileText("~/Servers/t/log.txt", data, newLine));
        QCOMPARE(localRead("Servers/t/log.txt"), after);
        // Appending leaves no temporary file beside the log.
        QCOMPARE(folderListing(), QString("log.txt"));
    }

    void appendsStayAppends()
    {
        // A reader holding the file open sees the new line in the same file (no replacement).
        QCOMPARE(m_host.shell("printf 'one\\n' > ~/Servers/t/chat.log && ln ~/Servers/t/chat.log ~/Servers/t/twin"), 0);
        QVERIFY(m_files->AppendFileText("~/Servers/t/chat.log", "two", false));
        QCOMPARE(localRead("Servers/t/twin"), QByteArray("one\ntwo"));
    }

    void writeKeepsPermissionBits_data()
    {
        QTest::addColumn<QString>("before"); // empty: no file yet
        QTest::addColumn<QString>("after");
        QTest::newRow("service script stays executable") << "755"
                                                         << "755";
        QTest::newRow("private file stays private") << "600"
                                                    << "600";
        // 644 is what the host's umask gives a new file here; the other rows require existing bits
        // to survive a replacing write.
        QTest::newRow("new file follows the umask") << ""
                                                    << "644";
    }

    void writeKeepsPermissionBits()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        if (!before.isEmpty())
            QCOMPARE(m_host.shell("printf old > ~/Servers/t/run.sh && chmod " + before + " ~/Servers/t/run.sh"), 0);
        QVERIFY(m_files->WriteFileText("~/Servers/t/run.sh", "#!/bin/sh\n"));
        QCOMPARE(mode("Servers/t/run.sh"), after);
        QCOMPARE(localRead("Servers/t/run.sh"), QByteArray("#!/bin/sh\n"));
    }

    void writeThroughSymbolicLink()
    {
        QCOMPARE(m_host.shell("mkdir ~/Servers/t/real && printf old > ~/Servers/t/real/a.txt && "
                              "ln -s real/a.txt ~/Servers/t/link.txt"),
                 0);
        QVERIFY(m_files->WriteFileText("~/Servers/t/link.txt", "new"));
        // The link stays a link, and the new bytes go to its target rather than replacing the link
        // with a regular file.
        QVERIFY(QFileInfo(m_host.path("Servers/t/link.txt")).isSymLink());
        QCOMPARE(localRead("Servers/t/real/a.txt"), QByteArray("new"));
        QCOMPARE(folderListing(), QString("link.txt real"));
    }

    void writeIntoMissingFolderFails()
    {
        QVERIFY(!m_files->WriteFileText("~/Servers/t/none/file.txt", "x"));
        QVERIFY(m_files->LastError().startsWith("Error Code1: "));
        QVERIFY(!m_files->AppendFileText("~/Servers/t/none/file.txt", "x", false));
        // A failed write or append into a missing folder creates neither the folder nor a
        // temporary file.
        QCOMPARE(folderListing(), QString());
    }

    // Temporary files of writes that were killed outright go with a later write in the same folder
    // once they are a day old; younger ones may belong to a write still under way.
    void staleTemporaryFilesGo()
    {
        // Three temporary names: one for a.txt made two days old, one for b.txt and one with
        // another base name, both fresh. Only the old one must go.
        QCOMPARE(m_host.shell("cd ~/Servers/t && : > .a.txt.velmora-AbC123 && touch -d '2 days ago' "
                              ".a.txt.velmora-AbC123 && : > .b.txt.velmora-XyZ789 && : > .keep.velmora-1"),
                 0);
        QVERIFY(m_files->WriteFileText("~/Servers/t/a.txt", "a"));
        // The fresh temporary files stay, because they may belong to writes still running.
        QCOMPARE(folderListing(), QString(".b.txt.velmora-XyZ789 .keep.velmora-1 a.txt"));
    }
};

QTEST_GUILESS_MAIN(RemoteFilesTextTest)
#include "RemoteFilesTextTest.moc"
