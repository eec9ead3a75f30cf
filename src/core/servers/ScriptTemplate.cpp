/*
 * Fills a shell script template in two passes: the placeholders are first taken out of the pattern
 * and their positions noted, then a scanner reads the remaining text the way the shell would and
 * reports the quoting context at each position, and each value is escaped for its own context. The
 * scanner keeps the current context, a stack of open command substitutions and a queue of
 * here-documents whose bodies begin at the next line break. It is read once, in ascending position
 * order, so each Scanner serves a single ContextsAt call.
 */
#include "core/servers/ScriptTemplate.h"

#include <QVector>

namespace {

// Where the shell stands at a point of the script.
enum class Context
{
    Code,
    Comment,
    Single,       // '…'
    Double,       // "…"
    AnsiC,        // $'…'
    HereDoc,      // body of <<WORD
    QuotedHereDoc // body of <<'WORD'
};

// A command substitution, $(…) or `…`, and the context it returns to.
struct Frame
{
    // The context restored when this substitution closes, e.g. Double for a $(…) opened inside
    // "…".
    Context Resume;
    bool Backquote;
    // Open "(" inside a $(…) frame, so that the matching ")" pairs with them and only an unmatched
    // ")" ends the substitution.
    int Parens;
};

// A here-document whose operator was seen on the current line; its body starts at the next line
// break.
struct HereDoc
{
    QString Delimiter;
    bool Quoted;
    // The <<- form: leading tabs are dropped from a line before it is compared with the delimiter.
    bool StripTabs;
};

// Characters that end a shell word; used to tell whether "#" opens a comment and where a
// here-document word stops.
bool breaksWord(QChar c)
{
    return c.isSpace() || QStringLiteral(";&|()<>").contains(c);
}

bool plainInCode(QChar c)
{
    const ushort u = c.unicode();
    if (u >= 0x80)
        return !c.isNonCharacter() && c.category() != QChar::Other_Control;
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
           QStringLiteral("-_./+@%:,=").contains(c);
}

// Escapes value for one context. In '…' a quote becomes '\'' (close, escaped quote, reopen), so
// it's becomes it'\''s. In "…" and unquoted here-document bodies only the characters that still
// expand there are escaped; in $'…' the backslash and quote; a quoted here-document body is copied
// unchanged.
QString escaped(const QString& value, Context context)
{
    QString out;
    out.reserve(value.size() * 2);
    for (const QChar c : value) {
        switch (context) {
        case Context::Code:
        case Context::Comment:
            // A backslash before each character that could be syntax. Unlike a quote, a backslash
            // closes nothing: had the context been misread, the value would come out with stray
            // backslashes, never as code.
            if (!plainInCode(c))
                out += QLatin1Char('\\');
            out += c;
            break;
        case Context::Single:
            if (c == QLatin1Char('\''))
                out += QLatin1String("'\\''");
            else
                out += c;
            break;
        case Context::Double:
            if (c == QLatin1Char('\\') || c == QLatin1Char('"') || c == QLatin1Char('$') || c == QLatin1Char('`'))
                out += QLatin1Char('\\');
            out += c;
            break;
        case Context::AnsiC:
            if (c == QLatin1Char('\\') || c == QLatin1Char('\''))
                out += QLatin1Char('\\');
            out += c;
            break;
        case Context::HereDoc:
            if (c == QLatin1Char('\\') || c == QLatin1Char('$') || c == QLatin1Char('`'))
                out += QLatin1Char('\\');
            out += c;
            break;
        case Context::QuotedHereDoc:
            out += c;
            break;
        }
    }
    return out;
}

// Reads the script the way the shell does, as far as quoting goes, and gives the context at each
// of the (ascending) positions.
class Scanner
{
public:
    // Keeps a reference to text, which must outlive the scanner.
    explicit Scanner(const QString& text) : m_text(text), m_size(int(text.size())) {}

