#pragma once

#include "core/transport/CommandBatch.h"

#include <QString>

class ServerRegistry;

// The status poll as one command. Besides the session listing it reads what a change of the
// sessions repaints for the open server (its server.properties and, when its console is on screen,
// the capture of its pane), but only when the listing differs from the one the registry read last:
// an unchanged poll costs no more than the listing. A change thus costs one round trip, not three.
class StatusPollBatch
{
public:
    // withCapture: the open server's console is on screen. No server open: the listing only.
    StatusPollBatch(const ServerRegistry& registry, bool withCapture);

    QString Command() const;
    void Parse(const TCommandResult& answer);

    // The answer of SessionList::ListCommand.
    TCommandResult Listing() const;
    // The server whose files were asked for; empty when none.
    const QString& ServerID() const { return m_id; }
    // Whether the answer holds them (the listing changed), and what they came to.
    bool HasProperties() const { return m_properties >= 0 && m_batch.Ran(m_properties); }
    TCommandResult Properties() const { return m_batch.Result(m_properties); }
    bool HasCapture() const { return m_capture >= 0 && m_batch.Ran(m_capture); }
    TCommandResult Capture() const { return m_batch.Result(m_capture); }

private:
    CommandBatch m_batch;
    QString m_id;
    int m_listing = -1;
    int m_properties = -1;
    int m_capture = -1;
    TCommandResult m_plain; // the answer when the poll was the listing alone
};
