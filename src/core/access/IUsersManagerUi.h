#pragma once

#include "core/platform/MessageKind.h"

#include <QString>

class TAccess;

// How a text is asked for.
struct TTextEntry
{
    bool Masked = false;     // a password: shown as bullets, with a way to show it
    bool HideCancel = false; // only OK closes the box
};

// What the users manager's actions need from the windows around them.
class IUsersManagerUi
{
public:
    enum class Answer
    {
        Yes,
        No,
        Cancel
    };

    virtual ~IUsersManagerUi() = default;

    // An input box with value pre-filled; true when it closed with OK (value is then the text).
    virtual bool AskText(const QString& title, const QString& prompt, QString& value, TTextEntry entry) = 0;
    // A question box with Yes and No, or Yes, No and Cancel; closing it counts as Cancel (or No).
    virtual Answer Ask(const QString& title, const QString& text, TDialogKind kind, bool withCancel) = 0;
    // The access-rule editor on access, modal; true when it closed with "Done!" (access is then the
    // edited one).
    virtual bool EditAccess(TAccess& access) = 0;
    // The save dialog for an access file; empty when cancelled.
    virtual QString SaveAccessFileName(const QString& title) = 0;
};
