#pragma once

#include "core/platform/MessageKind.h"

#include <QString>

// What creating, changing and deleting servers and installing their software need from the window
// around them: the questions and input boxes in the middle of an action. Failures are not shown
// here: the actions return them.
class IProvisionUi
{
public:
    virtual ~IProvisionUi() = default;

    // A box of kind with Yes and No; true only for Yes.
    virtual bool Confirm(const QString& title, const QString& text, TDialogKind kind) = 0;
    // A box of kind with an OK button.
    virtual void Inform(const QString& title, const QString& text, TDialogKind kind) = 0;
    // An input box pre-filled with value; true when OK was pressed, and value is then the text.
    virtual bool AskText(const QString& title, const QString& prompt, QString& value) = 0;
    // An open-file dialog; the local file chosen, or empty text when cancelled.
    virtual QString ChooseFile(const QString& title, const QString& filter) = 0;
};
