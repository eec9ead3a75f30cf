#pragma once

#include <QList>
#include <QString>

struct TInputOptions
{
    bool HideCancel = false; // only OK closes the box
    bool DigitsOnly = false; // only the digits 0 to 9 can be typed
    bool Masked = false;     // the text shows as bullets (passwords), with a "Show" button that reveals it
};

// Every input box of the program goes through here. Tests answer boxes in advance with setNextText
// (or setNextCancel) and read the prompts from history().
class InputBox
{
public:
    struct Asked
    {
        QString title;
        QString prompt;
        QString value;
        TInputOptions options;
    };

    // Shows the box with value pre-filled; true when OK was pressed, and value is then the text.
    static bool Ask(const QString& title, const QString& prompt, QString& value,
                    const TInputOptions& options = TInputOptions());

    static void setNextText(const QString& text);
    static void setNextCancel();
    static void setTestMode(bool on);
    static const QList<Asked>& history();
    static void clearHistory();
};
