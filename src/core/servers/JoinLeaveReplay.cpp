#include "core/servers/JoinLeaveReplay.h"

#include <QHash>

#include <deque>

namespace {

// Length of the log prefix at the start of line, 0 when there is none. The prefix is made of
// bracketed fields and ends with "]: ": "[12:00:00] [Server thread/INFO]: ", "[12:00:00 INFO]: ",
// "[12:00:00] [Server thread/INFO] [minecraft/DedicatedServer]: ", or only its end "]: ". Nothing a
// player types reaches the start of a line, so the message after it is the server's own.
int logPrefixLength(QStringView line)
{
    if (line.startsWith(u"]: "))
        return 3;
    int pos = 0;
    while (pos < line.size() && line.at(pos) == QLatin1Char('[')) {
        int close = pos + 1;
        while (close < line.size() && line.at(close) != QLatin1Char(']') && line.at(close) != QLatin1Char('['))
            ++close;
        if (close >= line.size() || line.at(close) != QLatin1Char(']'))
            return 0;
        const QStringView rest = line.mid(close + 1);
        if (rest.startsWith(u": "))
            return close + 3;
        if (!rest.startsWith(u" ["))
            return 0;
        pos = close + 2;
    }
    return 0;
}

// A player name as the server prints it in a join or leave line: one word, and none of the chat
// "<Steve>", broadcast "[Server]" or "Steve:" speaker forms.
bool isPlayerName(QStringView name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        if (c.isSpace() || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('[') ||
            c == QLatin1Char(']') || c == QLatin1Char(':'))
            return false;
    }
    return true;
}

// Whether text ends with phrase, letters A to Z in any case (phrase is lower case).
bool endsWithPhrase(QStringView text, QLatin1StringView phrase)
{
    if (text.size() < phrase.size())
        return false;
    const QStringView tail = text.right(phrase.size());
    for (int i = 0; i < phrase.size(); ++i) {
        char16_t c = tail.at(i).unicode();
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + (u'a' - u'A'));
        if (c != char16_t(phrase.at(i).unicode()))
            return false;
    }
    return true;
}

// The name of a join message without its phrase: "Steve", or "Steve (formerly known as Alex)" for a
// player renamed since the last visit. Empty when it is no player name.
QStringView joiningName(QStringView who)
{
    static constexpr QLatin1StringView renamed(" (formerly known as ");
    const int at = who.indexOf(renamed);
    if (at > 0 && who.endsWith(u')')) {
        const QStringView former = who.mid(at + renamed.size()).chopped(1);
        if (isPlayerName(former) && isPlayerName(who.left(at)))
            return who.left(at);
    }
    return isPlayerName(who) ? who : QStringView();
}

// The players online in joining order; a leave takes out the earliest seat of its name.
class Seats
{
public:
    void Join(const QString& name)
    {
        m_open[name].push_back(m_names.size());
        m_names.append(name);
        m_present.append(true);
    }
    void Leave(const QString& name)
    {
        const auto it = m_open.find(name);
        if (it == m_open.end() || it->empty())
            return;
        m_present[it->front()] = false;
        it->pop_front();
    }
    QStringList Present() const
    {
        QStringList names;
        for (int i = 0; i < m_names.size(); ++i) {
            if (m_present.at(i))
                names.append(m_names.at(i));
        }
        return names;
    }

private:
    QStringList m_names;
    QList<bool> m_present;
    QHash<QString, std::deque<int>> m_open; // seats still taken, per name, oldest first
};

} // namespace

QString TOnlinePlayers::StatusLine() const
{
    return QString("Status: %1 joins, %2 disconnects").arg(Joins).arg(Leaves);
}

TOnlinePlayers JoinLeaveReplay::Replay(const QString& consoleText)
{
    TOnlinePlayers result;
    result.Running = true;

    const QLatin1StringView join(JoinPhrase);
    const QLatin1StringView leave(LeavePhrase);
    Seats seats;
    const QStringView text(consoleText);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        QStringView line = text.mid(start, end - start);
        start = end + 1;

        while (!line.isEmpty() && (line.back() == QLatin1Char('\r') || line.back() == QLatin1Char(' ')))
            line.chop(1);
        const int prefix = logPrefixLength(line);
        if (prefix == 0)
            continue;
        const QStringView message = line.mid(prefix);
        if (endsWithPhrase(message, join)) {
            const QStringView name = joiningName(message.chopped(join.size()));
            if (name.isEmpty())
                continue;
            ++result.Joins;
            if (name.size() <= LongestName)
                seats.Join(name.toString());
        } else if (endsWithPhrase(message, leave)) {
            const QStringView name = message.chopped(leave.size());
            if (!isPlayerName(name))
                continue;
            ++result.Leaves;
            if (name.size() <= LongestName)
                seats.Leave(name.toString());
        }
    }
    result.Players = seats.Present();
    return result;
}
