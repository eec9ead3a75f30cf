/*
 * One function-local static state; Reset assigns it fresh defaults.
 */
#include "core/access/LoginState.h"

LoginState& LoginState::Instance()
{
    static LoginState state;
    return state;
}

void LoginState::Reset()
{
    *this = LoginState();
}
