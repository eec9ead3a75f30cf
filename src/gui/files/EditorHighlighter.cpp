/*
 * Colours one line at a time by the language picked from the file name: each case of
 * highlightBlock lays regular-expression passes and then the quote-and-comment scanner over the
 * line. A later setFormat replaces an earlier one on the same characters, so the order of passes
 * decides which colour wins. No state carries from one line to the next, so a string never spans
 * lines.
 */
#include "gui/files/EditorHighlighter.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

QTextCharFormat textFormat(const QColor& color, bool bold = false, bool italic = false)
{
    QTextCharFormat f;
    f.setForeground(color);
    if (bold)
        f.setFontWeight(QFont::Bold);
    f.setFontItalic(italic);
    return f;
}

// A number must stand alone, touching no letter, digit, underscore or dot on either side: "25565"
// in "port=25565" matches, but the "123" in "abc123" does not, and no part of "1.2.3" does.
const char* const NumberPattern = "(?<![\\w.])[-+]?(?:0x[0-9A-Fa-f]+|\\d+(?:\\.\\d+)?(?:[eE][-+]?\\d+)?)(?![\\w.])";

} // namespace

EditorHighlighter::Language EditorHighlighter::ForFileName(const QString& name)
{
    // suffix() is the text after the last dot, lowered: "Config.YML" gives Yaml, "pack.mcmeta"
    // gives Json, and "a.tar.gz" or a name with no dot gives None.
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (suffix == "properties")
        return Language::Properties;
    if (suffix == "json" || suffix == "mcmeta")
        return Language::Json;
    if (suffix == "yml" || suffix == "yaml")
        return Language::Yaml;
    if (suffix == "sh")
        return Language::Shell;
    if (suffix == "cfg" || suffix == "ini")
        return Language::Ini;
    if (suffix == "toml")
        return Language::Toml;
    return Language::None;
}

QColor EditorHighlighter::KeyColor()
{
    return QColor(0x9C, 0xDC, 0xFE);
}
QColor EditorHighlighter::StringColor()
{
    return QColor(0xCE, 0x91, 0x78);
}
QColor EditorHighlighter::NumberColor()
{
    return QColor(0xB5, 0xCE, 0xA8);
}
QColor EditorHighlighter::KeywordColor()
{
    return QColor(0x56, 0x9C, 0xD6);
}
QColor EditorHighlighter::CommentColor()
{
    return QColor(0x6A, 0x99, 0x55);
}
QColor EditorHighlighter::SectionColor()
{
    return QColor(0xC5, 0x86, 0xC0);
}
QColor EditorHighlighter::VariableColor()
{
    return QColor(0xDC, 0xDC, 0xAA);
}

EditorHighlighter::EditorHighlighter(QTextDocument* document, Language language)
    : QSyntaxHighlighter(document), m_language(language)
{
    m_key = textFormat(KeyColor());
    m_string = textFormat(StringColor());
    m_number = textFormat(NumberColor());
    m_keyword = textFormat(KeywordColor());
    m_comment = textFormat(CommentColor(), false, true);
    m_section = textFormat(SectionColor(), true);
    m_variable = textFormat(VariableColor());
}

void EditorHighlighter::Colour(const QString& text, const QString& pattern, const QTextCharFormat& format, int group)
{
    // Compiled on each call, so once per line per pass. Only the given capture group of each match
    // is coloured (0 is the whole match), and an empty capture is skipped.
    const QRegularExpression expression(pattern);
    QRegularExpressionMatchIterator it = expression.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        if (match.capturedLength(group) > 0)
            setFormat(int(match.capturedStart(group)), int(match.capturedLength(group)), format);
    }
}

