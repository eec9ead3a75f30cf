/*
 * Sends every message box through answered, which records it in a shared history and may return a
 * queued answer or, in test mode, the closed result instead of showing anything. Only when neither
 * applies does Show or ShowExplicit run a MessageDialog, or ShowPlain the system box.
 */
#include "gui/toolkit/MessageBox.h"

#include "gui/toolkit/MessageDialog.h"

#include <QApplication>
#include <QMessageBox>

namespace {

QList<TModalResult> g_answers;
QList<MessageBox::Shown> g_history;
bool g_testMode = false;

// The result given when a box is dismissed without a button: mrOk, mrNo or mrCancel depending on
// the button set; the final return covers a value outside the enum.
TModalResult closedResult(TDialogButtons buttons)
{
    switch (buttons) {
    case TDialogButtons::Ok:
        return mrOk;
    case TDialogButtons::YesNo:
        return mrNo;
    case TDialogButtons::YesNoCancel:
        return mrCancel;
    }
    return mrCancel;
}

// Takes a queued answer; false when the box must really be shown. closed is the result of a box
// closed without a button.
bool answered(const MessageBox::Shown& shown, TModalResult closed, TModalResult& result)
{
    // Recorded before the queue is read, so history holds the answered boxes too.
    g_history.append(shown);
    if (!g_answers.isEmpty()) {
        result = g_answers.takeFirst();
        return true;
    }
    if (g_testMode) {
        qWarning("MessageBox: no answer queued for \"%s\" / \"%s\"", qPrintable(shown.title), qPrintable(shown.text));
        // ShowExplicit passes mrNone here, so its unanswered boxes give mrNone.
        result = closed;
        return true;
    }
    return false;
}

TModalResult showDialog(const QString& title, const QString& text, TDialogKind kind, TDialogButtons buttons,
                        TModalResult closed)
{
    TModalResult result = mrNone;
    if (answered({title, text, kind, buttons, false}, closed, result))
        return result;
    MessageDialog dialog(title, text, kind, buttons, QApplication::activeWindow());
    dialog.exec();
    // Result stays mrNone when the window is closed or Escape is pressed, so a YesNo box closed
    // that way gives mrNo from Show.
    return dialog.Result() == mrNone ? closed : dialog.Result();
}

} // namespace

TModalResult MessageBox::Show(const QString& title, const QString& text, TDialogKind kind, TDialogButtons buttons)
{
    return showDialog(title, text, kind, buttons, closedResult(buttons));
}

TModalResult MessageBox::ShowExplicit(const QString& title, const QString& text, TDialogKind kind,
                                      TDialogButtons buttons)
{
    return showDialog(title, text, kind, buttons, mrNone);
}

void MessageBox::ShowPlain(const QString& text)
{
    TModalResult result = mrNone;
    if (answered({QApplication::applicationName(), text, TDialogKind::Information, TDialogButtons::Ok, true}, mrOk,
                 result))
        return;
    QMessageBox::information(QApplication::activeWindow(), QApplication::applicationName(), text);
}

void MessageBox::setNextAnswer(TModalResult answer)
{
    g_answers.append(answer);
}

void MessageBox::setTestMode(bool on)
{
    g_testMode = on;
}

const QList<MessageBox::Shown>& MessageBox::history()
{
    return g_history;
}

void MessageBox::clearHistory()
{
    g_history.clear();
    // Drops unused answers too, so answers left by one test do not carry into the next once this
    // is called.
    g_answers.clear();
}

int MessageBox::pendingAnswers()
{
    return g_answers.size();
}
