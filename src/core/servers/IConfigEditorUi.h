#pragma once

#include <QString>

// What the Config Editor's actions need from the window around them.
class IConfigEditorUi
{
public:
    virtual ~IConfigEditorUi() = default;

    // A question box with Yes and No; true only for Yes.
    virtual bool Confirm(const QString& title, const QString& text) = 0;
};
