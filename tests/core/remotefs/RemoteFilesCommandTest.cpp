/*
 * Tests the pure helpers and the exact shell lines RemoteFiles sends, without a host. QuotePath,
 * QuoteValue, ServExtractFileName and FormatByteSize are checked against tables. For the
 * operations, a RecordingRunner records each command line and hands back answers queued beforehand
 * with queue(exitCode, out, err), in queue order. The tests compare the recorded lines exactly,
 * and compare the results and LastError built from the queued answers. The folder transfers are
 * checked as whole sequences: make a private temporary folder, archive, transfer, remove the
 * folder.
 */
#include "core/remotefs/RemoteFiles.h"
#include "core/remotefs/ShellQuote.h"
#include "RecordingRunner.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The archive commands for quoted paths.
QString zipLine(const QString& folder, const QString& dest)
{
    // Expected zip line for already-quoted paths. The subshell keeps the cd from reaching later
    // commands. ls -A counts hidden entries, so a folder holding only hidden files is still
    // zipped. An empty folder gets a hand-written 22-byte archive (4 bytes printed plus 18 zero
    // bytes) instead of a zip run. The >&2 sends zip's messages to standard error, which is where
    // failure texts come from.
    return "(cd " + folder + " && entries=$(ls -A) && if [ -n \"$entries\" ]; then zip -q -r " + dest +
           " . >&2; else { printf 'PK\\005\\006' && head -c 18 /dev/zero; } > " + dest + "; fi)";
}

QString unzipLine(const QString& archive, const QString& folder)
{
    // Expected unzip line: -o replaces existing files of the same name. On failure the status is
    // saved in s before later tests overwrite $?. Exit status 1 together with an "Empty zipfile."
    // listing counts as success and just creates the destination folder; any other failure exits
    // with the saved status.
    return "unzip -o -q " + archive + " -d " + folder + " >&2 || { s=$?; [ \"$s\" -eq 1 ] && [ \"$(unzip -Z1 " +
           archive + " 2>/dev/null)\" = 'Empty zipfile.' ] && mkdir -p " + folder + " || exit \"$s\"; }";
}

} // namespace

