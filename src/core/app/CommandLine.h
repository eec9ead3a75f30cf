#pragma once

#include <QString>
#include <QStringList>

// The program's own options: --version and --help. They are answered before any window exists, so
// they work without a display (scripts use --version to check an installed copy). Every other
// argument is left to Qt (-platform, -style...).
class CommandLine
{
public:
    enum class TAction
    {
        Run,          // start the program
        PrintVersion, // print VersionText() and end
        PrintHelp     // print HelpText() and end
    };

    // arguments[0] is the program. Options this program does not know are Qt's, not an error.
    static TAction Parse(const QStringList& arguments);

    // "Velmora" and the program's version as the user sees it (three parts).
    static QString VersionText();

    // The usage text; it names the program as QCoreApplication knows it, so make one first.
    static QString HelpText();
};
