/*
 * Parses the program's own --help and --version options with Qt's command-line parser and builds
 * their texts. Parse and HelpText each set up a fresh parser through describe, so the help lists
 * exactly the options that Parse recognises. Any other argument is left for Qt.
 */
#include "core/app/CommandLine.h"

#include "core/update/TAppVersion.h"

#include <QCommandLineParser>

namespace {

const QCommandLineOption HelpOption({QStringLiteral("h"), QStringLiteral("help")},
                                    QStringLiteral("Displays this help and exits."));
const QCommandLineOption VersionOption({QStringLiteral("v"), QStringLiteral("version")},
                                       QStringLiteral("Displays the version and exits."));

// Shared by Parse and HelpText, so that both work with the same options and the same description.
void describe(QCommandLineParser& parser)
{
    // "-platform xcb" must stay one unknown option, not the short options p, l, a...
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Velmora: a console for Minecraft (Java) servers on a remote Linux host, reached over SSH.\n"
                       "Without options it opens its window; Qt's own options (-platform, -style...) are accepted."));
    parser.addOption(HelpOption);
    parser.addOption(VersionOption);
}

} // namespace

CommandLine::TAction CommandLine::Parse(const QStringList& arguments)
{
    QCommandLineParser parser;
    describe(parser);
    parser.parse(arguments); // false for Qt's options; the known ones are still read
    // Help is checked before version, so "-h -v" gives PrintHelp.
    if (parser.isSet(HelpOption))
        return TAction::PrintHelp;
    if (parser.isSet(VersionOption))
        return TAction::PrintVersion;
    return TAction::Run;
}

QString CommandLine::VersionText()
{
    // The program's version goes through VersionToText(3), the three-part form the user sees,
    // after the fixed name prefix.
    return QStringLiteral("Velmora ") + TAppVersion::ProgramVersion().VersionToText(3);
}

QString CommandLine::HelpText()
{
    QCommandLineParser parser;
    describe(parser);
    return parser.helpText();
}
