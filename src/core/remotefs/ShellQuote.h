#pragma once

#include <QString>

// Everything that reaches a shell command line goes through one of these two.

// POSIX single quoting of a host path. A leading "~/" (or a lone "~") stays outside the quotes so the
// shell still expands it, and a relative path beginning with "-" gets "./" in front so that no command
// can take it for an option: ~/Servers/My World (1)'s save -> ~/'Servers/My World (1)'\''s save'.
QString QuotePath(const QString& path);

// Plain POSIX single quoting of a value that is not a path (console text, tmux targets, addresses):
// nothing in it is special to the shell afterwards, a leading "~" or "-" included.
QString QuoteValue(const QString& value);
