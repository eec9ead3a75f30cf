#pragma once

#include <QString>

#include <functional>

// What the lifecycle actions need from the window around them.
class ILifecycleUi
{
public:
    virtual ~ILifecycleUi() = default;

    // A question box with Yes and No; true only for Yes.
    virtual bool Confirm(const QString& title, const QString& text) = 0;
    // The window's status poll, queued so that it never holds the user's input: re-read the
    // sessions, re-link the registry, refresh what shows them. done, when set, is called once the
    // answer is applied, with false when the listing could not be read; never when the session was
    // replaced or closed meanwhile.
    virtual void SubmitStatusPoll(std::function<void(bool polled)> done) = 0;
    // Show a changed stopping or restarting mark in the header, status group and side bar.
    virtual void RefreshServerView() = 0;
};
