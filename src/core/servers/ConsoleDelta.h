#pragma once

#include "core/transport/CommandResult.h"

#include <QByteArray>
#include <QString>

// The console timer's capture of a pane, asked for as a change to the capture held already: an
// unchanged pane costs a few bytes whatever its history, and new lines cost about themselves plus
// the last KeptMargin lines (the pane's screen, which a program may rewrite). The capture is
// rebuilt here and checked against the host's MD5 of it, so it is always the one CapturePane gives.
class ConsoleDelta
{
public:
    static constexpr int KeptMargin = 50;

    // The capture held (the standard output of the last whole capture of this pane); empty for none.
    explicit ConsoleDelta(const QByteArray& known) : m_known(known) {}

    QString Command(const QString& id) const;
    // The same request for a script that holds TmuxCommand::CaptureChangesFunction already (the
    // status poll): the words of its call.
    QString Arguments(const QString& id) const;

    enum class Outcome
    {
        Unchanged, // the pane is as held
        Rebuilt,   // capture holds the pane's whole capture
        Failed,    // the capture failed as CapturePane fails (capture holds that answer)
        Mismatch,  // the answer did not rebuild the host's capture: ask for it whole
    };
    Outcome Read(const TCommandResult& answer, TCommandResult& capture) const;

private:
    int KeptLines() const;
    QString Anchor() const;
    QByteArray KnownMd5() const;

    QByteArray m_known;
};