    // Visits every index up to and including m_size, so a placeholder at the very end still gets
    // the final context. Step returns the next index to handle, hence the -1 against the loop's
    // ++i.
    QVector<Context> ContextsAt(const QVector<int>& positions)
    {
        QVector<Context> found;
        int next = 0;
        for (int i = 0; i <= m_size; ++i) {
            // A position skipped over (after a backslash, inside a delimiter line) takes the
            // context where the scan picks up again.
            bool atValue = false;
            while (next < positions.size() && positions[next] <= i) {
                found.append(m_state);
                ++next;
                atValue = true;
            }
            // The value becomes part of the word here, so a "#" right after a placeholder must not
            // open a comment.
            if (atValue)
                m_wordStart = false;
            if (i == m_size)
                break;
            i = Step(i) - 1;
        }
        return found;
    }

private:
    // A null character past the end keeps the one-character lookahead from reading out of range.
    QChar at(int i) const { return i < m_size ? m_text.at(i) : QChar(); }

    // Handles the character at i; returns where the scan goes on.
    int Step(int i)
    {
        const QChar c = m_text.at(i);
        const QChar after = at(i + 1);
        switch (m_state) {
        case Context::Code:
            return StepCode(i, c, after);
        case Context::Comment:
            if (c == QLatin1Char('\n'))
                return NewLine(i + 1);
            return i + 1;
        case Context::Single:
            if (c == QLatin1Char('\''))
                m_state = Context::Code;
            return i + 1;
        case Context::AnsiC:
            // A backslash skips the next character, so $'it\'s' stays open until the last quote.
            if (c == QLatin1Char('\\'))
                return i + 2;
            if (c == QLatin1Char('\''))
                m_state = Context::Code;
            return i + 1;
        case Context::Double:
            // Inside "…" a backslash skips the next character; $( and a backquote open a
            // substitution that returns to Double.
            if (c == QLatin1Char('\\'))
                return i + 2;
            if (c == QLatin1Char('"')) {
                m_state = Context::Code;
            } else if (c == QLatin1Char('$') && after == QLatin1Char('(')) {
                Enter(Context::Double, false);
                return i + 2;
            } else if (c == QLatin1Char('`')) {
                Enter(Context::Double, true);
            }
            return i + 1;
        case Context::HereDoc:
        case Context::QuotedHereDoc:
            // Only line ends matter in a body: NewLine decides whether the next line is the
            // delimiter.
            if (c == QLatin1Char('\n'))
                return NewLine(i + 1);
            return i + 1;
        }
        return i + 1;
    }

    int StepCode(int i, QChar c, QChar after)
    {
        // Whether the previous character ended a word; "#" opens a comment only then, so a#b stays
        // code.
        const bool wordStart = m_wordStart;
        m_wordStart = breaksWord(c);
        // A backslash takes the next character literally, so \' opens no quote and a
        // backslash-newline joins the lines.
        if (c == QLatin1Char('\\'))
            return i + 2;
        if (c == QLatin1Char('\''))
            m_state = Context::Single;
        else if (c == QLatin1Char('"'))
            m_state = Context::Double;
        else if (c == QLatin1Char('$') && after == QLatin1Char('\'')) {
            m_state = Context::AnsiC;
            return i + 2;
        } else if (c == QLatin1Char('$') && after == QLatin1Char('(')) {
            Enter(Context::Code, false);
            return i + 2;
        } else if (c == QLatin1Char('`')) {
            // A backquote closes the innermost frame when that frame was opened by a backquote,
            // and otherwise opens one.
            if (!m_frames.isEmpty() && m_frames.last().Backquote)
                m_state = m_frames.takeLast().Resume;
            else
                Enter(Context::Code, true);
        } else if (c == QLatin1Char('(')) {
            if (!m_frames.isEmpty())
                ++m_frames.last().Parens;
        } else if (c == QLatin1Char(')')) {
            if (!m_frames.isEmpty() && !m_frames.last().Backquote) {
                if (m_frames.last().Parens > 0)
                    --m_frames.last().Parens;
                else
                    m_state = m_frames.takeLast().Resume;
            }
        } else if (c == QLatin1Char('#') && wordStart) {
            m_state = Context::Comment;
        } else if (c == QLatin1Char('<') && after == QLatin1Char('<') && at(i + 2) != QLatin1Char('<')) {
            ReadHereDoc(i + 2);
            // The delimiter word itself is then scanned as ordinary code from just after the
            // operator.
            m_wordStart = true;
            return i + 2;
        } else if (c == QLatin1Char('\n')) {
            return NewLine(i + 1);
        }
        return i + 1;
    }

