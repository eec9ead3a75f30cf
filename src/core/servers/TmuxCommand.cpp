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

QString TmuxCommand::CapturePane(const QString& id)
{
    return "tmux capture-pane -p -e -J -t " + PaneTarget(id) + " -S -";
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
