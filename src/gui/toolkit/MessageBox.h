#pragma once

#include "core/platform/MessageKind.h"

#include <QList>
#include <QString>

enum class TDialogButtons
{
    Ok,
    YesNo,
    YesNoCancel
};

// The button that closed a box (the usual modal-result numbers).
enum TModalResult
{
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrYes = 6,
    mrNo = 7
};

// Every message box of the program goes through here. Tests answer boxes in advance with
// setNextAnswer and read what was shown from history().
class MessageBox
{
public:
    struct Shown
    {
        QString title;
        QString text;
        TDialogKind kind = TDialogKind::Information;
        TDialogButtons buttons = TDialogButtons::Ok;
        bool plain = false; // the plain system box
    };

    // The program's own message dialog; returns the button pressed (closing it counts as
    // Cancel, or No where there is no Cancel, or OK for an OK box).
    static TModalResult Show(const QString& title, const QString& text, TDialogKind kind,
                             TDialogButtons buttons = TDialogButtons::Ok);
    // As Show, but closing the box without one of its buttons gives mrNone: for boxes whose OK
    // must be pressed to go on (as in test mode when no answer is queued).
    static TModalResult ShowExplicit(const QString& title, const QString& text, TDialogKind kind,
                                     TDialogButtons buttons = TDialogButtons::Ok);
    // The plain system message box with one OK button, titled with the program's name.
    static void ShowPlain(const QString& text);

    // Test hooks. Answers are used in order, one per box, instead of showing the box. In test mode
    // a box without a queued answer is not shown either: it is recorded and closed at once.
    static void setNextAnswer(TModalResult answer);
    static void setTestMode(bool on);
    static const QList<Shown>& history();
    static void clearHistory();
    static int pendingAnswers();
};

// The message dialog as the rest of the program calls it.
inline TModalResult ShowDialog(const QString& Title, const QString& Text, TDialogKind Kind,
                               TDialogButtons Buttons = TDialogButtons::Ok)
{
    return MessageBox::Show(Title, Text, Kind, Buttons);
}
