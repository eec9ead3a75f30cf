/*
 * Converts tmux pane output that holds ANSI escapes into a TConsoleText. The visible characters go
 * into Text in order, while SGR escapes update a running TConsoleStyle that SpanBuilder turns into
 * spans. FromAnsi walks the input once, copying plain characters and skipping each escape sequence
 * according to its kind. Only CSI sequences that end in 'm' change the style, through sgrParams
 * and applySgr. SpanBuilder merges neighbouring characters of the same non-default style into one
 * span, which keeps Spans ordered and free of overlap. RemoveTrailingEmptyLines trims Text and
 * then cuts Spans back to match.
 */
#include "core/servers/TConsoleText.h"

#include <QStringList>

namespace {

const QChar Esc(0x1b);
const QChar Bel(0x07);

// Reads the next colour of an extended colour parameter (38 or 48) starting at params[i], which
// holds 5 (palette) or 2 (direct); advances i past what it used. Returns false when it is malformed.
bool readExtendedColour(const QVector<int>& params, int& i, int& colour)
{
    if (i >= params.size())
        return false;
    const int mode = params[i++];
    if (mode == 5) {
        if (i >= params.size())
            return false;
        const int index = params[i++];
        if (index < 0 || index > 255)
            return false;
        colour = index;
        return true;
    }
    if (mode == 2) {
        // The direct form needs three more values: with i at r, i + 2 must still be an index. For
        // {38,2,10,20,30}, i is 2 here and 4 < 5, so the colour is read.
        if (i + 2 >= params.size())
            return false;
        const int r = params[i], g = params[i + 1], b = params[i + 2];
        i += 3;
        if (r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255)
            return false;
        // For r=10, g=20, b=30 this gives RgbColor | 0x0A141E. The RgbColor bit puts every direct
        // colour above 255, apart from the palette indexes.
        colour = TConsoleStyle::RgbColor | (r << 16) | (g << 8) | b;
        return true;
    }
    return false;
}

// Parameters of an SGR sequence. Sub-parameters (38:2::r:g:b) are read like ';'-separated ones,
// with the colour-space slot of the direct form skipped.
QVector<int> sgrParams(const QString& text)
{
    QVector<int> params;
    const QStringList groups = text.split(QLatin1Char(';'));
    for (const QString& group : groups) {
        QStringList parts = group.split(QLatin1Char(':'));
        // "38:2::10:20:30" splits into six parts, with an empty colour-space slot at index 2.
        // Removing it gives 38,2,10,20,30, as in the ';' form. "38:5:200" is kept as it is.
        if (parts.size() == 6 && parts[1] == QLatin1String("2"))
            parts.removeAt(2);
        for (const QString& part : parts)
            params.append(part.isEmpty() ? 0 : part.toInt());
    }
    return params;
}

void applySgr(const QString& paramText, TConsoleStyle& style)
{
    const QVector<int> params = sgrParams(paramText);
    // i is not advanced in the loop header because 38 and 48 consume further parameters through
    // readExtendedColour.
    for (int i = 0; i < params.size();) {
        const int p = params[i++];
        if (p == 0) {
            style = TConsoleStyle();
        } else if (p == 1) {
            style.Bold = true;
        } else if (p == 2) {
            style.Faint = true;
        } else if (p == 3) {
            style.Italic = true;
        } else if (p == 4) {
            style.Underline = true;
        } else if (p == 7) {
            style.Inverse = true;
        } else if (p == 22) {
            style.Bold = false;
            style.Faint = false;
        } else if (p == 23) {
            style.Italic = false;
        } else if (p == 24) {
            style.Underline = false;
        } else if (p == 27) {
            style.Inverse = false;
        } else if (p >= 30 && p <= 37) {
            style.Foreground = p - 30;
        } else if (p == 38) {
            int colour = 0;
            if (!readExtendedColour(params, i, colour))
                return;
            style.Foreground = colour;
        } else if (p == 39) {
            style.Foreground = TConsoleStyle::DefaultColor;
        } else if (p >= 40 && p <= 47) {
            style.Background = p - 40;
        } else if (p == 48) {
            int colour = 0;
            if (!readExtendedColour(params, i, colour))
                return;
            style.Background = colour;
        } else if (p == 49) {
            style.Background = TConsoleStyle::DefaultColor;
        } else if (p >= 90 && p <= 97) {
            // Bright colours map to palette entries 8-15, so 91 becomes 9. Codes not listed here
            // leave the style unchanged.
            style.Foreground = p - 90 + 8;
        } else if (p >= 100 && p <= 107) {
            style.Background = p - 100 + 8;
        }
    }
}

class SpanBuilder
{
public:
    explicit SpanBuilder(TConsoleText& out) : m_out(out) {}

