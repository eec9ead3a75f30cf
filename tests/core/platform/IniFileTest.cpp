/*
 * Checks IniFile round trips through one file in a temporary folder. A case writes raw bytes or
 * values and loads them with IniFile, then reads them back with ReadString. It saves and compares
 * the saved bytes exactly, then loads the file again with a fresh IniFile to confirm the values
 * survive. The rows cover values that need quotes: blanks at either end, a leading tab, quotes at
 * both ends, and a key and value that together could pass for a section line. Each case starts
 * with no file, because init removes it first.
 */
#include "core/platform/IniFile.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Returns "<missing>" when the file cannot be opened, so a comparison against expected content
// fails visibly instead of matching empty bytes.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// True only when the file opened and every byte was written, so a short write fails the QVERIFY
// that calls it.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// Values keep every character through a load and a save, and a value never becomes a section.
class IniFileTest : public QObject
{
    Q_OBJECT

private:
    // Every case uses the same config.ini inside this folder; the folder and file go away with the
    // test object.
    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath("config.ini"); }

private slots:
    // Qt calls init before each test function and before each of its data rows, so no row sees a
    // file left by the one before.
    void init() { QFile::remove(path()); }

    // A file saved without changes is the same file; its values read the same afterwards.
    void savedUnchanged_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");

        // Only the outer quotes are stripped; the blanks between them belong to the value.
        QTest::newRow("blanks inside quotes") << QByteArray("[S]\nName=\"  padded  \"\n") << "Name"
                                              << "  padded  ";
        // Inner quotes are not unescaped: ""quoted"" loses only its first and last quote and reads
        // as "quoted".
        QTest::newRow("quotes inside quotes") << QByteArray("[S]\nName=\"\"quoted\"\"\n") << "Name"
                                              << "\"quoted\"";
        QTest::newRow("brackets in key and value") << QByteArray("[S]\n[a=\"b]\"\nNext=1\n") << "[a"
                                                   << "b]";
        // Four quotes minus the outer two leave a value of two quotes.
        QTest::newRow("quoted empty text") << QByteArray("[S]\nName=\"\"\"\"\n") << "Name"
                                           << "\"\"";
    }

    void savedUnchanged()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QVERIFY(writeBytes(path(), file));
        IniFile ini(path());
        QVERIFY(ini.Load());
        QCOMPARE(ini.ReadString("S", key, "<none>"), value);
        QVERIFY(ini.Save());
        // A save with no writes must reproduce the file byte for byte.
        QCOMPARE(readBytes(path()), file);

        IniFile again(path());
        QVERIFY(again.Load());
        QCOMPARE(again.ReadString("S", key, "<none>"), value);
        QCOMPARE(again.ReadString("S", "Next", "<none>"), QString(file.contains("Next") ? "1" : "<none>"));
    }

    // A value written reads back as it was written, and the key after it stays in its section.
    void writtenReadsBack_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("line");

        // Each line column is the exact text the key and value must be saved as.
        QTest::newRow("blanks at both ends") << "Name"
                                             << "  padded  " << QByteArray("Name=\"  padded  \"");
        QTest::newRow("leading tab") << "Name"
                                     << "\tx" << QByteArray("Name=\"\tx\"");
        QTest::newRow("in quotes") << "Name"
                                   << "\"quoted\"" << QByteArray("Name=\"\"quoted\"\"");
        QTest::newRow("two quotes") << "Name"
                                    << "\"\"" << QByteArray("Name=\"\"\"\"");
        QTest::newRow("line that looks like a section") << "[a"
                                                        << "b]" << QByteArray("[a=\"b]\"");
        // The line break becomes a blank. The trailing blank is why the value is quoted: "one\ntwo
        // " is saved as "one two ".
        QTest::newRow("line break") << "Name"
                                    << "one\ntwo " << QByteArray("Name=\"one two \"");
    }

    void writtenReadsBack()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, line);
        IniFile ini(path());
        // The result goes unchecked: init removed the file, so there is nothing to load and the
        // writes start section S from empty.
        ini.Load();
        ini.WriteString("S", key, value);
        // Written after the tested key, so the reload shows whether the tested line pushed Next
        // out of section S.
        ini.WriteString("S", "Next", "1");
        QVERIFY(ini.Save());
        QCOMPARE(readBytes(path()), "[S]\n" + line + "\nNext=1\n");

        IniFile again(path());
        QVERIFY(again.Load());
        QString expected = value;
        // The reloaded value carries a blank where the written value had a line break.
        expected.replace('\n', ' ');
        QCOMPARE(again.ReadString("S", key, "<none>"), expected);
        QCOMPARE(again.ReadString("S", "Next", "<none>"), QString("1"));
    }

    // Values that need no quotes are written bare, as older copies wrote them; an unchanged value
    // keeps its line as it stood.
    void plainValuesStayBare()
    {
        // The width line keeps blanks around its key and value, and A holds a quoted value that
        // needs no quotes.
        QVERIFY(writeBytes(path(), "[S]\n width = 900 \nA=\"x\"\n"));
        IniFile ini(path());
        QVERIFY(ini.Load());
        ini.WriteString("S", "Width", "900");
        ini.WriteString("S", "A", "x");
        ini.WriteString("S", "B", "a=b \"c\" [d]");
        // A lone quote, and B's '=', quotes and brackets, are all written bare.
        ini.WriteString("S", "C", "\"");
        QVERIFY(ini.Save());
        QCOMPARE(readBytes(path()), QByteArray("[S]\n width = 900 \nA=\"x\"\nB=a=b \"c\" [d]\nC=\"\n"));
        ini.WriteString("S", "Width", "901");
        QVERIFY(ini.Save());
        // A changed value rewrites only its own line: the stored key spelling width is kept and
        // the surrounding blanks are dropped.
        QCOMPARE(readBytes(path()), QByteArray("[S]\nwidth=901\nA=\"x\"\nB=a=b \"c\" [d]\nC=\"\n"));
    }
};

QTEST_GUILESS_MAIN(IniFileTest)
#include "IniFileTest.moc"
