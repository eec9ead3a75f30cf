#include "core/servers/StatusPollBatch.h"

#include "core/remotefs/ShellQuote.h"
#include "core/servers/ServerRegistry.h"
#include "core/servers/SessionList.h"
#include "core/servers/TmuxCommand.h"

StatusPollBatch::StatusPollBatch(const ServerRegistry& registry, bool withCapture)
{
    const int index = registry.SelectedIndex;
    if (index < 0 || index >= registry.Servers.size())
        return;
    const TServer& server = registry.Servers.at(index);
    m_id = server.UXID;
    // The listing is read once, so that what it is compared with is what comes back.
    m_batch.AddShell(QStringLiteral("l=$(%1 2>/dev/null); ls=$?").arg(QString::fromLatin1(SessionList::ListCommand)));
    m_listing = m_batch.Add(QStringLiteral("[ -z \"$l\" ] || printf '%s\\n' \"$l\"; exit $ls"));
    m_batch.AddShell("if [ \"$l\" != " + QuoteValue(registry.LastListing()) + " ]; then");
    m_properties = m_batch.Add(ServerRegistry::PropertiesCommand(server));
    if (withCapture)
        m_capture = m_batch.Add(TmuxCommand::CapturePane(m_id));
    m_batch.AddShell(QStringLiteral("fi"));
}

QString StatusPollBatch::Command() const
{
    return m_listing < 0 ? QString::fromLatin1(SessionList::ListCommand) : m_batch.Command();
}

void StatusPollBatch::Parse(const TCommandResult& answer)
{
    if (m_listing < 0)
        m_plain = answer;
    else
        m_batch.Parse(answer);
}

TCommandResult StatusPollBatch::Listing() const
{
    return m_listing < 0 ? m_plain : m_batch.Result(m_listing);
}
