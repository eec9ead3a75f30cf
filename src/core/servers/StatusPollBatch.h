#pragma once

#include "core/servers/ConsoleDelta.h"
#include "core/transport/CommandBatch.h"

#include <QString>

#include <optional>

class ServerRegistry;

// The status poll as one command. Besides the session listing it reads what a change of the
// sessions repaints for the open server (its server.properties and, when its console is on screen,
// the change of its pane since the capture the console holds), but only when the listing differs
// from the one the registry read last. A change thus costs one round trip, not three.
//
// The poll is a script of shell functions and their call, sent whole every time: nothing of ours is
// kept on the host.
class StatusPollBatch
{
public:
    // console: the open server's console is on screen; the request for its update
    // (ConsoleController::Delta). No server open: the listing only.
    explicit StatusPollBatch(const ServerRegistry& registry, std::optional<ConsoleDelta> console = std::nullopt);

    QString Command() const;
    void Parse(const TCommandResult& answer);

    // The answer of SessionList::ListCommand.
    TCommandResult Listing() const;
    // The server whose files were asked for; empty when none.
    const QString& ServerID() const { return m_id; }
    // Whether the answer holds them (the listing changed), and what they came to.
    bool HasProperties() const { return m_properties >= 0 && m_batch.Ran(m_properties); }
    TCommandResult Properties() const { return m_batch.Result(m_properties); }
    // The console's part: the answer to Console()'s request (ConsoleController::ApplyDelta reads it).
    bool HasCapture() const { return m_capture >= 0 && m_batch.Ran(m_capture); }
    TCommandResult Capture() const { return m_batch.Result(m_capture); }
    const ConsoleDelta& Console() const { return *m_console; }

private:
    static const QString& Script();

    CommandBatch m_batch;
    QString m_id;
    std::optional<ConsoleDelta> m_console;
    QString m_call; // the script's call with this poll's arguments
    int m_listing = -1;
    int m_properties = -1;
    int m_capture = -1;
    TCommandResult m_plain; // the answer when the poll was the listing alone
};
