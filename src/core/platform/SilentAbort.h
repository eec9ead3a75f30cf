#pragma once

#include <exception>

// Unwinds a user operation back to the event loop without any message. Thrown by refusals that have
// already told the user (an access error) and by the forced log-off; caught once, around every user
// action, by the GUI's action guard.
class ESilentAbort : public std::exception
{
public:
    const char* what() const noexcept override { return "operation abandoned"; }
};
