#pragma once

#include <QString>

// What the player lists need from the window around them.
class IPlayerListsUi
{
public:
    virtual ~IPlayerListsUi() = default;

    // An input box with OK and Cancel; false for Cancel, else value holds the text.
    virtual bool AskText(const QString& title, const QString& prompt, QString& value) = 0;
    // A question box with Yes and No; true only for Yes.
    virtual bool Confirm(const QString& title, const QString& text) = 0;
};
