#pragma once

#include <QString>

// What the lifecycle actions need from the window around them.
class ILifecycleUi
{
public:
    virtual ~ILifecycleUi() = default;

    // A question box with Yes and No; true only for Yes.
    virtual bool Confirm(const QString& title, const QString& text) = 0;
    // The window's status poll: re-read the sessions, re-link the registry, refresh what shows them.
    virtual void StatusPoll() = 0;
    // Show a changed stopping or restarting mark in the header, status group and side bar.
    virtual void RefreshServerView() = 0;
};