    void Enter(Context resume, bool backquote)
    {
        m_frames.append(Frame{resume, backquote, 0});
        m_state = Context::Code;
        m_wordStart = true;
    }

    // Notes the here-document whose operator ends just before from; its word is scanned as code.
    void ReadHereDoc(int from)
    {
        // Reads an optional "-", blanks, then the word. Quote characters or a backslash in it mark
        // the body as quoted and are dropped, so <<'EOF' gives delimiter EOF with Quoted set.
        HereDoc doc{QString(), false, false};
        int i = from;
        if (at(i) == QLatin1Char('-')) {
            doc.StripTabs = true;
            ++i;
        }
        while (i < m_size && (at(i) == QLatin1Char(' ') || at(i) == QLatin1Char('\t')))
            ++i;
        for (; i < m_size && !breaksWord(at(i)); ++i) {
            const QChar c = at(i);
            if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('\\'))
                doc.Quoted = true;
            else
                doc.Delimiter += c;
        }
        if (!doc.Delimiter.isEmpty())
            m_pending.append(doc);
    }

    // A new line begins at from: the body of a pending here-document, its delimiter line, or code.
    int NewLine(int from)
    {
        // Checks the pending here-documents in order: a line equal to the first one's delimiter
        // ends it and is skipped; any other line is body and the scan resumes there. Example: "cat
        // <<EOF\n%S\nEOF\n" puts the placeholder in HereDoc and returns to Code after the EOF
        // line.
        m_wordStart = true;
        while (!m_pending.isEmpty()) {
            const HereDoc& doc = m_pending.first();
            m_state = doc.Quoted ? Context::QuotedHereDoc : Context::HereDoc;
            int end = int(m_text.indexOf(QLatin1Char('\n'), from));
            if (end < 0)
                end = m_size;
            QString line = m_text.mid(from, end - from);
            if (doc.StripTabs) {
                while (line.startsWith(QLatin1Char('\t')))
                    line.remove(0, 1);
            }
            if (line != doc.Delimiter)
                return from;
            m_pending.removeFirst();
            // At the end of a text with no final line break from stops at m_size.
            from = qMin(end + 1, m_size);
        }
        m_state = Context::Code;
        return from;
    }

    const QString& m_text;
    const int m_size;
    Context m_state = Context::Code;
    bool m_wordStart = true;
    QVector<Frame> m_frames;
    QVector<HereDoc> m_pending;
};

} // namespace

// The first pass records, for each placeholder, the index in text where its value goes. Example:
// "echo %S%%" gives text "echo %" and positions [5].
bool ScriptTemplate::Fill(const QString& pattern, const QStringList& values, QString& out)
{
    // The template with "%%" resolved and the placeholders taken out, and where each stood.
    QString text;
    QVector<int> positions;
    text.reserve(pattern.size());
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c != QLatin1Char('%')) {
            text += c;
            continue;
        }
        // A lone "%" at the end is an error.
        if (i + 1 >= pattern.size())
            return false;
        const QChar directive = pattern.at(++i);
        if (directive == QLatin1Char('%'))
            text += QLatin1Char('%');
        else if ((directive == QLatin1Char('S') || directive == QLatin1Char('s')) && positions.size() < values.size())
            positions.append(int(text.size()));
        else
            return false;
    }

    // The scan runs on the text without the values, so no value can change the context of a later
    // placeholder.
    const QVector<Context> contexts = Scanner(text).ContextsAt(positions);
    QString result;
    result.reserve(text.size() + 64);
    int from = 0;
    for (int n = 0; n < positions.size(); ++n) {
        result += QStringView(text).mid(from, positions[n] - from);
        result += escaped(values[n], contexts[n]);
        // Adjacent placeholders share a position; the slice between them is then empty.
        from = positions[n];
    }
    result += QStringView(text).mid(from);
    // out is written only here, after every placeholder was accepted.
    out = result;
    return true;
}
