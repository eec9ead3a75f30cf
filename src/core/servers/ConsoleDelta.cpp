/*
 * Builds the request for the changes to a pane since the held capture, and rebuilds the whole
 * capture from the answer. The request carries the MD5 hex of the held text ("-" when none), how
 * many held lines are kept (all but the last KeptMargin) and the last kept line as an anchor. Read
 * joins the held lines that end at the host's anchor line with the new tail, and accepts the
 * result only when its MD5 equals the hash the host sent first.
 */
#include "core/servers/ConsoleDelta.h"

#include "core/servers/TmuxCommand.h"

#include <QCryptographicHash>
#include <QList>

namespace {

QByteArray md5(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

} // namespace

int ConsoleDelta::KeptLines() const
{
    // Counts line feeds, so 120 held lines keep 70, and 30 lines keep 0, which means no anchor and
    // a request for the whole capture.
    return qMax(0, int(m_known.count('\n')) - KeptMargin);
}

QString ConsoleDelta::Anchor() const
{
    const int kept = KeptLines();
    if (kept <= 0)
        return QString();
    qsizetype start = 0;
    // Walks to the start of line number kept (counting from 1) and returns that line without its
    // line feed; with kept 70 the anchor is the 70th line.
    for (int line = 1; line < kept; ++line)
        start = m_known.indexOf('\n', start) + 1;
    return QString::fromUtf8(m_known.mid(start, m_known.indexOf('\n', start) - start));
}

QByteArray ConsoleDelta::KnownMd5() const
{
    return m_known.isEmpty() ? QByteArray("-") : md5(m_known);
}

QString ConsoleDelta::Command(const QString& id) const
{
    return TmuxCommand::CaptureChanges(id, KnownMd5(), KeptLines(), Anchor());
}

QString ConsoleDelta::Arguments(const QString& id) const
{
    return TmuxCommand::CaptureChangesArguments(id, KnownMd5(), KeptLines(), Anchor());
}

ConsoleDelta::Outcome ConsoleDelta::Read(const TCommandResult& answer, TCommandResult& capture) const
{
    capture = answer;
    if (!answer.ok())
        return Outcome::Failed;
    const QByteArray& out = answer.StdOut;
    // A lone "=" line means the pane is as held; capture is still a copy of the answer.
    if (out == "=\n")
        return Outcome::Unchanged;
    const qsizetype hashEnd = out.indexOf('\n');
    // The answer is a hash line, a line with the anchor's line number, then the new text; a
    // missing line feed for either line is a Mismatch.
    const qsizetype lineEnd = hashEnd < 0 ? -1 : out.indexOf('\n', hashEnd + 1);
    if (lineEnd < 0)
        return Outcome::Mismatch;
    const QByteArray hash = out.left(hashEnd);
    bool ok = false;
    const int anchorLine = out.mid(hashEnd + 1, lineEnd - hashEnd - 1).toInt(&ok);
    const int kept = KeptLines();
    if (!ok || anchorLine < 0 || anchorLine > kept)
        return Outcome::Mismatch;
    // The host's lines up to its anchor line are ours that end at the anchor: the top ones may have
    // left the history meanwhile.
    QByteArray rebuilt;
    if (anchorLine > 0) {
        const int dropped = kept - anchorLine;
        qsizetype from = 0;
        for (int i = 0; i < dropped; ++i)
            from = m_known.indexOf('\n', from) + 1;
        qsizetype to = from;
        for (int i = 0; i < anchorLine; ++i)
            to = m_known.indexOf('\n', to) + 1;
        rebuilt = m_known.mid(from, to - from);
    }
    // With anchorLine 0 nothing held is reused and the rebuilt text is the tail alone.
    rebuilt += out.mid(lineEnd + 1);
    if (md5(rebuilt) != hash)
        return Outcome::Mismatch;
    capture.StdOut = rebuilt;
    return Outcome::Rebuilt;
}
