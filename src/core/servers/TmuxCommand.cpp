#include "core/servers/TmuxCommand.h"

#include "core/remotefs/ShellQuote.h"

QString TmuxCommand::SessionTarget(const QString& id)
{
    return QuoteValue("=" + id);
}

QString TmuxCommand::PaneTarget(const QString& id)
{
    return QuoteValue("=" + id + ":");
}

QString TmuxCommand::KillSession(const QString& id)
{
    return "tmux kill-session -t " + SessionTarget(id);
}

QString TmuxCommand::HasSession(const QString& id)
{
    return "tmux has-session -t " + SessionTarget(id);
}

namespace {

QString capturePane(const QString& paneWord)
{
    return "tmux capture-pane -p -e -J -t " + paneWord + " -S -";
}

} // namespace

QString TmuxCommand::CapturePane(const QString& id)
{
    return capturePane(PaneTarget(id));
}

QString TmuxCommand::CaptureChanges(const QString& id, const QByteArray& knownMd5, int keptLines, const QString& anchor)
{
    return CaptureChangesFunction(QStringLiteral("velmora_capture")) + "velmora_capture " +
           CaptureChangesArguments(id, knownMd5, keptLines, anchor);
}

QString TmuxCommand::CaptureChangesFunction(const QString& name)
{
    // Arguments: the pane, the MD5 held, the kept lines, the anchor. The "x" keeps the capture's last
    // line ends, so that both sides hash the same bytes; the anchor reaches awk through its
    // environment, where nothing in it is special.
    return name + "() {\n  c=$(" + capturePane(QStringLiteral("\"$1\"")) +
           " && printf x) || return $?; c=${c%x}; h=$(printf %s \"$c\" | md5sum); h=${h%% *}\n"
           "  [ \"$h\" = \"$2\" ] && { echo =; return 0; }\n"
           "  echo \"$h\"; printf %s \"$c\" | A=$4 LC_ALL=C awk -v k=\"$3\" "
           "'BEGIN{a=ENVIRON[\"A\"]}{l[NR]=$0}NR<=k&&$0==a{j=NR}END{print j+0;for(i=j+1;i<=NR;i++)print l[i]}'\n}\n";
}

QString TmuxCommand::CaptureChangesArguments(const QString& id, const QByteArray& knownMd5, int keptLines,
                                             const QString& anchor)
{
    return PaneTarget(id) + ' ' + QuoteValue(QString::fromLatin1(knownMd5)) + ' ' + QString::number(keptLines) + ' ' +
           QuoteValue(anchor);
}

QString TmuxCommand::SendKeys(const QString& id, const QString& text)
{
    const QString pane = PaneTarget(id);
    QString line = "tmux";

    // A line break would submit a second command the user never saw in the box.
    QString literal = text;
    literal.replace(QLatin1String("\r\n"), QLatin1String(" "));
    literal.replace(QLatin1Char('\r'), QLatin1Char(' '));
    literal.replace(QLatin1Char('\n'), QLatin1Char(' '));

    if (!literal.isEmpty()) {
        // tmux reads an argument that ends in ";" as the end of a command and drops the ";";
        // a "\;" ending stands for a literal ";".
        if (literal.endsWith(QLatin1Char(';')))
            literal.insert(literal.size() - 1, QLatin1Char('\\'));
        line += " send-keys -t " + pane + " -l -- " + QuoteValue(literal) + " \\;";
    }
    line += " send-keys -t " + pane + " Enter";
    return line;
}
