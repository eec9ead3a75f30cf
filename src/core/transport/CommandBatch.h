#pragma once

#include "core/transport/CommandResult.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// Several commands that do not depend on each other, sent as one, so that they cost one round trip.
// Each command (a section) runs in a subshell of its own with no input; the answer carries each
// one's standard output unchanged, its exit status and its standard error (trailing line ends
// dropped), told apart by a marker that is random per batch, so no output can end a section early.
//
//   CommandBatch batch;
//   const int list = batch.Add(SessionList::ListCommand);
//   const int file = batch.Add(ReadCommand);
//   batch.Parse(runner.Run(batch.Command(), true));
//   batch.Result(list) ...
class CommandBatch
{
public:
    CommandBatch();

    // Adds a command; the value is its index for Ran and Result.
    int Add(const QString& command);
    // Adds shell text that runs between the sections and prints nothing: variables the later
    // sections read, or "if ...; then" and "fi" around sections that run only when needed.
    void AddShell(const QString& text);
    int Count() const { return m_count; }

    // Framing kept in a script of its own (a shell function stored on the host): SectionFunction is
    // the text that defines the function name, which Add's framing does as "name MARKER INDEX
    // COMMAND [ARGUMENT...]"; Expect adds a section that such a script prints (Command leaves it
    // out), and Marker is what the script is to be given, so that Parse reads its answer.
    static QString SectionFunction(const QString& name);
    int Expect() { return m_count++; }
    const QByteArray& Marker() const { return m_marker; }

    // The command line of the whole batch.
    QString Command() const;

    // Reads the answer to Command.
    void Parse(const TCommandResult& answer);
    // Whether the answer holds the whole of the section (false when it did not run or was cut off).
    bool Ran(int index) const;
    // What the section came to. A section without an answer gets the failure of the whole (a
    // transport failure, a command cut short), else exit status -1 and "No answer".
    TCommandResult Result(int index) const;

private:
    QByteArray m_marker;
    QString m_script;
    int m_count = 0;
    TCommandResult m_whole;
    QVector<TCommandResult> m_results;
    QVector<bool> m_ran;
};
