#pragma once

#include <QString>

// The text rules of the text editor, apart from any widget. The editor holds lines separated by
// "\n"; the rules that count characters count a line break as two (a carriage return and a line
// feed), as the text control they were made for did.
class EditorText
{
public:
    // A file's text as the editor shows it: every CR LF pair, lone CR and LF is one line break.
    static QString ForDisplay(const QString& fileText);
    // The editor's text as it is saved: line feeds only, whatever the file had before.
    static QString ForSave(const QString& editorText);

    // Ctrl+Backspace: where the word before caret starts. Back from the caret over word separators
    // (space and carriage return; tab and line feed are word characters), then over the word,
    // stopping after the separator before it or at the start. A line break is a carriage return
    // followed by a line feed, so at the start of a line only the line break goes. The characters
    // from the result up to caret are deleted.
    static int WordDeleteStart(const QString& editorText, int caret);
};
