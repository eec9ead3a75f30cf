#include "core/transport/ShellFrame.h"

#include <QRandomGenerator>

ShellFrame::ShellFrame()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    m_token = "vlm" + QByteArray(reinterpret_cast<const char*>(words), sizeof(words)).toHex();
    m_start = m_token + ":s\n";
    m_mark = m_token + ":";
}

const char* ShellFrame::ShellCommand()
{
    // A plain POSIX shell reading its commands from the channel; it starts in the home folder, as
    // a command of its own would. The commands' error output goes to the channel's through fd 3;
    // the shell's own is dropped, as it reports there a command ended by a signal ("Killed"). The
    // command's redirections are inside a subshell for the same reason: the shell reports a command
    // through the command's own error output while that is redirected.
    return "exec sh 3>&2 2>/dev/null";
}

QByteArray ShellFrame::CommandLine(const QString& command, bool firstInShell) const
{
    // The command goes to the user's shell exactly as the host would run it on a channel of its
    // own: as one argument of "-c", here single-quoted so the reading shell passes it on unchanged.
    // A shell function of the reading shell, given to it with its first command, prints the marks
    // around it, so that each command line is little more than the command.
    QByteArray quoted = command.toUtf8();
    quoted.replace('\'', "'\\''");
    QByteArray line;
    if (firstInShell)
        line = "vlm_run() { printf '%s:s\\n' \"$1\"; printf '%s:s\\n' \"$1\" >&3; "
               "( \"${SHELL:-/bin/sh}\" -c \"$2\" 2>&3 3>&- </dev/null ); "
               "printf '%s:%d\\n' \"$1\" \"$?\"; printf '%s:e\\n' \"$1\" >&3; }\n";
    return line + "vlm_run " + m_token + " '" + quoted + "'\n";
}

bool ShellFrame::Feed(int stream, const char* data, qint64 size, const Body& body)
{
    if (m_state[stream] == State::Done)
        return true; // stray bytes after the end: not the command's
    QByteArray& hold = m_hold[stream];
    hold.append(data, qsizetype(size));
    if (m_state[stream] == State::WaitStart) {
        const qsizetype at = hold.indexOf(m_start);
        if (at < 0) {
            // Only a start mark cut in two is kept.
            hold.remove(0, qMax<qsizetype>(0, hold.size() - (m_start.size() - 1)));
            return true;
        }
        hold.remove(0, at + m_start.size());
        m_state[stream] = State::Body;
    }
    return FeedBody(stream, body);
}

bool ShellFrame::FeedBody(int stream, const Body& body)
{
    QByteArray& hold = m_hold[stream];
    const qsizetype at = hold.indexOf(m_mark);
    if (at < 0) {
        // Everything but what could be the beginning of the mark is the command's.
        const qsizetype safe = hold.size() - (m_mark.size() - 1);
        if (safe > 0) {
            const bool ok = body(hold.constData(), safe);
            hold.remove(0, safe);
            return ok;
        }
        return true;
    }
    if (at > 0) {
        const bool ok = body(hold.constData(), at);
        hold.remove(0, at);
        if (!ok)
            return false;
    }
    const qsizetype lineEnd = hold.indexOf('\n', m_mark.size());
    if (lineEnd < 0)
        return true; // the rest of the mark is still on its way
    const QByteArray field = hold.mid(m_mark.size(), lineEnd - m_mark.size());
    if (stream == 0) {
        bool ok = false;
        const int status = field.toInt(&ok);
        m_exitStatus = ok ? status : -1;
    }
    hold.clear();
    m_state[stream] = State::Done;
    return true;
}
