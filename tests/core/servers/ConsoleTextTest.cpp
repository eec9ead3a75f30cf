/*
 * Checks TConsoleText::FromAnsi and RemoveTrailingEmptyLines through two data-driven tests. Each
 * _data method builds rows of input and expected TConsoleText with the helpers text() and fg().
 * The matching test method fetches one row, runs the conversion or the trim, and compares the
 * plain text and then each span. FromAnsi rows cover colour codes, their resets, the extended
 * colour forms and escapes that must vanish. Trim rows cover which trailing lines count as empty
 * and how spans are dropped or cut.
 */
#include "core/servers/TConsoleText.h"

#include <QtTest>

// Registering the type lets QTest carry TConsoleText values in data columns;
// addColumn<TConsoleText> needs it to compile.
Q_DECLARE_METATYPE(TConsoleText)

namespace {

// The escape character that starts every sequence the rows build, as in E + "[33m".
const QString E = QString(QChar(0x1b));

// A style with only the foreground set and every other member at its default; fg(3) is the style
// of text written after ESC[33m.
TConsoleStyle fg(int colour)
{
    TConsoleStyle style;
    style.Foreground = colour;
    return style;
}

// Builds the expected value of a row; spans default to none, so text("abc") asserts that no colour
// span is left.
TConsoleText text(const QString& plain, QVector<TConsoleSpan> spans = {})
{
    TConsoleText t;
    t.Text = plain;
    t.Spans = spans;
    return t;
}

} // namespace

// Terminal output split into plain text and colour spans, and the trimming of the view's end.
class ConsoleTextTest : public QObject
{
    Q_OBJECT

private slots:
    void fromAnsi_data()
    {
        QTest::addColumn<QString>("ansi");
        QTest::addColumn<TConsoleText>("expected");

        TConsoleStyle bold;
        bold.Bold = true;
        TConsoleStyle boldRed = fg(1);
        boldRed.Bold = true;
        TConsoleStyle onBlue;
        onBlue.Background = 4;
        TConsoleStyle underlined = fg(2);
        underlined.Underline = true;

        QTest::newRow("plain text untouched")
            << "[10:00:00] [Server thread/INFO]: Done\nnext" << text("[10:00:00] [Server thread/INFO]: Done\nnext");
        // Span {0, 9, fg(3)} covers the nine characters of "WARN line"; 0m closes it, so " after"
        // gets no span.
        QTest::newRow("yellow warning, reset by 0m")
            << E + "[33mWARN line" + E + "[0m after" << text("WARN line after", {{0, 9, fg(3)}});
        // tmux ends a colour at the start of the next line, so the line break itself stays plain.
        QTest::newRow("colour carried over a line break, reset by 39m")
            << E + "[33mwarn\n" + E + "[39mplain" << text("warn\nplain", {{0, 4, fg(3)}});
        // A colour kept over a line break gives one span per line, {0,2} for "ab" and {3,2} for
        // "cd", skipping the newline at index 2.
        QTest::newRow("colour across lines")
            << E + "[32mab\ncd" + E + "[m" << text("ab\ncd", {{0, 2, fg(2)}, {3, 2, fg(2)}});
        QTest::newRow("bright colours") << E + "[91mx" + E + "[0m" << text("x", {{0, 1, fg(9)}});
        // Attributes add up: B is both bold and red, and 22m clears only bold, so C keeps red
        // alone.
        QTest::newRow("bold then red adds up") << E + "[1mA" + E + "[31mB" + E + "[22mC" + E + "[0m"
                                               << text("ABC", {{0, 1, bold}, {1, 1, boldRed}, {2, 1, fg(1)}});
        QTest::newRow("combined parameters") << E + "[4;32mok" + E + "[24;39m." << text("ok.", {{0, 2, underlined}});
        QTest::newRow("background") << E + "[44m  " + E + "[49m" << text("  ", {{0, 2, onBlue}});
        QTest::newRow("256 colours") << E + "[38;5;208mo" + E + "[m" << text("o", {{0, 1, fg(208)}});
        // Direct colour packs red, green and blue into the low 24 bits, tagged with RgbColor:
        // 255,128,0 gives 0xff8000.
        QTest::newRow("direct colour") << E + "[38;2;255;128;0mo" + E + "[m"
                                       << text("o", {{0, 1, fg(TConsoleStyle::RgbColor | 0xff8000)}});
        QTest::newRow("direct colour, colon form")
            << E + "[38:2::10:20:30mo" + E + "[m" << text("o", {{0, 1, fg(TConsoleStyle::RgbColor | 0x0a141e)}});
        // 38;5 with no colour index yields no span at all, only the text.
        QTest::newRow("malformed extended colour ignored") << E + "[38;5mo" << text("o");
        QTest::newRow("cursor moves and erases dropped")
            << "a" + E + "[2K" + E + "[1;1Hb" + E + "[?25lc" << text("abc");
        QTest::newRow("title and hyperlink dropped")
            << E + "]0;title" + QChar(7) + "x" + E + "]8;;http://e" + E + "\\link" + E + "]8;;" + E + "\\"
            << text("xlink");
        QTest::newRow("charset selection dropped") << E + "(Bz" << text("z");
        // An escape cut off by the end of the input is dropped rather than printed.
        QTest::newRow("cut-off escape at the end") << "abc" + E + "[3" << text("abc");
        QTest::newRow("lone escape at the end") << "abc" + E << text("abc");
    }

