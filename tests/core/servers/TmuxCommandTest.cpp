/*
 * Checks that the tmux helpers build exact shell command lines, and that the service-script
 * template is filled correctly. In the command lines each session target is single-quoted with a
 * leading '=', and sent text goes as literal keys followed by Enter. The template fill accepts
 * only plain %S or %s placeholders and doubled percents. Each _data slot adds rows, and its
 * matching slot fetches the columns and compares them. fillTemplate also checks that the output
 * argument is left alone whenever the fill is refused.
 */
#include "core/servers/TmuxCommand.h"
#include "core/servers/ServiceScript.h"

#include <QtTest>

// The command lines of the tmux sessions and the filling of the service-script template.
class TmuxCommandTest : public QObject
{
    Q_OBJECT

private slots:
    void commandLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");
        QTest::newRow("kill addresses the session exactly")
            << TmuxCommand::KillSession("lobby") << "tmux kill-session -t '=lobby'";
        QTest::newRow("capture: whole history, colours, joined lines")
            << TmuxCommand::CapturePane("lobby") << "tmux capture-pane -p -e -J -t '=lobby:' -S -";
        // The quote becomes '\'' (close the quoted word, an escaped quote, reopen), so the shell
        // still sees the ID as a single word.
        QTest::newRow("an ID with a quote stays one word")
            << TmuxCommand::KillSession("it's") << "tmux kill-session -t '=it'\\''s'";
        // The two tmux commands are joined by an escaped \; so the shell hands the semicolon to
        // tmux as its separator; -l sends the text as literal keys and -- ends option parsing.
        QTest::newRow("send: literal text, then Enter")
            << TmuxCommand::SendKeys("lobby", "say hi")
            << "tmux send-keys -t '=lobby:' -l -- 'say hi' \\; send-keys -t '=lobby:' Enter";
        QTest::newRow("send: shell characters stay inside the quotes")
            << TmuxCommand::SendKeys("lobby", "say $(id) `id` \"x\" \\ 'q'")
            << "tmux send-keys -t '=lobby:' -l -- 'say $(id) `id` \"x\" \\ '\\''q'\\''' \\; send-keys -t "
               "'=lobby:' Enter";
        // A semicolon at the end of the text is escaped as \; so tmux does not take it as its own
        // command separator.
        QTest::newRow("send: a final ; is escaped for tmux")
            << TmuxCommand::SendKeys("lobby", "say a;")
            << "tmux send-keys -t '=lobby:' -l -- 'say a\\;' \\; send-keys -t '=lobby:' Enter";
        QTest::newRow("send: leading tildes stay inside the quotes")
            << TmuxCommand::SendKeys("lobby", "~~/x")
            << "tmux send-keys -t '=lobby:' -l -- '~~/x' \\; send-keys -t '=lobby:' Enter";
        // Each \n and each \r\n becomes one space, so "say a\nstop\r\nx" turns into "say a stop
        // x".
        QTest::newRow("send: line breaks become spaces")
            << TmuxCommand::SendKeys("lobby", "say a\nstop\r\nx")
            << "tmux send-keys -t '=lobby:' -l -- 'say a stop x' \\; send-keys -t '=lobby:' Enter";
    }

    void commandLines()
    {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        QCOMPARE(line, expected);
    }

    void fillTemplate_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("filled");
        QTest::newRow("ID then folder") << "ID='%S' DIR='%S'" << true << "ID='lobby' DIR='lobby-world'";
        QTest::newRow("doubled percent") << "printf '%%s' 100%%; ID=%S" << true << "printf '%s' 100%; ID=lobby";
        // Lower-case %s fills like %S: the first takes the ID "lobby", the second the folder
        // "lobby-world".
        QTest::newRow("lower-case s") << "%s/%s" << true << "lobby/lobby-world";
        QTest::newRow("one placeholder") << "ID=%S" << true << "ID=lobby";
        QTest::newRow("no placeholder") << "echo hi" << true << "echo hi";
        // Every refused row expects false, and the filled column is unused because out must keep
        // its old value.
        QTest::newRow("third placeholder") << "%S %S %S" << false << "";
        QTest::newRow("other directive") << "%S %d" << false << "";
        QTest::newRow("lone percent at the end") << "100%" << false << "";
        // A flag or width between % and S makes the directive unknown, so the whole pattern is
        // refused.
        QTest::newRow("width is not a placeholder") << "%-10S" << false << "";
    }

    void fillTemplate()
    {
        QFETCH(QString, pattern);
        QFETCH(bool, ok);
        QFETCH(QString, filled);
        // The sentinel shows whether FillTemplate wrote out; on a false return it must still read
        // "untouched".
        QString out = "untouched";
        QCOMPARE(ServiceScript::FillTemplate(pattern, "lobby", "lobby-world", out), ok);
        QCOMPARE(out, ok ? filled : QString("untouched"));
    }

    void scriptPath() { QCOMPARE(ServiceScript::ScriptPath("lobby"), QString("~/Servers/Services/lobby.sh")); }
};

QTEST_GUILESS_MAIN(TmuxCommandTest)
#include "TmuxCommandTest.moc"
