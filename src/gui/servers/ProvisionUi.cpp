/*
 * Implements IProvisionUi by passing each request to the program's message box, input box or
 * open-file dialog. Only the file dialog uses the window set through SetParent.
 */
#include "gui/servers/ProvisionUi.h"

#include "gui/toolkit/FileDialogs.h"
#include "gui/toolkit/InputBox.h"
#include "gui/toolkit/MessageBox.h"

bool ProvisionUi::Confirm(const QString& title, const QString& text, TDialogKind kind)
{
    // Only a Yes answer confirms. Any other result of the dialog returns false.
    return ShowDialog(title, text, kind, TDialogButtons::YesNo) == mrYes;
}

void ProvisionUi::Inform(const QString& title, const QString& text, TDialogKind kind)
{
    ShowDialog(title, text, kind);
}

bool ProvisionUi::AskText(const QString& title, const QString& prompt, QString& value)
{
    return InputBox::Ask(title, prompt, value);
}

QString ProvisionUi::ChooseFile(const QString& title, const QString& filter)
{
    // Because m_parent is a QPointer, a window that has been destroyed gives a null parent instead
    // of a dangling one.
    return FileDialogs::OpenFileName(m_parent, title, filter);
}
