#include "gui/app/AppShell.h"
#include "gui/toolkit/Icons.h"
#include "gui/toolkit/Theme.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setOrganizationName(QStringLiteral("Orvane"));
    QApplication::setWindowIcon(Icons::AppIcon());
    Theme::Apply(app);

    AppShell shell;
    return shell.Run();
}