// Quoting, names, size texts and the exact command lines the host receives.
class RemoteFilesCommandTest : public QObject
{
    Q_OBJECT

private slots:
    // The C locale makes FormatByteSize use '.' as its separator in every row; only the German
    // test changes it, and briefly.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void quotePath_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("quoted");
        // A leading ~/ stays outside the single quotes so the shell still expands the home folder.
        // Each ' inside becomes '\'' (close the quotes, an escaped quote, reopen): "(1)'s" turns
        // into "(1)'\''s".
        QTest::newRow("home path keeps ~/ outside") << "~/Servers/My World (1)'s save"
                                                    << "~/'Servers/My World (1)'\\''s save'";
        QTest::newRow("plain relative") << "world"
                                        << "'world'";
        QTest::newRow("double quote stays literal") << "say \"hi\""
                                                    << "'say \"hi\"'";
        QTest::newRow("backslash stays literal") << "a\\b"
                                                 << "'a\\b'";
        QTest::newRow("command substitution") << "$(rm -rf ~)"
                                              << "'$(rm -rf ~)'";
        QTest::newRow("backquotes") << "`reboot`"
                                    << "'`reboot`'";
        QTest::newRow("separators and globs") << "a; b && c | d > e < f * ? [x]"
                                              << "'a; b && c | d > e < f * ? [x]'";
        QTest::newRow("newline") << "two\nlines"
                                 << "'two\nlines'";
        // Traced: an opening quote, '\'' twice, a closing quote.
        QTest::newRow("only quotes") << "''"
                                     << "''\\'''\\'''";
        QTest::newRow("empty") << ""
                               << "''";
        // A bare ~ or ~/ is passed unquoted. ~root/x and a ~ later in the path are quoted, so only
        // the current user's home is ever expanded.
        QTest::newRow("lone tilde") << "~"
                                    << "~";
        QTest::newRow("tilde slash") << "~/"
                                     << "~/";
        QTest::newRow("other user's home is not expanded") << "~root/x"
                                                           << "'~root/x'";
        QTest::newRow("tilde later in the path") << "/tmp/~/x"
                                                 << "'/tmp/~/x'";
        QTest::newRow("unicode") << QString::fromUtf8("~/Servers/Wörld ✓ 世界")
                                 << QString::fromUtf8("~/'Servers/Wörld ✓ 世界'");
        // A name starting with a dash gets ./ inside the quotes so commands read it as a path, not
        // an option. Names beginning with ~/ or / need no prefix, as the "~/-x" and "/tmp/-x" rows
        // show.
        QTest::newRow("leading dash gets ./") << "-rf"
                                              << "'./-rf'";
        QTest::newRow("double dash") << "--help"
                                     << "'./--help'";
        QTest::newRow("dash inside a home path") << "~/-x"
                                                 << "~/'-x'";
        QTest::newRow("absolute") << "/tmp/-x"
                                  << "'/tmp/-x'";
        QTest::newRow("ordinary") << "~/Servers/lobby"
                                  << "~/'Servers/lobby'";
    }

    void quotePath()
    {
        QFETCH(QString, name);
        QFETCH(QString, quoted);
        QCOMPARE(QuotePath(name), quoted);
    }

    // Values that are not paths: nothing stays outside the quotes.
    void quoteValue_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("quoted");
        // QuoteValue quotes the whole text with no tilde or dash handling: "~/x" and "-rf" stay
        // literal.
        QTest::newRow("empty") << ""
                               << "''";
        QTest::newRow("leading tilde") << "~/x"
                                       << "'~/x'";
        QTest::newRow("leading dash") << "-rf"
                                      << "'-rf'";
        QTest::newRow("quote") << "it's"
                               << "'it'\\''s'";
        QTest::newRow("command substitution") << "$(id) `id`"
                                              << "'$(id) `id`'";
    }

    void quoteValue()
    {
        QFETCH(QString, value);
        QFETCH(QString, quoted);
        QCOMPARE(QuoteValue(value), quoted);
    }

    void servExtractFileName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        // The name is the last '/'-separated segment after trailing slashes are dropped. Colons
        // and backslashes are ordinary characters, and "/" yields an empty name.
        QTest::newRow("folder with trailing slash") << "~/Servers/world/"
                                                    << "world";
        QTest::newRow("file") << "~/Servers/a.zip"
                              << "a.zip";
        QTest::newRow("no slash") << "world"
                                  << "world";
        QTest::newRow("several trailing slashes") << "~/Servers/world//"
                                                  << "world";
        QTest::newRow("colon is part of the name") << "~/Servers/Map: Chapter 2"
                                                   << "Map: Chapter 2";
        QTest::newRow("backslash is part of the name") << "~/Servers/a\\b"
                                                       << "a\\b";
        QTest::newRow("root") << "/"
                              << "";
    }

    void servExtractFileName()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(RemoteFiles::ServExtractFileName(path), name);
    }

    void formatByteSize_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        // Each step up a unit divides by 1024, and GB is the largest unit. Decimals are truncated
        // and trailing zeros dropped. For example 68000 / 1024 = 66.40625, which becomes 66.40 and
        // then "66.4".
        QTest::newRow("bytes") << qint64(1000) << 2 << "1000 B";
        QTest::newRow("zero") << qint64(0) << 2 << "0 B";
        QTest::newRow("last byte value") << qint64(1023) << 2 << "1023 B";
        QTest::newRow("one KB") << qint64(1024) << 2 << "1 KB";
        QTest::newRow("trailing zero dropped") << qint64(68000) << 2 << "66.4 KB";
        QTest::newRow("truncated, not rounded") << qint64(136000) << 2 << "132.81 KB";
        // 100000 / 1024 = 97.65625 gives 97.65; rounding would have given 97.66.
        QTest::newRow("100000 bytes") << qint64(100000) << 2 << "97.65 KB";
        QTest::newRow("one MB") << qint64(1048576) << 2 << "1 MB";
        QTest::newRow("50 MB") << qint64(50) * 1024 * 1024 << 2 << "50 MB";
        // 1073741823 / 1048576 = 1023.9999…, which truncates to 1023.99; rounding would have
        // reached 1024.
        QTest::newRow("just below one GB") << qint64(1073741823) << 2 << "1023.99 MB";
        QTest::newRow("one GB") << qint64(1073741824) << 2 << "1 GB";
        QTest::newRow("4 GB") << qint64(4294967296) << 2 << "4 GB";
        QTest::newRow("above 4 GB") << qint64(5000000000) << 2 << "4.65 GB";
        // (2^63 − 1) / 2^30 = 8589934591.99…, so the largest size still stays in GB.
        QTest::newRow("largest size") << std::numeric_limits<qint64>::max() << 2 << "8589934591.99 GB";
        QTest::newRow("negative") << qint64(-68000) << 2 << "-66.4 KB";
        // 132.8125 with no decimals gives 132, not the rounded 133.
        QTest::newRow("no decimals") << qint64(136000) << 0 << "132 KB";
        QTest::newRow("one decimal") << qint64(136000) << 1 << "132.8 KB";
    }

    void formatByteSize()
    {
        QFETCH(qint64, size);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(RemoteFiles::FormatByteSize(size, decimals), text);
    }

    void formatByteSizeUsesTheLocaleSeparator()
    {
        // The default goes back to C before the comparison, so a failing QCOMPARE cannot leave the
        // German separator in place for later tests.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString text = RemoteFiles::FormatByteSize(68000);
        QLocale::setDefault(QLocale::c());
        QCOMPARE(text, QString("66,4 KB"));
    }

    // The templates are the protocol with the host; only the quoting of the values is ours.
    void commandLines_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("line");
        const QString p = "~/'Servers/My World (1)/it'\\''s'";
        const QString q = "~/'Servers/$(x)'";
        QTest::newRow("FileExists") << "FileExists"
                                    << "if [ -f " + p + " ]; then echo \"true\"; else echo \"false\"; fi";
        QTest::newRow("FolderExists") << "FolderExists"
                                      << "if [ -d " + p + " ]; then echo \"true\"; else echo \"false\"; fi";
        QTest::newRow("ListDirectory") << "ListDirectory"
                                       << "ls " + p + " | grep -v /";
        // ls -p marks folders with a trailing slash, and grep -v / then drops them, leaving files
        // only.
        QTest::newRow("ListFiles") << "ListFiles"
                                   << "ls " + p + " -p | grep -v /";
        QTest::newRow("ListFolders") << "ListFolders"
                                     << "find " + p + " -mindepth 1 -maxdepth 1 -type d -exec basename {} \\;";
        // du prints the size and the path separated by a tab; cut -f1 keeps the size.
        QTest::newRow("GetItemSize") << "GetItemSize"
                                     << "du " + p + " -sh -b | cut -f1";
        QTest::newRow("GetModifyDate") << "GetModifyDate"
                                       << "stat -c %Y " + p + " | cut -d\" \" -f1";
        QTest::newRow("CopyFile") << "CopyFile"
                                  << "cp " + p + " " + q;
        QTest::newRow("CopyFolder") << "CopyFolder"
                                    << "cp " + p + " " + q + " -r";
        QTest::newRow("MoveFile") << "MoveFile"
                                  << "mv " + p + " " + q;
        QTest::newRow("MoveFolder") << "MoveFolder"
                                    << "mv " + p + " " + q;
        QTest::newRow("DeleteFile") << "DeleteFile"
                                    << "rm " + p;
        QTest::newRow("DeleteFolder") << "DeleteFolder"
                                      << "rm " + p + " -R";
        QTest::newRow("CreateDirectory") << "CreateDirectory"
                                         << "mkdir " + p;
        QTest::newRow("ZipFolder") << "ZipFolder" << zipLine(p, q);
        QTest::newRow("UnzipFile") << "UnzipFile" << unzipLine(p, q);
    }

    void commandLines()
    {
        QFETCH(QString, operation);
        QFETCH(QString, line);
        const QString p = "~/Servers/My World (1)/it's";
        const QString q = "~/Servers/$(x)";
        RecordingRunner runner;
        RemoteFiles files(runner);
        // Each row runs exactly one operation, so the runner must hold exactly that operation's
        // single line.
        const QMap<QString, std::function<void()>> calls = {
            {"FileExists", [&] { files.FileExists(p); }},       {"FolderExists", [&] { files.FolderExists(p); }},
            {"ListDirectory", [&] { files.ListDirectory(p); }}, {"ListFiles", [&] { files.ListFiles(p); }},
            {"ListFolders", [&] { files.ListFolders(p); }},     {"GetItemSize", [&] { files.GetItemSize(p); }},
            {"GetModifyDate", [&] { files.GetModifyDate(p); }}, {"CopyFile", [&] { files.CopyFile(p, q); }},
            {"CopyFolder", [&] { files.CopyFolder(p, q); }},    {"MoveFile", [&] { files.MoveFile(p, q); }},
            {"MoveFolder", [&] { files.MoveFolder(p, q); }},    {"DeleteFile", [&] { files.DeleteFile(p); }},
            {"DeleteFolder", [&] { files.DeleteFolder(p); }},   {"CreateDirectory", [&] { files.CreateDirectory(p); }},
            {"ZipFolder", [&] { files.ZipFolder(p, q); }},      {"UnzipFile", [&] { files.UnzipFile(p, q); }},
        };
        // Stops an unknown row name here; otherwise calls[operation] would hand back an empty
        // std::function and the call would throw.
        QVERIFY(calls.contains(operation));
        calls[operation]();
        QCOMPARE(runner.commands(), QStringList{line});
    }

    void optionLikePathsNeverReachAnOptionSlot()
    {
        RecordingRunner runner;
        RemoteFiles files(runner);
        // Both rm and cp receive ./ paths, so none of these names can be read as an option.
        files.DeleteFolder("-rf");
        files.CopyFile("--help", "-x");
        QCOMPARE(runner.commands(), QStringList({"rm './-rf' -R", "cp './--help' './-x'"}));
    }

    // What the host answers, turned into results by the line-list and single-value rules.
    void results_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("lastError");
        // The queued answer is consumed by the operation's single command. Listings split the
        // output into lines and drop empty ones: "a\n\nb c\n" gives a and "b c".
        QTest::newRow("listing drops empty lines") << "ListDirectory" << 0 << "a\n\nb c\n"
                                                   << ""
                                                   << "a|b c"
                                                   << "";
        // A failure's text is "Error Code" + exit code + ": " + standard error. ListDirectory and
        // ListFolders return that text as their listing, after the line rule has removed its
        // trailing line feed. ListFiles returns nothing, while LastError keeps the full text.
        QTest::newRow("failed ListDirectory lists its error") << "ListDirectory" << 1 << ""
                                                              << ""
                                                              << "Error Code1: "
                                                              << "Error Code1: ";
        QTest::newRow("failed ListFiles is empty") << "ListFiles" << 1 << ""
                                                   << "ls: no such folder\n"
                                                   << ""
                                                   << "Error Code1: ls: no such folder\n";
        QTest::newRow("failed ListFolders lists its error") << "ListFolders" << 1 << ""
                                                            << "find: gone\n"
                                                            << "Error Code1: find: gone"
                                                            << "Error Code1: find: gone\n";
        QTest::newRow("size") << "GetItemSize" << 0 << "12345\n"
                              << ""
                              << "12345"
                              << "";
        // Empty output with exit code 0 yields a size of 0 and no error text.
        QTest::newRow("size that does not parse") << "GetItemSize" << 0 << ""
                                                  << ""
                                                  << "0"
                                                  << "";
        QTest::newRow("date without line feed") << "GetModifyDate" << 0 << "1704448800\n"
                                                << ""
                                                << "1704448800"
                                                << "";
        QTest::newRow("exists") << "FileExists" << 0 << "true\n"
                                << ""
                                << "true"
                                << "";
        // Only the exact "true" counts; "True" gives false.
        QTest::newRow("exists is case-sensitive") << "FileExists" << 0 << "True\n"
                                                  << ""
                                                  << "false"
                                                  << "";
        QTest::newRow("DeleteFolder failure keeps its text for LastError") << "DeleteFolder" << 1 << ""
                                                                           << "rm: cannot remove\n"
                                                                           << "false"
                                                                           << "Error Code1: rm: cannot remove\n";
    }

    void results()
    {
        QFETCH(QString, operation);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QFETCH(QString, result);
        QFETCH(QString, lastError);
        RecordingRunner runner;
        runner.queue(exitCode, out, err);
        RemoteFiles files(runner);
        QString got;
        if (operation == "ListDirectory")
            got = files.ListDirectory("~/x").join('|');
        else if (operation == "ListFiles")
            got = files.ListFiles("~/x").join('|');
        else if (operation == "ListFolders")
            got = files.ListFolders("~/x").join('|');
        else if (operation == "GetItemSize")
            got = QString::number(files.GetItemSize("~/x"));
        else if (operation == "GetModifyDate")
            got = files.GetModifyDate("~/x");
        else if (operation == "FileExists")
            got = files.FileExists("~/x") ? "true" : "false";
        else if (operation == "DeleteFolder")
            got = files.DeleteFolder("~/x") ? "true" : "false";
        // Every result is flattened to text, so one QCOMPARE serves lists, numbers and flags.
        QCOMPARE(got, result);
        QCOMPARE(files.LastError(), lastError);
    }

    // A folder travels as <name>.zip in a private folder of its own below the temporary folder, so
    // that two transfers never share an archive; every value is quoted, the private folder always goes.
    void downloadFolderCommands_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("failAt");
        QTest::addColumn<int>("commandCount");
        QTest::newRow("all steps") << "~/Servers/abc/world/" << -1 << 4;
        QTest::newRow("zip fails") << "~/Servers/abc/world/" << 1 << 3;
        QTest::newRow("download fails") << "~/Servers/abc/world/" << 2 << 4;
        QTest::newRow("quoted name") << "~/Servers/it's a (world)/" << -1 << 4;
    }

    void downloadFolderCommands()
    {
        QFETCH(QString, source);
        QFETCH(int, failAt);
        QFETCH(int, commandCount);
        RecordingRunner runner;
        // One answer per step: make the folder, zip, download, remove it. failAt gives its step
        // exit code 1. The download answers "0\n", a size line of zero and no bytes.
        for (int i = 0; i < 4; ++i)
            runner.queue(i == failAt ? 1 : 0, i == 2 ? "0\n" : "");
        RemoteFiles files(runner);
        QTemporaryDir local;
        // Succeeds only when no step fails. A zip failure skips the download but still removes the
        // folder, hence 3 commands.
        QCOMPARE(files.DownloadFolder(source, local.filePath("out.zip")), failAt < 0);
        const QStringList& lines = runner.commands();
        QCOMPARE(lines.size(), commandCount);

        // The private folder is download- plus 16 random lowercase hex digits, so it is matched by
        // pattern and its name captured to build the later lines.
        const QRegularExpression mkdir("^mkdir ~/'Servers/Data/Temp/download-([0-9a-f]{16})'$");
        const QRegularExpressionMatch folder = mkdir.match(lines[0]);
        QVERIFY2(folder.hasMatch(), qPrintable(lines[0]));
        const QString temp = "Servers/Data/Temp/download-" + folder.captured(1);
        // The archive is named after the last segment of the source: "~/Servers/abc/world/" gives
        // world.zip.
        const QString name = RemoteFiles::ServExtractFileName(source);
        const QString archive = QuotePath("~/" + temp + "/" + name + ".zip");
        QCOMPARE(lines[1], zipLine(QuotePath(source), archive));
        if (commandCount == 4)
            QCOMPARE(lines[2], "stat -L -c %s -- " + archive + " && cat -- " + archive);
        // The last command removes the private folder in every row, after a failure too.
        QCOMPARE(lines.last(), "rm ~/'" + temp + "' -R");
    }

    void uploadFolderQuotesTheLocalName()
    {
        QTemporaryDir local;
        // The local name holds a quote and $(a); only its last segment reaches the host, quoted as
        // a value inside the private folder.
        const QString zip = local.filePath("it's $(a) world.zip");
        QFile file(zip);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Two bytes are enough, since the recording runner runs nothing; no answers are queued,
        // yet the upload is expected to succeed.
        file.write("PK");
        file.close();
        RecordingRunner runner;
        RemoteFiles files(runner);
        QVERIFY(files.UploadFolder(zip, "~/Servers/abc/world/"));
        const QStringList& lines = runner.commands();
        QCOMPARE(lines.size(), 4);
        const QRegularExpressionMatch folder =
            QRegularExpression("^mkdir ~/'(Servers/Data/Temp/upload-[0-9a-f]{16})'$").match(lines[0]);
        QVERIFY2(folder.hasMatch(), qPrintable(lines[0]));
        const QString archive = "~/'" + folder.captured(1) + "/it'\\''s $(a) world.zip'";
        // Only the assignment of the quoted host archive path is checked in the upload line.
        QVERIFY2(lines[1].contains("f=" + archive + ";"), qPrintable(lines[1]));
        // The trailing slash of the destination is kept inside the quotes.
        QCOMPARE(lines[2], unzipLine(archive, "~/'Servers/abc/world/'"));
        QCOMPARE(lines[3], "rm ~/'" + folder.captured(1) + "' -R");
    }
};

QTEST_GUILESS_MAIN(RemoteFilesCommandTest)
#include "RemoteFilesCommandTest.moc"
