#pragma once

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

// Colours the files admins edit most: server.properties and other key=value files, JSON, YAML, shell
// scripts, INI-style .cfg files and TOML. Line by line; strings and comments are found by a small
// scanner so that a "#" inside quotes is no comment.
class EditorHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    enum class Language
    {
        None,
        Properties,
        Json,
        Yaml,
        Shell,
        Ini,
        Toml
    };

    // By the file's extension (lower case); None for anything else.
    static Language ForFileName(const QString& name);

    EditorHighlighter(QTextDocument* document, Language language);
    Language language() const { return m_language; }

    // The colours, for tests and the legend.
    static QColor KeyColor();
    static QColor StringColor();
    static QColor NumberColor();
    static QColor KeywordColor();
    static QColor CommentColor();
    static QColor SectionColor();
    static QColor VariableColor();

protected:
    void highlightBlock(const QString& text) override;

private:
    void Colour(const QString& text, const QString& pattern, const QTextCharFormat& format, int group = 0);
    void KeyValue(const QString& text, const QString& separators);
    void StringsAndComments(const QString& text, const QString& quotes, const QString& commentChars,
                            bool commentNeedsSpace);

    Language m_language;
    QTextCharFormat m_key;
    QTextCharFormat m_string;
    QTextCharFormat m_number;
    QTextCharFormat m_keyword;
    QTextCharFormat m_comment;
    QTextCharFormat m_section;
    QTextCharFormat m_variable;
};