    void fromAnsi()
    {
        QFETCH(QString, ansi);
        QFETCH(TConsoleText, expected);
        const TConsoleText got = TConsoleText::FromAnsi(ansi);
        QCOMPARE(got.Text, expected.Text);
        QCOMPARE(got.Spans.size(), expected.Spans.size());
        // Spans are compared member by member so that a failure names the index of the span that
        // differs.
        for (int i = 0; i < got.Spans.size(); ++i) {
            QCOMPARE(got.Spans[i].Start, expected.Spans[i].Start);
            QCOMPARE(got.Spans[i].Length, expected.Spans[i].Length);
            QVERIFY2(got.Spans[i].Style == expected.Spans[i].Style, qPrintable(QString("span %1").arg(i)));
        }
    }

    // A line of only spaces or tabs counts as empty, but the spaces at the end of the last kept
    // line stay.
    void removeTrailingEmptyLines_data()
    {
        QTest::addColumn<TConsoleText>("before");
        QTest::addColumn<TConsoleText>("after");
        QTest::newRow("three empty lines") << text("a\nb\n\n\n") << text("a\nb");
        QTest::newRow("blank lines count as empty") << text("a\n  \n\t\n") << text("a");
        QTest::newRow("trailing spaces of the last line stay") << text("a  \n\n") << text("a  ");
        QTest::newRow("nothing to remove") << text("a\nb") << text("a\nb");
        QTest::newRow("empty lines inside stay") << text("a\n\nb\n") << text("a\n\nb");
        QTest::newRow("only empty lines") << text("\n\n\n") << text("");
        // Span {3,2} lies wholly on the removed blank line and goes; in the next row the span from
        // 1 of length 4 is cut to length 1, because the text shrinks to "ab".
        QTest::newRow("spans on removed lines go")
            << text("ab\n  \n", {{0, 2, fg(1)}, {3, 2, fg(2)}}) << text("ab", {{0, 2, fg(1)}});
        QTest::newRow("span cut at the new end") << text("ab\n ", {{1, 4, fg(1)}}) << text("ab", {{1, 1, fg(1)}});
    }

    void removeTrailingEmptyLines()
    {
        QFETCH(TConsoleText, before);
        QFETCH(TConsoleText, after);
        before.RemoveTrailingEmptyLines();
        QCOMPARE(before.Text, after.Text);
        // Here the spans are compared as whole vectors, start, length and style together.
        QVERIFY(before.Spans == after.Spans);
    }
};

QTEST_GUILESS_MAIN(ConsoleTextTest)
#include "ConsoleTextTest.moc"
