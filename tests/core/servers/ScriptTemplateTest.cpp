/*
 * Checks ScriptTemplate::Fill by running each filled script under bash in an empty temporary
 * folder. The pattern's %S placeholders take the given values in turn, and %% becomes a single %.
 * valuesAreNeverCode crosses every template with every value pair. Each row must give the exact
 * text back on standard output, exit with code 0 and leave no file named pwned behind. directives
 * lists the patterns Fill refuses, and a refused fill must leave its output string as it was.
 */
#include "core/servers/ScriptTemplate.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// A filled template, run by bash, reads each value back as the exact text, whatever the quoting
// around its placeholder, and runs nothing of it.
class ScriptTemplateTest : public QObject
{
    Q_OBJECT

private slots:
    void valuesAreNeverCode_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected"); // {1} and {2} stand for the values
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");

        // Each pair is a pattern and its expected output. The patterns place %S bare, in single,
        // double and $'' quotes, in assignments, in $() and backticks, beside comments and inside
        // here-documents. In the last template the quoted here-document runs to EOF, so its lone
        // apostrophe line is printed as text.
        const QList<QPair<QString, QString>> templates = {
            {"printf '%%s\\n' %S %S", "{1}\n{2}\n"},
            {"printf '%%s\\n' '%S' '%S'", "{1}\n{2}\n"},
            {"printf '%%s\\n' \"%S\" \"%S\"", "{1}\n{2}\n"},
            {"printf '%%s\\n' $'%S' $'%S'", "{1}\n{2}\n"},
            // The host's own template: a quoted ID, a folder in quotes after a double-quoted prefix.
            {"ID='%S'\nDIR=\"dir/\"'%S'\nprintf '%%s\\n' \"$ID\" \"$DIR\"", "{1}\ndir/{2}\n"},
            {"A=%S; B=x%S; printf '%%s\\n' \"$A\" \"$B\"", "{1}\nx{2}\n"},
            {"printf '%%s\\n' \"$(printf '%%s' %S)\" \"$(echo \"%S\")\"", "{1}\n{2}\n"},
            {"A=`printf '%%s' '%S'`; printf '%%s\\n' \"$A\" \"%S\"", "{1}\n{2}\n"},
            {"# don't trip over the apostrophe\nprintf '%%s\\n' %S %S # nor ' here", "{1}\n{2}\n"},
            {"cat <<EOF\nit's %S\nEOF\ncat <<-'END'\n\t$(%S)\n\tEND\n", "it's {1}\n$({2})\n"},
            {"cat <<\"EOF\" ; printf '%%s\\n' %S\n'\nEOF\nprintf '%%s\\n' %S", "'\n{1}\n{2}\n"},
        };
        // Values in the second pair would create pwned if any part ran as shell code. The third
        // pair starts with dashes, which a command could read as options.
        const QList<QPair<QString, QString>> values = {
            {"lobby", "My Lobby (1)"},
            {"x'; touch pwned; '", "a b;touch pwned&(c) $(touch pwned) `touch pwned` \"q\" \\ # ~ * ? [x] {y,z} ! ü"},
            {"-n", "--"},
        };
        // 11 templates times 3 value pairs gives 33 rows, each named by both indices.
        for (int t = 0; t < templates.size(); ++t) {
            for (int v = 0; v < values.size(); ++v) {
                QTest::addRow("template %d, values %d", t, v)
                    << templates[t].first << templates[t].second << values[v].first << values[v].second;
            }
        }
    }

    void valuesAreNeverCode()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QString script;
        QVERIFY(ScriptTemplate::Fill(pattern, {first, second}, script));

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QProcess bash;
        bash.setWorkingDirectory(dir.path());
        bash.start("bash", {"-c", script});
        // Ten seconds in milliseconds, so a hung script fails its row instead of blocking the run.
        QVERIFY(bash.waitForFinished(10000));
        const QString output = QString::fromUtf8(bash.readAllStandardOutput());
        // On failure the message prints the filled script, so the bad quoting can be read
        // directly.
        QVERIFY2(!QFile::exists(dir.filePath("pwned")), qPrintable(script));
        // {1} and {2} are swapped for the raw values. For example, "{1}\ndir/{2}\n" with lobby and
        // My Lobby (1) becomes "lobby\ndir/My Lobby (1)\n".
        QCOMPARE(output, QString(expected).replace("{1}", first).replace("{2}", second));
        QCOMPARE(bash.exitCode(), 0);
    }

    void directives_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("filled");
        // %% collapses to % and %S takes the first value, a. The other three rows fail: they need
        // a third value, use an unknown %d directive, or end on a bare %.
        QTest::newRow("doubled percent") << "printf '%%s' 100%%; ID=%S" << true << "printf '%s' 100%; ID=a";
        QTest::newRow("more placeholders than values") << "%S %S %S" << false << "";
        QTest::newRow("other directive") << "%S %d" << false << "";
        QTest::newRow("lone percent") << "100%" << false << "";
    }

    void directives()
    {
        QFETCH(QString, pattern);
        QFETCH(bool, ok);
        // The seed shows whether Fill wrote to its output on failure.
        QString out = "untouched";
        QCOMPARE(ScriptTemplate::Fill(pattern, {"a", "b"}, out), ok);
        QFETCH(QString, filled);
        QCOMPARE(out, ok ? filled : QString("untouched"));
    }
};

QTEST_GUILESS_MAIN(ScriptTemplateTest)
#include "ScriptTemplateTest.moc"
