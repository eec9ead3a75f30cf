#pragma once

#include "core/platform/MessageKind.h"

#include <QString>

// What the add-on manager and the world page ask the user through the window around them.
class IContentUi
{
public:
    virtual ~IContentUi() = default;

    // A box of kind with Yes and No; true only for Yes.
    virtual bool Confirm(const QString& title, const QString& text, TDialogKind kind) = 0;
    // An input box pre-filled with value; false when cancelled, else value is the text.
    virtual bool AskText(const QString& title, const QString& prompt, QString& value) = 0;
    // The open and save dialogs (filter in Qt's form); empty when cancelled.
    virtual QString OpenFileName(const QString& title, const QString& filter, const QString& suggestedName) = 0;
    virtual QString SaveFileName(const QString& title, const QString& filter, const QString& suggestedName) = 0;
};
