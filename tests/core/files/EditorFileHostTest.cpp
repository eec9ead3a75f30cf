/*
 * Checks EditorFile against the test host: loading a server file through RemoteFiles, saving it
 * back, and the cases in which it refuses or reads nothing. file() builds each EditorFile with a
 * path under Top and Top itself as the folder it must stay in. Load comes before Save, and passing
 * true as Save's second argument writes over a change made on the host. Session, counter and
 * RemoteFiles live for the whole class; init resets the tree, rewrites eula.txt and zeroes the
 * counter, so the counts taken in a test are its own.
 */
#include "core/files/EditorFile.h"
#include "core/files/EditorText.h"
#include "core/remotefs/RemoteFiles.h"
#include "CountingRunner.h"
#include "TestSession.h"

#include <QtTest>

#include <memory>

// A file open in the editor against the test host: read in one command, saved with line feeds in
// the encoding it came in, never over someone else's change without asking, never through a link
// out of the server folder; large and binary files are not read at all.
class EditorFileHostTest : public QObject
{
    Q_OBJECT

private:
    TestHost m_host;
    TestSession m_session;
    std::unique_ptr<CountingRunner> m_counter;
    std::unique_ptr<RemoteFiles> m_files;

    // Both the folder the files live in and the folder they may not leave.
    static constexpr const char* Top = "~/Servers/lobby";

    // The argument is a full host path such as ~/Servers/lobby/eula.txt, expanded by the host
    // shell.
    QByteArray read(const QString& relative) const
    {
        QByteArray out;
        m_host.shell("cat " + relative, &out);
        return out;
    }

    EditorFile file(const QString& name) { return EditorFile(*m_files, QString(Top) + "/" + name, Top); }

private slots:
    void initTestCase()
    {
        QString error;
        if (!TestHost::load(m_host, &error) || !m_session.open(m_host, &error))
            QFAIL(qPrintable(error));
        m_counter = std::make_unique<CountingRunner>(*m_session.runner);
        m_files = std::make_unique<RemoteFiles>(*m_counter);
    }

    void init()
    {
        QVERIFY(m_host.resetTree());
        // Several tests expect exactly this eula.txt.
        QCOMPARE(m_host.shell("printf 'eula=true\\n' > ~/Servers/lobby/eula.txt"), 0);
        m_counter->reset();
    }

    // Removes the folder that linkOutIsRefused makes outside ~/Servers.
    void cleanupTestCase() { m_host.shell("rm -rf ~/outside"); }

    void crlfSavedAsLf()
    {
        // Lines end in CR LF on the host.
        QCOMPARE(m_host.shell("printf 'motd=Hi\\r\\npvp=true\\r\\n' > ~/Servers/lobby/crlf.properties"), 0);
        EditorFile edited = file("crlf.properties");
        const Result<TEditorLoad> loaded = edited.Load();
        QVERIFY(loaded.ok());
        // Reading takes one command.
        QCOMPARE(m_counter->count(), 1);
        QCOMPARE(loaded.value().Content, TEditorLoad::Text);
        QString shown = EditorText::ForDisplay(loaded.value().File.Text);
        QCOMPARE(shown, QString("motd=Hi\npvp=true\n"));
        shown.replace("Hi", "Ho");
        // ForSave keeps the line feeds, so the file now ends its lines with LF only.
        QVERIFY(edited.Save(EditorText::ForSave(shown)).ok());
        QCOMPARE(read("~/Servers/lobby/crlf.properties"), QByteArray("motd=Ho\npvp=true\n"));
        // Saved twice: the second save knows the first one's bytes.
        QVERIFY(edited.Save("motd=Hu\n").ok());
        QCOMPARE(read("~/Servers/lobby/crlf.properties"), QByteArray("motd=Hu\n"));
    }

    void encodingKept()
    {
        // Octal 351 is the byte 0xE9, which is é in Latin-1 and not valid UTF-8 on its own, so
        // Load reports Latin1.
        QCOMPARE(m_host.shell("printf 'motd=Caf\\351\\n' > ~/Servers/lobby/latin.txt"), 0);
        EditorFile edited = file("latin.txt");
        const Result<TEditorLoad> loaded = edited.Load();
        QVERIFY(loaded.ok());
        QCOMPARE(loaded.value().File.Encoding, TTextEncoding::Latin1);
        // Saved in Latin-1, é goes back as the single byte 0xE9.
        QVERIFY(edited.Save(QString::fromUtf8("motd=Café!\n")).ok());
        QCOMPARE(read("~/Servers/lobby/latin.txt"), QByteArray("motd=Caf\xe9!\n"));
        // ✓ has no Latin-1 byte, so the save fails and the file keeps its last content.
        const Result<> cannot = edited.Save(QString::fromUtf8("motd=✓\n"));
        QCOMPARE(cannot.status(), TResultStatus::Failed);
        QCOMPARE(read("~/Servers/lobby/latin.txt"), QByteArray("motd=Caf\xe9!\n"));
    }

