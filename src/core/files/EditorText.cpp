#include "core/files/EditorText.h"

#include <QVector>

QString EditorText::ForDisplay(const QString& fileText)
{
    QString text = fileText;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QString EditorText::ForSave(const QString& editorText)
{
    QString text = editorText;
    text.remove(QLatin1Char('\r'));
    return text;
}

int EditorText::WordDeleteStart(const QString& editorText, int caret)
{
    caret = qBound(0, caret, int(editorText.size()));
    // The text before the caret as the rule counts it, each character with the editor position of
    // the character it stands for; a line break stands as "\r\n".
    QVector<QChar> chars;
    QVector<int> origin;
    QVector<bool> firstHalf;
    chars.reserve(caret + 16);
    for (int k = 0; k < caret; ++k) {
        const QChar c = editorText.at(k);
        if (c == QLatin1Char('\n')) {
            chars << QLatin1Char('\r') << QLatin1Char('\n');
            origin << k << k;
            firstHalf << true << false;
        } else {
            chars << c;
            origin << k;
            firstHalf << false;
        }
    }
    const auto separator = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\r'); };
    int i = chars.size();
    while (i > 0 && separator(chars.at(i - 1)))
        --i;
    while (i > 0 && !separator(chars.at(i - 1)))
        --i;
    if (i == 0)
        return 0;
    // Stopped after the carriage return of a line break: its line feed goes, and with it the break.
    if (firstHalf.at(i - 1))
        return origin.at(i - 1);
    return origin.at(i - 1) + 1;
}
