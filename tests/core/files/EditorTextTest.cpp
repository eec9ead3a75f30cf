/*
 * Checks EditorText's static helpers without a host. ForDisplay turns CR LF and lone CR into LF,
 * ForSave gives the text to write back, and WordDeleteStart returns where a Ctrl+Backspace
 * deletion begins for a caret position. Both tests are table-driven, and the wordDelete rows mark
 * the caret with '|'.
 */
#include "core/files/EditorText.h"

#include <QtTest>

// The editor's text rules: line breaks in and out, and where Ctrl+Backspace starts deleting.
class EditorTextTest : public QObject
{
    Q_OBJECT

private slots:
    void lineBreaks_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("shown");
        QTest::newRow("CR LF") << "a\r\nb\r\n"
                               << "a\nb\n";
        QTest::newRow("lone CR") << "a\rb"
                                 << "a\nb";
        QTest::newRow("mixed") << "a\r\n\rb\nc"
                               << "a\n\nb\nc";
        // The first CR is a lone break and the CR LF a second one, so the result has two line
        // feeds.
        QTest::newRow("CR CR LF") << "a\r\r\nb"
                                  << "a\n\nb";
    }

    void lineBreaks()
    {
        QFETCH(QString, file);
        QFETCH(QString, shown);
        QCOMPARE(EditorText::ForDisplay(file), shown);
        // Shown text holds only LF, which ForSave leaves as it is; the fixed case below checks
        // that CR LF and a trailing CR also become LF.
        QCOMPARE(EditorText::ForSave(shown), shown);
        QCOMPARE(EditorText::ForSave("a\r\nb\r"), QString("a\nb"));
    }

    void wordDelete_data()
    {
        QTest::addColumn<QString>("before"); // "|" marks the caret
        QTest::addColumn<QString>("after");
        QTest::newRow("word and two blanks") << "say hello  |"
                                             << "say |";
        QTest::newRow("start of the second line: only the line break") << "line1\n|line2"
                                                                       << "line1|line2";
        QTest::newRow("middle of a word") << "hello wor|ld"
                                          << "hello |ld";
        QTest::newRow("line feed is a word character") << "abc\ndef|"
                                                       << "abc|";
        QTest::newRow("blanks after a line break") << "abc\n  |x"
                                                   << "abc|x";
        QTest::newRow("tab is a word character") << "a b\tc|"
                                                 << "a |";
        QTest::newRow("at the start") << "|abc"
                                      << "|abc";
        QTest::newRow("one word") << "abc|"
                                  << "|";
        QTest::newRow("only blanks") << "   |"
                                     << "|";
        QTest::newRow("empty line between") << "a\n\n|b"
                                            << "a\n|b";
    }

    void wordDelete()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        // The caret marker is taken out, the span from the returned start to the caret is deleted,
        // and the marker is put back at the start. For "say hello  |" the caret is 11 and the
        // start 4, so 7 characters go, leaving "say |".
        const int caret = before.indexOf('|');
        QString text = before;
        text.remove(caret, 1);
        const int start = EditorText::WordDeleteStart(text, caret);
        QVERIFY(start <= caret);
        text.remove(start, caret - start);
        text.insert(start, '|');
        QCOMPARE(text, after);
    }
};

QTEST_GUILESS_MAIN(EditorTextTest)
#include "EditorTextTest.moc"