    void changedOnTheHost()
    {
        EditorFile edited = file("eula.txt");
        QVERIFY(edited.Load().ok());
        // echo adds a line feed, so the file holds eula=false followed by LF.
        QCOMPARE(m_host.shell("echo 'eula=false' > ~/Servers/lobby/eula.txt"), 0);
        const Result<> saved = edited.Save("eula=true\n# mine\n");
        // The file changed after it was loaded, so Save reports a conflict and writes nothing.
        QVERIFY(saved.conflict());
        QCOMPARE(read("~/Servers/lobby/eula.txt"), QByteArray("eula=false\n"));
        // Passing true writes over the change.
        QVERIFY(edited.Save("eula=true\n# mine\n", true).ok());
        QCOMPARE(read("~/Servers/lobby/eula.txt"), QByteArray("eula=true\n# mine\n"));
    }

    void saveFailureIsReported()
    {
        EditorFile edited = file("eula.txt");
        QVERIFY(edited.Load().ok());
        // Makes the server folder read-only; permission is given back before the checks, so a
        // failing check cannot leave the folder that way.
        QCOMPARE(m_host.shell("chmod a-w ~/Servers/lobby"), 0);
        const Result<> saved = edited.Save("eula=false\n");
        m_host.shell("chmod u+w ~/Servers/lobby");
        QCOMPARE(saved.status(), TResultStatus::Failed);
        QCOMPARE(saved.title(), QString("Save Error"));
        QCOMPARE(read("~/Servers/lobby/eula.txt"), QByteArray("eula=true\n"));
    }

    // too large is 5,000,000 bytes of 'a'; level.dat is gzip data; late.txt holds 70,000 'a' bytes
    // followed by one NUL.
    void notReadAtAll_data()
    {
        QTest::addColumn<QString>("prepare");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("content");
        QTest::newRow("too large") << "head -c 5000000 /dev/zero | tr '\\0' a > ~/Servers/lobby/big.log"
                                   << "big.log" << int(TEditorLoad::TooLarge);
        QTest::newRow("level.dat (gzip)") << "true"
                                          << "world/level.dat" << int(TEditorLoad::Binary);
        QTest::newRow("NUL after the probe") << "{ head -c 70000 /dev/zero | tr '\\0' a; printf '\\0'; } > "
                                                "~/Servers/lobby/late.txt"
                                             << "late.txt" << int(TEditorLoad::Binary);
    }

    void notReadAtAll()
    {
        QFETCH(QString, prepare);
        QFETCH(QString, name);
        QFETCH(int, content);
        QCOMPARE(m_host.shell(prepare), 0);
        EditorFile edited = file(name);
        const Result<TEditorLoad> loaded = edited.Load();
        QVERIFY(loaded.ok());
        // Neither kind is read into the editor, yet finding that out takes one command.
        QCOMPARE(int(loaded.value().Content), content);
        QVERIFY(loaded.value().File.Text.isEmpty());
        QCOMPARE(m_counter->count(), 1);
        // The size is still reported for a file too large to load.
        if (content == TEditorLoad::TooLarge)
            QCOMPARE(loaded.value().Size, qint64(5000000));
    }

    void linkOutIsRefused()
    {
        // s.txt is a link to a file outside ~/Servers; ~/e.txt is a copy of eula.txt, also
        // outside.
        QCOMPARE(m_host.shell("mkdir -p ~/outside && echo secret > ~/outside/s.txt && "
                              "ln -s ~/outside/s.txt ~/Servers/lobby/s.txt && cp ~/Servers/lobby/eula.txt ~/e.txt"),
                 0);
        EditorFile link = file("s.txt");
        // Load refuses a link that leads out of Top.
        QVERIFY(link.Load().refused());
        // A file that became a link out after it was loaded is not written through.
        EditorFile edited = file("eula.txt");
        QVERIFY(edited.Load().ok());
        QCOMPARE(m_host.shell("ln -sf ~/e.txt ~/Servers/lobby/eula.txt"), 0);
        // Even a forced save is refused, and the file outside keeps its text.
        QVERIFY(edited.Save("eula=false\n", true).refused());
        QCOMPARE(read("~/e.txt"), QByteArray("eula=true\n"));
        m_host.shell("rm ~/e.txt");
    }

    void createdFile()
    {
        // An empty file made on the host; SetCreated lets it be saved without a Load, in one
        // command.
        QCOMPARE(m_host.shell(": > ~/Servers/lobby/new.txt"), 0);
        EditorFile edited = file("new.txt");
        edited.SetCreated();
        QVERIFY(edited.Save("hello\n").ok());
        QCOMPARE(m_counter->count(), 1);
        QCOMPARE(read("~/Servers/lobby/new.txt"), QByteArray("hello\n"));
    }
};

QTEST_GUILESS_MAIN(EditorFileHostTest)
#include "EditorFileHostTest.moc"
