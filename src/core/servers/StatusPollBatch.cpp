/*
 * Builds the single shell command of a status poll and splits its answer back into parts. The
 * constructor reserves sections in a CommandBatch in a fixed order: the listing, the properties,
 * and the capture when a console delta is given. It also prepares the call to velmora_poll with
 * the MD5 of the registry's last listing. Command joins the batch marker, the shared function
 * script and that call. Parse and the accessors then read each section by the index that Expect
 * returned. When no server is selected, no sections are reserved: the poll is the bare listing
 * command, and its answer is kept in m_plain.
 */
#include "core/servers/StatusPollBatch.h"

#include "core/remotefs/ShellQuote.h"
#include "core/servers/ServerRegistry.h"
#include "core/servers/SessionList.h"
#include "core/servers/TmuxCommand.h"

#include <QCryptographicHash>

const QString& StatusPollBatch::Script()
{
    // velmora_poll MARKER LISTING-MD5 PROPERTIES-COMMAND [CAPTURE-ARGUMENT...]: the listing, read
    // once so that what it is compared with is what comes back; the rest only when it changed.
    static const QString script = CommandBatch::SectionFunction(QStringLiteral("velmora_section")) +
                                  TmuxCommand::CaptureChangesFunction(QStringLiteral("velmora_capture")) +
                                  QStringLiteral("velmora_listing() {\n"
                                                 "  [ -z \"$l\" ] || printf '%s\\n' \"$l\"; return $ls\n"
                                                 "}\n"
                                                 "velmora_poll() {\n"
                                                 "  _pm=$1 _pl=$2 _pp=$3; shift 3\n"
                                                 "  l=$(%1 2>/dev/null); ls=$?\n"
                                                 "  velmora_section \"$_pm\" 0 velmora_listing\n"
                                                 "  _ph=$(printf %s \"$l\" | md5sum)\n"
                                                 "  [ \"${_ph%% *}\" = \"$_pl\" ] && return 0\n"
                                                 "  velmora_section \"$_pm\" 1 eval \"$_pp\"\n"
                                                 "  [ $# -eq 0 ] || velmora_section \"$_pm\" 2 velmora_capture \"$@\"\n"
                                                 "  return 0\n"
                                                 "}\n")
                                      .arg(QString::fromLatin1(SessionList::ListCommand));
    // The script is built once on first use and holds no values of any one poll; those all go into
    // m_call.
    return script;
}

StatusPollBatch::StatusPollBatch(const ServerRegistry& registry, std::optional<ConsoleDelta> console)
{
    const int index = registry.SelectedIndex;
    if (index < 0 || index >= registry.Servers.size())
        return;
    const TServer& server = registry.Servers.at(index);
    m_id = server.UXID;
    m_console = std::move(console);
    // These Expect calls must come in the order of the section numbers the script prints: 0 for
    // the listing, 1 for the properties, 2 for the capture.
    m_listing = m_batch.Expect();
    m_properties = m_batch.Expect();
    if (m_console)
        m_capture = m_batch.Expect();
    // The script compares this hash with the first field of md5sum over the listing it has just
    // read. When they are equal it returns after section 0, so HasProperties and HasCapture are
    // false.
    const QByteArray lastListing =
        QCryptographicHash::hash(registry.LastListing().toUtf8(), QCryptographicHash::Md5).toHex();
    // Both values pass through QuoteValue because the host runs the properties command through
    // eval.
    m_call = "velmora_poll \"$M\" " + QuoteValue(QString::fromLatin1(lastListing)) + ' ' +
             QuoteValue(ServerRegistry::PropertiesCommand(server));
    if (m_console)
        m_call += ' ' + m_console->Arguments(m_id);
}

QString StatusPollBatch::Command() const
{
    if (m_listing < 0)
        return QString::fromLatin1(SessionList::ListCommand);
    return "M=" + QString::fromLatin1(m_batch.Marker()) + '\n' + Script() + m_call + "\nexit 0";
}

void StatusPollBatch::Parse(const TCommandResult& answer)
{
    if (m_listing < 0) {
        m_plain = answer;
        return;
    }
    m_batch.Parse(answer);
}

TCommandResult StatusPollBatch::Listing() const
{
    return m_listing < 0 ? m_plain : m_batch.Result(m_listing);
}
