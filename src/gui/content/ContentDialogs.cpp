/*
 * Answers IContentUi's questions through the program's message box, input box and file dialogs.
 * The file dialogs take the window of the widget given to SetParent, or no parent when none was
 * set or that widget has been deleted, which turns the QPointer null.
 */
#include "gui/content/ContentDialogs.h"

#include "gui/toolkit/FileDialogs.h"
#include "gui/toolkit/InputBox.h"
#include "gui/toolkit/MessageBox.h"

bool ContentDialogs::Confirm(const QString& title, const QString& text, TDialogKind kind)
{
    // Any result other than mrYes counts as a no.
    return ShowDialog(title, text, kind, TDialogButtons::YesNo) == mrYes;
}

bool ContentDialogs::AskText(const QString& title, const QString& prompt, QString& value)
{
    return InputBox::Ask(title, prompt, value);
}

QString ContentDialogs::OpenFileName(const QString& title, const QString& filter, const QString& suggestedName)
{
    return FileDialogs::OpenFileName(m_parent ? m_parent->window() : nullptr, title, filter, suggestedName);
}

QString ContentDialogs::SaveFileName(const QString& title, const QString& filter, const QString& suggestedName)
{
    return FileDialogs::SaveFileName(m_parent ? m_parent->window() : nullptr, title, filter, suggestedName);
}
