/*
 * Keeps the growing list of chat messages read from the shared chat file, and the read position
 * that lets each look fetch only the new bytes. PollCommand builds a look from the held offset,
 * identity and change stamp. CheckMessagesUpdate sends it, and when the answer comes
 * LoadNewMessages checks that it was made for that same state before it turns lines into messages
 * and moves the state on. A look counts as on its way while m_checking holds and the session
 * generation is unchanged. NewMessage and SendMessage touch none of this state, so a sent line
 * shows up at the next look.
 */
#include "core/chat/UserChat.h"

#include "core/remotefs/RemoteFiles.h"
#include "core/remotefs/SharedTextFile.h"
#include "core/remotefs/ShellQuote.h"
#include "core/transport/ICommandRunner.h"
#include "core/transport/RemoteWorkGate.h"

#include <QStringDecoder>

namespace {

// The whole answer when the file does not exist: PollCommand prints it and LoadNewMessages matches
// the header against it.
const QByteArray MissingHeader("missing");

// The modes of a look: bytes past the offset, nothing new, the whole file from its start.
constexpr char Newer = '+';
constexpr char Same = '=';
constexpr char Whole = '*';

// Only a non-empty run of ASCII digits passes, so an empty header field is refused, and so is
// "12a".
bool isDigits(const QByteArray& text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

} // namespace

// The token lives exactly as long as this object, and callbacks hold only a weak copy of it.
UserChat::UserChat() : m_alive(std::make_shared<int>(0)) {}

QString UserChat::PollCommand() const
{
    // One opening of the file gives its stamps and its bytes, under the shared side of the lock our
    // appends take. The header says what follows and echoes the offset and identity it was made for,
    // so that an answer meant for another state is never applied.
    const QString offset = QString::number(m_offset);
    const QString identity = QuoteValue(m_identity);
    // The header's tail is the state the look was made for, then stat's size, change stamp and
    // inode, then the identity it was made for; with offset 100, size 130, stamp 5 and inode 42
    // the header reads "+ 100 130 5 42 42".
    const QString base = " " + offset + " \"$1\" \"$2\" \"$3\" " + identity;
    // stat reads /dev/stdin, which is the same opened file the bytes come from, so size, stamp and
    // bytes all describe one file even if the name is replaced meanwhile; head -c stops at that
    // size, so bytes appended after the stat are left for the next look; offset 100 and size 130
    // give tail -c +101 | head -c 30.
    return "f=" + QuotePath(QString::fromLatin1(FilePath)) + "; if [ ! -e \"$f\" ]; then echo " +
           QString::fromLatin1(MissingHeader) +
           "; else { flock -s -w 2 9 2>/dev/null; set -- $(stat -L -c '%s %Y %i' /dev/stdin); [ $# -eq 3 ] || exit 1; "
           "if [ \"$3\" = " +
           identity + " ] && [ \"$1\" -gt " + offset + " ]; then echo '" + QLatin1Char(Newer) + "'" + base +
           "; tail -c +" + QString::number(m_offset + 1) + " | head -c $(($1 - " + offset +
           ")); elif [ \"$3\" = " + identity + " ] && [ \"$1\" -eq " + offset +
           " ] && [ \"$2\" = " + QuoteValue(m_changeStamp) + " ]; then echo '" + QLatin1Char(Same) + "'" + base +
           "; else echo '" + QLatin1Char(Whole) + "'" + base +
           "; head -c \"$1\"; fi; } 9>>\"${f%/*}/.${f##*/}.lock\" < \"$f\"; fi";
}

QString UserChat::DecodeLine(const QByteArray& line)
{
    // Lines with CR LF ends keep their CR after the split on LF, so it is dropped before decoding.
    QByteArray bytes = line;
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    // Any byte sequence that is not valid UTF-8 sends the whole line to the fallback.
    if (!utf8.hasError())
        return text;
    // Older copies wrote the local single-byte code page (Windows' western one).
    QStringDecoder ansi("windows-1252", QStringDecoder::Flag::Stateless);
    // Latin-1 is used when windows-1252 is not available, and it accepts any byte.
    return ansi.isValid() ? QString(ansi.decode(bytes)) : QString::fromLatin1(bytes);
}

void UserChat::append(const QString& line, QList<TUserMessage>& added, quint32& previousColor)
{
    // previousColor is the colour of the message parsed just before in this answer, so an
    // unreadable colour repeats it.
    const TUserMessage message = TUserMessage::ParseMessageContents(line, previousColor);
    previousColor = message.Color;
    m_messages.append(message);
    added.append(message);
    // Counted by the decoded text of the line, which is what a Whole look compares against.
    ++m_lines[line];
}

Result<TChatUpdate> UserChat::LoadNewMessages(const QByteArray& output)
{
    // The header is the first line; without any line feed, only the missing answer can be read.
    const qsizetype end = output.indexOf('\n');
    const QByteArray header = end < 0 ? output : output.left(end);
    const QByteArray body = end < 0 ? QByteArray() : output.mid(end + 1);
    const QString unreadable = QStringLiteral("The chat file's answer could not be read.");

    if (header == MissingHeader) {
        // Nothing to read; a file made later is read from its start, without doubles.
        m_offset = 0;
        m_identity.clear();
        m_changeStamp.clear();
        m_loaded = true;
        return TChatUpdate();
    }

    // "<mode> <base offset> <size> <change stamp> <identity> <base identity>"
    const QList<QByteArray> fields = header.split(' ');
    // The last field is not checked for digits, because before the first look the held identity is
    // empty and that field is empty too.
    if (end < 0 || fields.size() != 6 || fields[0].size() != 1 || !isDigits(fields[1]) || !isDigits(fields[2]) ||
        !isDigits(fields[3]) || !isDigits(fields[4]))
        return Result<TChatUpdate>::Failure(unreadable);
    const char mode = fields[0].at(0);
    const qint64 base = fields[1].toLongLong();
    const qint64 size = fields[2].toLongLong();
    const QString stamp = QString::fromLatin1(fields[3]);
    const QString identity = QString::fromLatin1(fields[4]);
    // An answer made for another offset or file than the one held now is a Conflict and leaves the
    // state as it is.
    if (base != m_offset || QString::fromLatin1(fields[5]) != m_identity)
        return Result<TChatUpdate>::Conflict(QStringLiteral("The chat was read meanwhile."));

    TChatUpdate update;
    // The colour carry-over starts afresh at 0 for each answer.
    quint32 previousColor = 0;
    QList<QByteArray> lines;
    // Same means size and stamp are those already held, so nothing may follow the header.
    if (mode == Same) {
        if (body.size() != 0)
            return Result<TChatUpdate>::Failure(unreadable);
    } else if (mode == Newer) {
        // The body must be exactly the new bytes; each sent line is written as a line feed and
        // then the message, so the piece before the first line feed is empty and skipped, as is
        // any empty line.
        if (identity != m_identity || body.size() != size - m_offset)
            return Result<TChatUpdate>::Failure(unreadable);
        lines = body.split('\n');
        for (const QByteArray& line : lines) {
            if (!line.isEmpty())
                append(DecodeLine(line), update.Added, previousColor);
        }
    } else if (mode == Whole) {
        if (body.size() != size)
            return Result<TChatUpdate>::Failure(unreadable);
        // Lines held already (as often as they are held) are not added again.
        QHash<QString, int> held = m_lines;
        // Only a file read before in this run counts as started over, because the first load of
        // the run also comes in this mode.
        update.StartedOver = m_loaded;
        lines = body.split('\n');
        for (const QByteArray& bytes : lines) {
            if (bytes.isEmpty())
                continue;
            const QString line = DecodeLine(bytes);
            auto it = held.find(line);
            // Each held copy cancels one line of the new file: if the list holds "A" twice and the
            // file now holds it three times, the first two are skipped and the third is added.
            if (it != held.end() && it.value() > 0) {
                --it.value();
                continue;
            }
            append(line, update.Added, previousColor);
        }
    } else {
        return Result<TChatUpdate>::Failure(unreadable);
    }

    // The state moves on only here, after every check, so a failed answer leaves it unchanged; for
    // a Same look, size equals the offset already held.
    m_offset = size;
    m_identity = identity;
    m_changeStamp = stamp;
    update.Notify = m_loaded && !update.Added.isEmpty();
    m_loaded = true;
    return update;
}

bool UserChat::Checking(ICommandRunner& runner) const
{
    // A look sent under an earlier session generation does not count, since its answer will never
    // come.
    return m_checking && m_checkGeneration == runner.Gate().Generation();
}

bool UserChat::CheckMessagesUpdate(ICommandRunner& runner, std::function<void(const Result<TChatUpdate>&)> done)
{
    if (Checking(runner))
        return false;
    m_checking = true;
    m_checkGeneration = runner.Gate().Generation();
    // The callback may run after this object is gone, and the expired token makes it return
    // without touching it.
    std::weak_ptr<int> alive = m_alive;
    runner.Submit(PollCommand(), [this, alive, done = std::move(done)](const TCommandResult& result) {
        if (alive.expired())
            return;
        // Cleared before the answer is applied, so done may start the next look.
        m_checking = false;
        const Result<TChatUpdate> update =
            result.ok() ? LoadNewMessages(result.StdOut) : Result<TChatUpdate>::Failure(result.ErrorText());
        if (done)
            done(update);
    });
    return true;
}

TUserMessage UserChat::NewMessage(const QString& user, quint32 color, const QString& text, const QDateTime& now)
{
    TUserMessage message;
    message.User = user;
    message.Color = color;
    message.TimeStamp = TUserMessage::TimeStampText(now);
    message.Msg = text;
    message.Msg.replace(QLatin1Char('\r'), QLatin1Char(' '));
    // A CR LF break becomes two spaces.
    message.Msg.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return message;
}

Result<> UserChat::SendMessage(RemoteFiles& files, const TUserMessage& message)
{
    SharedTextFile shared(files);
    // The leading line feed starts the message on a line of its own even when the file does not
    // end with one, and readers skip the empty piece this leaves.
    const Result<> appended = shared.Append(QString::fromLatin1(FilePath), QLatin1Char('\n') + message.ToString());
    if (!appended)
        return Result<>::Failure(appended.text(), QStringLiteral("Could not send the message"));
    return appended;
}
