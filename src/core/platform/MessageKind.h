#pragma once

// The seven kinds of message a box can show; each has its own icon and colour. The core names the
// kind of what it reports, the GUI draws it.
enum class TDialogKind
{
    Information = 0,
    Error = 1,
    Critical = 2,
    Question = 3,
    Success = 4,
    Warning = 5,
    Star = 6
};
