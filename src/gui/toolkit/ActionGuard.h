#pragma once

#include <functional>

class ResultBase;

// The one place where a user action ends. A silent abort (an access refusal that has already been
// shown, the forced log-off) unwinds the action to here without a message; any other failure is
// shown in an error box. Every slot that starts remote work runs through it, so no exception ever
// passes through Qt's event dispatch.
class ActionGuard
{
public:
    // Shows what a core operation came to: a refusal in the "Access error" box, after which the
    // action is abandoned (ESilentAbort); a failure with a text in a box of its kind. Results that
    // were done, ignored or cancelled show nothing.
    static void Report(const ResultBase& result);

    // Runs action; false when it was abandoned.
    static bool Run(const std::function<void()>& action);

    // Wraps action for connect(): connect(button, &QPushButton::clicked, this, ActionGuard::Guarded([this] {...}));
    template <typename Action>
    static auto Guarded(Action action)
    {
        return [action]() { Run(action); };
    }
};
