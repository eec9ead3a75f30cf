#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// One command sent into a long-lived shell on the host, and its answer read back out of the
// shell's two output streams. The shell reads command lines from its input; each command runs in
// a shell of its own with no input, so nothing it does (cd, exit, variables, reading input) reaches
// the next one. Around the command's own output the shell prints a start and an end mark on both
// streams, the end mark on standard output carrying the exit status. The marks hold a token that
// is random per command, so no output can fake them; anything outside them (left behind by an
// earlier command's background work, or printed by the host's shell start-up) is dropped.
class ShellFrame
{
public:
    ShellFrame();

    // The line written into the shell for command; the first one written into a shell also
    // defines what the others call.
    QByteArray CommandLine(const QString& command, bool firstInShell) const;
    // The token of the marks.
    const QByteArray& Token() const { return m_token; }

    // Takes bytes read from stream 0 (output) or 1 (error) and hands the command's own bytes to
    // body. Returns false when body does.
    using Body = std::function<bool(const char* data, qint64 size)>;
    bool Feed(int stream, const char* data, qint64 size, const Body& body);

    // The command has started: its start mark came on standard output.
    bool Started() const { return m_state[0] != State::WaitStart; }
    // Both streams have ended: the whole answer is in.
    bool Ended() const { return m_state[0] == State::Done && m_state[1] == State::Done; }
    bool StreamEnded(int stream) const { return m_state[stream] == State::Done; }
    // The command's exit status, once the answer is in.
    int ExitStatus() const { return m_exitStatus; }

    // The command that starts the shell the command lines are written into.
    static const char* ShellCommand();

private:
    enum class State
    {
        WaitStart,
        Body,
        Done
    };

    bool FeedBody(int stream, const Body& body);

    QByteArray m_token;
    QByteArray m_start; // token + ":s\n"
    QByteArray m_mark;  // token + ":"
    State m_state[2] = {State::WaitStart, State::WaitStart};
    QByteArray m_hold[2];
    int m_exitStatus = -1;
};
