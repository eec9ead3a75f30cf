/*
 * Checks that CommandLine::Parse maps an argument list to Run, PrintVersion or PrintHelp, and that
 * the version and help texts have their expected form.
 */
#include "core/app/CommandLine.h"

#include <QtTest>

// The program's own options are found among Qt's; Qt's options never read as ours.
class CommandLineTest : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("action");
        // Actions are stored as int, so the data column needs no metatype for the enum.
        const int run = int(CommandLine::TAction::Run);
        const int version = int(CommandLine::TAction::PrintVersion);
        const int help = int(CommandLine::TAction::PrintHelp);

        QTest::newRow("no options") << QStringList{} << run;
        QTest::newRow("--version") << QStringList{"--version"} << version;
        QTest::newRow("-v") << QStringList{"-v"} << version;
        QTest::newRow("--help") << QStringList{"--help"} << help;
        QTest::newRow("-h") << QStringList{"-h"} << help;
        QTest::newRow("help wins") << QStringList{"--version", "--help"} << help;
        // -platform and -style take a value, which must not be read as an option either.
        QTest::newRow("Qt's options") << QStringList{"-platform", "offscreen", "-style", "fusion"} << run;
        // Read as short options these would hold v and h.
        QTest::newRow("-reverse is Qt's") << QStringList{"-reverse"} << run;
        QTest::newRow("-nograb is Qt's, -qwindowtitle too") << QStringList{"-nograb", "-qwindowtitle", "x"} << run;
        // Our option is still found after a Qt option and its value.
        QTest::newRow("among Qt's options") << QStringList{"-platform", "offscreen", "--version"} << version;
        // "--" ends the options, so "--version" after it does not count.
        QTest::newRow("after -- nothing is an option") << QStringList{"--", "--version"} << run;
    }

    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, action);
        // A program name is prepended, as in argv, because Parse sees the first element as the
        // program and not as an option.
        QCOMPARE(int(CommandLine::Parse(QStringList{"velmora"} + arguments)), action);
    }

    void texts()
    {
        QCOMPARE(CommandLine::VersionText(), QStringLiteral("Velmora 1.11.4"));
        const QString help = CommandLine::HelpText();
        // On failure QVERIFY2 prints the whole help text.
        QVERIFY2(help.startsWith(QStringLiteral("Usage: ")), qPrintable(help));
        QVERIFY(help.contains(QStringLiteral("-v, --version")));
        QVERIFY(help.contains(QStringLiteral("-h, --help")));
    }
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