// "key = value" lines: the key, and in the value numbers and true/false.
void EditorHighlighter::KeyValue(const QString& text, const QString& separators)
{
    // The key starts with a character that is neither space nor separator and runs lazily to the
    // first separator, leaving out spaces before it; the rest is the value. "motd = A Server"
    // gives key "motd" and value " A Server"; a line with no separator gets nothing.
    const QRegularExpression line("^\\s*([^\\s" + QRegularExpression::escape(separators) + "][^" +
                                  QRegularExpression::escape(separators) + "]*?)\\s*[" +
                                  QRegularExpression::escape(separators) + "](.*)$");
    const QRegularExpressionMatch match = line.match(text);
    if (!match.hasMatch())
        return;
    setFormat(int(match.capturedStart(1)), int(match.capturedLength(1)), m_key);
    const int valueStart = int(match.capturedStart(2));
    const QString value = match.captured(2);
    // The value is coloured only when all of it, spaces aside, is true, false or a number,
    // ignoring case: "max-players=20" colours "20" at valueStart plus its offset, "TRUE" becomes a
    // keyword, "20 players" stays plain.
    const QRegularExpression whole("^\\s*(true|false|" + QString::fromLatin1(NumberPattern) + ")\\s*$",
                                   QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch literal = whole.match(value);
    if (literal.hasMatch()) {
        const bool boolean = literal.captured(1).compare("true", Qt::CaseInsensitive) == 0 ||
                             literal.captured(1).compare("false", Qt::CaseInsensitive) == 0;
        setFormat(valueStart + int(literal.capturedStart(1)), int(literal.capturedLength(1)),
                  boolean ? m_keyword : m_number);
    }
}

// Quoted strings and comments, left to right, so that each hides what lies inside it.
void EditorHighlighter::StringsAndComments(const QString& text, const QString& quotes, const QString& commentChars,
                                           bool commentNeedsSpace)
{
    // open holds the quote of the string being read and is null outside one; start is where that
    // string began.
    QChar open;
    int start = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!open.isNull()) {
            // A backslash skips the next character in double-quoted text but not in single-quoted,
            // so 'a\' closes at its second quote.
            if (c == '\\' && open != '\'') {
                ++i;
                continue;
            }
            if (c == open) {
                setFormat(start, i - start + 1, m_string);
                open = QChar();
            }
            continue;
        }
        if (quotes.contains(c)) {
            open = c;
            start = i;
        } else if (commentChars.contains(c) && (!commentNeedsSpace || i == 0 || text.at(i - 1).isSpace())) {
            setFormat(i, int(text.size()) - i, m_comment);
            return;
        }
    }
    // A string still open at the end of the line is coloured to its end.
    if (!open.isNull())
        setFormat(start, int(text.size()) - start, m_string);
}

void EditorHighlighter::highlightBlock(const QString& text)
{
    switch (m_language) {
    case Language::None:
        return;
    case Language::Properties: {
        const QString trimmed = text.trimmed();
        if (trimmed.startsWith('#') || trimmed.startsWith('!')) {
            setFormat(0, int(text.size()), m_comment);
            return;
        }
        KeyValue(text, "=:");
        return;
    }
    case Language::Ini: {
        const QString trimmed = text.trimmed();
        if (trimmed.startsWith('#') || trimmed.startsWith(';')) {
            setFormat(0, int(text.size()), m_comment);
            return;
        }
        Colour(text, "^\\s*\\[[^\\]]*\\]", m_section);
        KeyValue(text, "=:");
        // Last, so quoted text and comments after whitespace override the key and section colours.
        StringsAndComments(text, "\"", ";#", true);
        return;
    }
    case Language::Toml:
        Colour(text, "^\\s*\\[\\[?[^\\]]*\\]\\]?", m_section);
        KeyValue(text, "=");
        Colour(text, NumberPattern, m_number);
        Colour(text, "\\b(true|false)\\b", m_keyword);
        StringsAndComments(text, "\"'", "#", false);
        return;
    case Language::Json:
        Colour(text, NumberPattern, m_number);
        Colour(text, "\\b(true|false|null)\\b", m_keyword);
        // An empty comment set, as JSON has no comments; only strings are scanned.
        StringsAndComments(text, "\"", QString(), false);
        // A string followed by a colon is a key.
        Colour(text, "(\"(?:[^\"\\\\]|\\\\.)*\")\\s*:", m_key, 1);
        return;
    case Language::Yaml:
        Colour(text, "^(---|\\.\\.\\.)\\s*$", m_section);
        // Group 1 is the key before a colon followed by space or line end, after any list dashes:
        // plain text not starting with space, #, a quote or -, or text wholly in quotes. "- name:
        // x" colours "name".
        Colour(text, "^\\s*(?:-\\s+)*([^\\s#'\"\\-][^:#]*?|\"[^\"]*\"|'[^']*')\\s*:(?=\\s|$)", m_key, 1);
        Colour(text, "^\\s*(-)(?=\\s|$)", m_keyword, 1);
        // Numbers and keywords count only as the whole scalar after a colon: "port: 25565" colours
        // the number, "note: 5 apples" does not.
        Colour(text, ":\\s+(" + QString::fromLatin1(NumberPattern) + ")\\s*$", m_number, 1);
        Colour(text, ":\\s+(true|false|yes|no|on|off|null|~)\\s*$", m_keyword, 1);
        Colour(text, "[&*][\\w-]+", m_variable);
        StringsAndComments(text, "\"'", "#", true);
        return;
    case Language::Shell:
        Colour(text,
               "\\b(if|then|else|elif|fi|for|while|until|do|done|case|esac|in|function|return|exit|export|local|"
               "readonly|set|shift|break|continue|echo|cd|exec)\\b",
               m_keyword);
        // A $ followed by a braced name, a plain name or one special character, as in ${HOME},
        // $PATH, $1 or $?.
        Colour(text, "\\$(\\{[^}]*\\}|[A-Za-z_][A-Za-z0-9_]*|[0-9@*#?$!-])", m_variable);
        Colour(text, NumberPattern, m_number);
        StringsAndComments(text, "\"'", "#", true);
        return;
    }
}
