#include "TmuxCommand.h"

#include "remotefs/RemoteFiles.h"

QString TmuxCommand::SessionTarget(const QString& id)
{
    return RemoteFiles::FixFileName("=" + id);
}

QString TmuxCommand::PaneTarget(const QString& id)
{
    return RemoteFiles::FixFileName("=" + id + ":");
}

QString TmuxCommand::KillSession(const QString& id)
{
    return "tmux kill-session -t " + SessionTarget(id);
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

    // The quoting keeps a leading "~" outside the quotes for home paths, which the shell would
    // expand; leading tildes go as key codes instead.
    int tildes = 0;
    while (tildes < literal.size() && literal.at(tildes) == QLatin1Char('~'))
        ++tildes;
    if (tildes > 0) {
        line += " send-keys -t " + pane + " -H";
        for (int i = 0; i < tildes; ++i)
            line += " 7e";
        line += " \\;";
        literal.remove(0, tildes);
    }

    if (!literal.isEmpty()) {
        // tmux reads an argument that ends in ";" as the end of a command and drops the ";";
        // a "\;" ending stands for a literal ";".
        if (literal.endsWith(QLatin1Char(';')))
            literal.insert(literal.size() - 1, QLatin1Char('\\'));
        line += " send-keys -t " + pane + " -l -- " + RemoteFiles::FixFileName(literal) + " \\;";
    }
    line += " send-keys -t " + pane + " Enter";
    return line;
}
