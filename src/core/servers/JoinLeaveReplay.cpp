#include "core/servers/JoinLeaveReplay.h"

namespace {

// Lower-cases A to Z only, so that positions in the copy are positions in the original.
QString asciiLower(const QString& text)
{
    QString lower = text;
    for (QChar& c : lower) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return lower;
}

} // namespace

QString TOnlinePlayers::StatusLine() const
{
    return QString("Status: %1 joins, %2 disconnects").arg(Joins).arg(Leaves);
}

TOnlinePlayers JoinLeaveReplay::Replay(const QString& consoleText)
{
    TOnlinePlayers result;
    result.Running = true;

    QString text = consoleText;
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char('\r'));
    const QString lower = asciiLower(text);
    const QString join = QString::fromLatin1(JoinPhrase);
    const QString leave = QString::fromLatin1(LeavePhrase);

    result.Joins = lower.count(join);
    result.Leaves = lower.count(leave);

    int from = 0;
    while (true) {
        const int nextJoin = lower.indexOf(join, from);
        const int nextLeave = lower.indexOf(leave, from);
        if (nextJoin < 0 && nextLeave < 0)
            break;
        const bool isJoin = nextLeave < 0 || (nextJoin >= 0 && nextJoin < nextLeave);
        const int at = isJoin ? nextJoin : nextLeave;

        int space = -1;
        for (int i = at - 1; i >= 0 && i >= at - NameLookBack; --i) {
            if (text.at(i) == QLatin1Char(' ')) {
                space = i;
                break;
            }
        }
        // A phrase right after a space names nobody.
        if (space >= 0 && space + 1 < at) {
            const QString name = text.mid(space + 1, at - space - 1);
            if (isJoin)
                result.Players.append(name);
            else
                result.Players.removeOne(name);
        }
        from = at + 1;
    }
    return result;
}
