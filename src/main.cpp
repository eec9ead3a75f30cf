#include "core/app/CommandLine.h"
#include "gui/app/AppShell.h"
#include "gui/toolkit/Icons.h"
#include "gui/toolkit/Theme.h"

#include <QApplication>
#include <QTextStream>

namespace {

QStringList argumentList(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

int main(int argc, char* argv[])
{
    // --version and --help print and end before QApplication: no window, no display needed.
    const CommandLine::TAction action = CommandLine::Parse(argumentList(argc, argv));
    if (action != CommandLine::TAction::Run) {
        QCoreApplication console(argc, argv);
        QTextStream out(stdout);
        if (action == CommandLine::TAction::PrintVersion)
            out << CommandLine::VersionText() << '\n';
        else
            out << CommandLine::HelpText();
        return 0;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setOrganizationName(QStringLiteral("Orvane"));
    // Wayland names the window's application by this: the menu entry velmora.desktop and its icon.
    QApplication::setDesktopFileName(QStringLiteral("velmora"));
    QApplication::setWindowIcon(Icons::AppIcon());
    Theme::Apply(app);

    AppShell shell;
    return shell.Run();
}