    void append(QChar c, const TConsoleStyle& style)
    {
        const int position = m_out.Text.size();
        m_out.Text += c;
        // A line break carries no colour of its own; keeping it out lets spans end with their line.
        if (c == QLatin1Char('\n') || style.IsDefault())
            return;
        if (!m_out.Spans.isEmpty()) {
            TConsoleSpan& last = m_out.Spans.last();
            // The last span grows only when its style matches and it ends exactly at this
            // character. A newline or a default-style character in between ends that adjacency, so
            // a new span starts.
            if (last.Style == style && last.Start + last.Length == position) {
                ++last.Length;
                return;
            }
        }
        m_out.Spans.append({position, 1, style});
    }

private:
    TConsoleText& m_out;
};

} // namespace

TConsoleText TConsoleText::FromAnsi(const QString& ansi)
{
    TConsoleText out;
    out.Text.reserve(ansi.size());
    SpanBuilder builder(out);
    TConsoleStyle style;
    const int n = ansi.size();
    int i = 0;
    while (i < n) {
        const QChar c = ansi.at(i);
        if (c != Esc) {
            builder.append(c, style);
            ++i;
            continue;
        }
        // A lone ESC at the end of the input is dropped.
        if (i + 1 >= n)
            break;
        const QChar kind = ansi.at(i + 1);
        if (kind == QLatin1Char('[')) {
            // CSI: parameters and intermediates, then one final byte in 0x40-0x7e.
            int j = i + 2;
            // For "ESC[1;31m", j skips "1;31" and stops at 'm', so applySgr gets "1;31". A CSI
            // with no final byte drops the rest of the input.
            while (j < n && (ansi.at(j).unicode() < 0x40 || ansi.at(j).unicode() > 0x7e))
                ++j;
            if (j >= n)
                break;
            if (ansi.at(j) == QLatin1Char('m'))
                applySgr(ansi.mid(i + 2, j - i - 2), style);
            i = j + 1;
        } else if (kind == QLatin1Char(']') || kind == QLatin1Char('P') || kind == QLatin1Char('_') ||
                   kind == QLatin1Char('^')) {
            // OSC and other strings: up to BEL or ST (ESC \).
            int j = i + 2;
            while (j < n && ansi.at(j) != Bel && !(ansi.at(j) == Esc && j + 1 < n && ansi.at(j + 1) == '\\'))
                ++j;
            // A BEL terminator is skipped as one character and ST as two (ESC and backslash). A
            // string with no terminator consumes everything up to the end.
            i = j >= n ? n : (ansi.at(j) == Bel ? j + 1 : j + 2);
        } else {
            // Other escapes: intermediates (0x20-0x2f), then one final character (charset selection).
            int j = i + 1;
            // For "ESC(B", '(' is an intermediate and 'B' the final, so i moves past both. When j
            // reaches n, i becomes n + 1 and the loop ends.
            while (j < n && ansi.at(j).unicode() >= 0x20 && ansi.at(j).unicode() <= 0x2f)
                ++j;
            i = j + 1;
        }
    }
    return out;
}

TConsoleText TConsoleText::FromPlain(const QString& text)
{
    TConsoleText out;
    out.Text = text;
    return out;
}

void TConsoleText::RemoveTrailingEmptyLines()
{
    // A line of blanks is empty too: the pane pads nothing, but a server may print spaces.
    auto blank = [this](int from, int to) {
        for (int i = from; i < to; ++i) {
            const QChar c = Text.at(i);
            if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\r'))
                return false;
        }
        return true;
    };
    int end = Text.size();
    // Works from the end one line at a time. For "a\n  \n", end goes 5, 4, 1: the empty last line
    // and the line of spaces go with the breaks before them, and "a" stays.
    while (end > 0) {
        const int lineStart = Text.lastIndexOf(QLatin1Char('\n'), end - 1) + 1;
        if (!blank(lineStart, end))
            break;
        // When the first line is blank as well, end becomes 0 and all of the text goes.
        end = lineStart > 0 ? lineStart - 1 : 0;
    }
    if (end == Text.size())
        return;
    Text.truncate(end);
    // Spans that start at or past the cut are dropped, and a span that crosses it is shortened.
    // Because spans are ordered, only the last ones need checking.
    while (!Spans.isEmpty() && Spans.last().Start >= end)
        Spans.removeLast();
    if (!Spans.isEmpty() && Spans.last().Start + Spans.last().Length > end)
        Spans.last().Length = end - Spans.last().Start;
}
