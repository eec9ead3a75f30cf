#pragma once

#include <QString>

// Command lines of the tmux sessions the servers run in. Sessions are always addressed exactly
// ("=ID"): a bare name is also a prefix match, so "lobby" would reach "lobby2" while lobby is down.
// Session commands take "=ID", pane commands "=ID:".
class TmuxCommand
{
public:
    static QString SessionTarget(const QString& id);
    static QString PaneTarget(const QString& id);

    static QString KillSession(const QString& id);
    // Exits 0 exactly when the session exists.
    static QString HasSession(const QString& id);
    // The whole history of the pane, with its colour escapes and with wrapped lines joined.
    static QString CapturePane(const QString& id);
    // CapturePane, answered in few bytes when the client holds most of it already (ConsoleDelta):
    // "=" when the capture's MD5 is knownMd5; else its MD5 on one line, then on the next the
    // number of the last line (counted from 1) among the first keptLines that equals anchor (0 for
    // none), then the capture's lines after that one. A missing session fails as CapturePane does.
    static QString CaptureChanges(const QString& id, const QByteArray& knownMd5, int keptLines, const QString& anchor);
    // CaptureChanges in two halves, for a script that keeps the function and calls it itself: the
    // text that defines the shell function name, and the words that follow its name in the call.
    static QString CaptureChangesFunction(const QString& name);
    static QString CaptureChangesArguments(const QString& id, const QByteArray& knownMd5, int keptLines,
                                           const QString& anchor);
    // Types text into the pane literally, then Enter.
    static QString SendKeys(const QString& id, const QString& text);
};
