/*
 * Checks the provisioning rules that need no host: the conversion of typed text into IDs and
 * folders, the ServerNames checks, clone numbering, icon checks, and the parsers for the host's
 * answers. It also checks the guard order of the provisioning, software and identity actions. Each
 * data-driven slot reads the rows of its _data table through QFETCH. The remaining slots build a
 * ProvisionRig on the shared m_runner, fill its registry and fake UI, call one action and inspect
 * the Result, the boxes shown and the recorded commands. An empty command list in those assertions
 * is the proof that a refusal or stop happened before anything was sent to the host.
 */
#include "core/servers/ProvisionCommands.h"
#include "core/servers/ServerNames.h"
#include "ProvisionFixture.h"
#include "RecordingRunner.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using namespace provision_fixture;

namespace {

// Encodes a solid image of the given size in the given Qt image format and returns the encoded
// bytes, so the icon checks get real PNG and JPEG data without files on disk; only the size and
// format vary between rows.
QByteArray picture(int width, int height, const char* format)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    // The buffer writes straight into bytes, which holds the encoded image once save has run.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Turns each "name,ID,folder" line into a server entry, so "X,lobby1,x" gives name X, ID lobby1
// and folder x. Every line needs at least three comma-separated fields, or f[1] or f[2] indexes
// past the end, and a name containing a comma cannot be written this way.
QVector<TServer> servers(const QStringList& lines)
{
    QVector<TServer> list;
    for (const QString& line : lines) {
        const QStringList f = line.split(',');
        list << server(f[0], f[1], f[2]);
    }
    return list;
}

} // namespace

// The rules of provisioning that need no host: how typed names become IDs and folders, which values
// are refused and why, clone names, icons, the parsing of the host's answers, and the checks that
// come before any command (rights, Authenticate, questions, running servers, clashes).
class ProvisionRulesTest : public QObject
{
    Q_OBJECT

private:
    // Shared by every rig built in the slots below: commands() lists what would have gone to the
    // host, and queue() preloads a reply.
    RecordingRunner m_runner;

private slots:
    // Runs before each test function and each of its data rows, so commands recorded in one row
    // never show up in the next row's comparison.
    void init() { m_runner.clear(); }

    // Each row gives one typed text and what each of the three conversions must make of it: "My
    // Server" becomes ID "my-server" (lowered, blank to hyphen), folder "My-Server" (case kept,
    // blank to hyphen) and entered ID "my-server".
    void typedText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("enteredID");
        QTest::newRow("spaces") << "My Server"
                                << "my-server"
                                << "My-Server"
                                << "my-server";
        QTest::newRow("two words") << "New Lobby"
                                   << "new-lobby"
                                   << "New-Lobby"
                                   << "new-lobby";
        // The dialog lowers A to Z only; the ID box lowers every letter.
        QTest::newRow("other letters") << "ÄRGER Öl"
                                       << "Ärger-Öl"
                                       << "ÄRGER-Öl"
                                       << "ärger-öl";
        // Underscores and digits pass through all three conversions unchanged.
        QTest::newRow("kept") << "lobby_2"
                              << "lobby_2"
                              << "lobby_2"
                              << "lobby_2";
        // Empty text stays empty; no default name is substituted.
        QTest::newRow("empty") << ""
                               << ""
                               << ""
                               << "";
    }
    // All three conversions run on the same input, so a failing QCOMPARE shows which one differs.
    void typedText()
    {
        QFETCH(QString, typed);
        QFETCH(QString, id);
        QCOMPARE(ServerNames::TypedID(typed), id);
        QFETCH(QString, folder);
        QCOMPARE(ServerNames::TypedFolder(typed), folder);
        QFETCH(QString, enteredID);
        QCOMPARE(ServerNames::EnteredID(typed), enteredID);
    }

    // kind picks the ServerNames check and ok says whether it must return an empty message. Names
    // refuse a comma, a line break, emptiness and a leading "#".
    void checks_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("ok");
        QTest::newRow("name plain") << "name"
                                    << "Epic Server" << true;
        QTest::newRow("name comma") << "name"
                                    << "Epic, Server" << false;
        QTest::newRow("name line break") << "name"
                                         << "Epic\nServer" << false;
        QTest::newRow("name empty") << "name"
                                    << "" << false;
        QTest::newRow("name comment") << "name"
                                      << "#1" << false;
        // IDs admit letters, digits, hyphens and underscores, but no separator, whitespace, dot,
        // quote or dollar.
        QTest::newRow("id plain") << "id"
                                  << "epic-1_x" << true;
        QTest::newRow("id comma") << "id"
                                  << "ep,ic" << false;
        QTest::newRow("id colon") << "id"
                                  << "ep:ic" << false;
        QTest::newRow("id slash") << "id"
                                  << "../x" << false;
        QTest::newRow("id empty") << "id"
                                  << "" << false;
        QTest::newRow("id tab") << "id"
                                << "a\tb" << false;
        QTest::newRow("id space") << "id"
                                  << "a b" << false;
        QTest::newRow("id dot") << "id"
                                << "a.b" << false;
        QTest::newRow("id quote") << "id"
                                  << "x';touch p;'" << false;
        QTest::newRow("id dollar") << "id"
                                   << "$(id)" << false;
        // A non-ASCII letter passes the ID check, which matches EnteredID lowering every letter
        // rather than A to Z only.
        QTest::newRow("id other letters") << "id"
                                          << "wörld" << true;
        // Folders must be a single plain name: no empty value, "." or "..", slashes, reserved
        // names, control characters or shell-special characters.
        QTest::newRow("folder plain") << "folder"
                                      << "Epic-Server" << true;
        QTest::newRow("folder empty") << "folder"
                                      << "" << false;
        QTest::newRow("folder dot") << "folder"
                                    << "." << false;
        QTest::newRow("folder dot dot") << "folder"
                                        << ".." << false;
        QTest::newRow("folder slash") << "folder"
                                      << "a/b" << false;
        QTest::newRow("folder root") << "folder"
                                     << "/" << false;
        // Data, Services and Temp are refused as folder names; the stopsEarly "folder Data" row
        // shows the message given for this.
        QTest::newRow("folder Data") << "folder"
                                     << "Data" << false;
        QTest::newRow("folder Services") << "folder"
                                         << "Services" << false;
        QTest::newRow("folder Temp") << "folder"
                                     << "Temp" << false;
        QTest::newRow("folder comma") << "folder"
                                      << "a,b" << false;
        QTest::newRow("folder line break") << "folder"
                                           << "a\nb" << false;
        // The escape character makes this a control-character case.
        QTest::newRow("folder escape") << "folder"
                                       << "a\x1b[2Jb" << false;
        QTest::newRow("folder quote") << "folder"
                                      << "a\"b" << false;
        QTest::newRow("folder dollar") << "folder"
                                       << "$(touch p)" << false;
        QTest::newRow("folder backquote") << "folder"
                                          << "a`id`" << false;
        QTest::newRow("folder backslash") << "folder"
                                          << "a\\b" << false;
        // A blank is accepted by the folder check even though TypedFolder turns blanks into
        // hyphens.
        QTest::newRow("folder blank") << "folder"
                                      << "My Server" << true;
        // The software check accepts an upper-case extension and refuses path parts and emptiness.
        QTest::newRow("software jar") << "software"
                                      << "Paper.JAR" << true;
        QTest::newRow("software slash") << "software"
                                        << "../../x.jar" << false;
        QTest::newRow("software empty") << "software"
                                        << "" << false;
    }
    // Any kind other than name, id or folder goes to CheckSoftware, so a misspelled kind in a row
    // silently tests software. Only whether the message is empty is compared, not its wording.
    void checks()
    {
        QFETCH(QString, kind);
        QFETCH(QString, value);
        QString error;
        if (kind == "name")
            error = ServerNames::CheckName(value);
        else if (kind == "id")
            error = ServerNames::CheckID(value);
        else if (kind == "folder")
            error = ServerNames::CheckFolder(value);
        else
            error = ServerNames::CheckSoftware(value);
        QFETCH(bool, ok);
        QCOMPARE(error.isEmpty(), ok);
    }

    // Each registered list starts with the source server. The expected ID and folder take the
    // lowest free number suffix, found separately for IDs and folders.
    void cloneNames_data()
    {
        QTest::addColumn<QStringList>("registered");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("folder");
        // With only the source registered, both the ID and the folder get suffix 1, not the bare
        // name.
        QTest::newRow("first clone") << QStringList{"Lobby,lobby,lobby"} << "lobby1"
                                     << "lobby1";
        // The two numbers are found independently.
        QTest::newRow("id taken") << QStringList{"Lobby,lobby,lobby", "X,lobby1,x"} << "lobby2"
                                  << "lobby1";
        QTest::newRow("folder taken") << QStringList{"Lobby,lobby,lobby", "X,x,lobby1"} << "lobby1"
                                      << "lobby2";
        // Worked case: IDs lobby, lobby1 and lobby2 are taken, so the ID becomes lobby3; folders
        // lobby, lobby1 and b are taken, so the folder becomes lobby2.
        QTest::newRow("several") << QStringList{"Lobby,lobby,lobby", "A,lobby1,lobby1", "B,lobby2,b"} << "lobby3"
                                 << "lobby2";
    }
    // The clone must copy the software, add " - Clone" to the name, take the numbered ID and
    // folder, and carry SessionIndex -1.
    void cloneNames()
    {
        QFETCH(QStringList, registered);
        QVector<TServer> list = servers(registered);
        // The software is set after the list is built because the helper passes only three fields
        // to server().
        list[0].Software = "paper_1.20.4.jar";
        // The whole list, the source included, is passed in, so the source's own ID and folder
        // count as taken.
        const TServer clone = ServerNames::CloneEntry(list[0], list);
        QCOMPARE(clone.Name, QString("Lobby - Clone"));
        QFETCH(QString, id);
        QCOMPARE(clone.UXID, id);
        QFETCH(QString, folder);
        QCOMPARE(clone.Folder, folder);
        QCOMPARE(clone.Software, QString("paper_1.20.4.jar"));
        QCOMPARE(clone.SessionIndex, -1);
    }

    // An empty expected error means the icon is accepted. Only a 64 by 64 PNG passes. A PNG of
    // another size gets WrongSizeText. JPEG data, a PNG cut to its first 60 bytes and empty data
    // all get NotPngText, so a truncated PNG is not reported as a size problem.
    void icons_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        QTest::newRow("64 png") << picture(64, 64, "PNG") << QString();
        QTest::newRow("128 png") << picture(128, 128, "PNG") << ServerIdentity::WrongSizeText;
        QTest::newRow("64x32 png") << picture(64, 32, "PNG") << ServerIdentity::WrongSizeText;
        QTest::newRow("jpeg") << picture(64, 64, "JPEG") << ServerIdentity::NotPngText;
        QTest::newRow("cut png") << picture(64, 64, "PNG").left(60) << ServerIdentity::NotPngText;
        QTest::newRow("empty") << QByteArray() << ServerIdentity::NotPngText;
        // Checks that the JPEG encoder produced non-empty output with the expected prefix, so the
        // JPEG row fails on its format and not on empty input.
        QVERIFY(picture(64, 64, "JPEG").startsWith("\xff\xd8"));
    }
    // Compares against the ServerIdentity text constants themselves, so rewording them keeps the
    // test valid, while returning a different constant breaks it.
    void icons()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        QCOMPARE(ServerIdentity::CheckIcon(bytes), error);
    }

    // Covers the parsers for the host's replies, plus the file name proposed for a download.
    void hostAnswers()
    {
        // Entries end with a NUL and start with "f/" for a file or "d/" for a folder. The expected
        // list drops the entry containing a line break and orders the rest case-insensitively, so
        // "Paper.JAR" lands between "forge" and "vanilla" and not before "a.jar".
        static const char raw[] = "f/vanilla_1.20.1.jar\0d/forge_1.20.1\0f/Paper.JAR\0f/bad\nname\0f/a.jar\0";
        // sizeof raw - 1 drops only the literal's implicit terminator and keeps every embedded
        // NUL; building the array from the bare pointer would stop at the first entry.
        const QByteArray listing(raw, sizeof raw - 1);
        const QVector<TSoftwareItem> items = ProvisionCommands::ParseSoftwareList(listing);
        QStringList names;
        for (const TSoftwareItem& item : items)
            names << item.Name + (item.Folder ? "/" : "");
        QCOMPARE(names, (QStringList{"a.jar", "forge_1.20.1/", "Paper.JAR", "vanilla_1.20.1.jar"}));
        // An empty listing yields an empty list rather than an error entry.
        QVERIFY(ProvisionCommands::ParseSoftwareList(QByteArray()).isEmpty());

        // The proposed name is the part after the last slash: empty when the URL ends in a slash,
        // and the whole text when there is no slash.
        QCOMPARE(SoftwareLibrary::ProposedFileName("https://example.org/dl/paper-1.20.jar"), QString("paper-1.20.jar"));
        QCOMPARE(SoftwareLibrary::ProposedFileName("https://example.org/dl/"), QString());
        QCOMPARE(SoftwareLibrary::ProposedFileName("paper.jar"), QString("paper.jar"));

        // The answer is read line by line. One line fills only Template and leaves HasOldScript
        // false. Three lines also fill OldMode and OldScript. An empty answer returns false. The
        // same sources object is reused, so the second call must set HasOldScript itself.
        TScriptSources sources;
        QVERIFY(ProvisionCommands::ParseScriptSources("VEVNUExBVEU=\n", sources));
        QCOMPARE(sources.Template, QByteArray("TEMPLATE"));
        QVERIFY(!sources.HasOldScript);
        QVERIFY(ProvisionCommands::ParseScriptSources("VEVNUExBVEU=\n750\nT0xE\n", sources));
        QVERIFY(sources.HasOldScript);
        QCOMPARE(sources.OldMode, QString("750"));
        QCOMPARE(sources.OldScript, QByteArray("OLD"));
        QVERIFY(!ProvisionCommands::ParseScriptSources("", sources));

        // Only a single name with the expected prefix is accepted, returned without its line
        // break. A relative path, or a prefixed name hiding slashes, yields an empty string.
        QCOMPARE(ProvisionCommands::ParseDeleteAside(".velmora-delete-Ab3xY9\n"), QString(".velmora-delete-Ab3xY9"));
        QCOMPARE(ProvisionCommands::ParseDeleteAside("../lobby\n"), QString());
        QCOMPARE(ProvisionCommands::ParseDeleteAside(".velmora-delete-ab/../..\n"), QString());
    }

    // Who may do what: every refusal comes before any command, any question and any security login.
    void guards_data()
    {
        // Each row names an action, the main permission bits, the server access bits and the exact
        // refusal text.
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("perms");   // TMainPermsSet bits
        QTest::addColumn<int>("actions"); // TServAccessSet bits
        QTest::addColumn<QString>("refusal");
        // Bits are built by shifting by the enum's position, matching how FromBits reads them back
        // in guards().
        const int admin = 1 << int(TMainPerms::Administrator);
        const int create = 1 << int(TMainPerms::CreateServers);
        const int everything = int(TAccess::AllAccess().SettingsAccess.Bits());
        // Administrator alone lacks CreateServers, so creating is refused with the create message
        // even though every server access bit is set.
        QTest::newRow("create") << "create" << admin << everything << "You are not allowed to create servers.";
        // CreateServers without Administrator gets the administrator message, so the administrator
        // check is made first.
        QTest::newRow("create no admin") << "create" << create << everything
                                         << "You are not authorized to access administrator tasks.";
        QTest::newRow("clone") << "clone" << admin << everything << "You are not allowed to create servers.";
        QTest::newRow("clone config") << "cloneConfig" << admin << everything
                                      << "You are not allowed to create servers.";
        // Every access bit except ServerDelete is set, so the refusal comes from that single bit.
        QTest::newRow("delete") << "delete" << admin << (everything & ~(1 << int(TServAccess::ServerDelete)))
                                << "You are not allowed to delete the entire goddang server.";
        QTest::newRow("delete no admin") << "delete" << create << everything
                                         << "You are not authorized to access administrator tasks.";
        QTest::newRow("install") << "install" << admin << (everything & ~(1 << int(TServAccess::ChangeSoftware)))
                                 << "You are not allowed to change the server software.";
        // Downloading new software also needs Administrator.
        QTest::newRow("download no admin")
            << "download" << create << everything << "You are not authorized to access administrator tasks.";
        // The four identity edits all need ServerInfoChange; the loop adds one row for each, named
        // after the action.
        const int noInfo = everything & ~(1 << int(TServAccess::ServerInfoChange));
        for (const char* edit : {"name", "id", "folder", "picture"})
            QTest::newRow(edit) << edit << admin << noInfo << "You are not allowed to edit server information.";
    }
    // The rig is given a selected server, two queued texts and a picture path, so any action
    // passing its guard would go on to show a box, prompt or command that the assertions would
    // catch.
    void guards()
    {
        QFETCH(QString, action);
        ProvisionRig rig(m_runner);
        QFETCH(int, perms);
        QFETCH(int, actions);
        // The bits are truncated to quint8 and quint32, so main permission bits above the eighth
        // would be lost.
        rig.access = limited(TMainPermsSet::FromBits(quint8(perms)), TServAccessSet::FromBits(quint32(actions)));
        rig.registry.Servers = {server("Lobby", "lobby", "lobby", "paper_1.20.4.jar")};
        rig.registry.SelectedIndex = 0;
        rig.ui.texts = QStringList{"x", "y"};
        rig.ui.file = "/nonexistent.png";

        // Any action not matched earlier falls through to LoadNewPicture.
        Result<> result;
        if (action == "create")
            result = rig.provisioning.BeginCreate();
        else if (action == "clone")
            result = rig.provisioning.Clone(true);
        else if (action == "cloneConfig")
            result = rig.provisioning.Clone(false);
        else if (action == "delete")
            result = rig.provisioning.Delete();
        else if (action == "install")
            result = rig.software.InstallSoftware("vanilla_1.20.1.jar");
        else if (action == "download")
            result = rig.software.ManualDownload();
        else if (action == "name")
            result = rig.identity.ChangeName();
        else if (action == "id")
            result = rig.identity.ChangeID();
        else if (action == "folder")
            result = rig.identity.ChangeFolder();
        else
            result = rig.identity.LoadNewPicture();

        QVERIFY(result.refused());
        QCOMPARE(result.title(), QString("Access error"));
        QFETCH(QString, refusal);
        QCOMPARE(result.text(), refusal);
        // No security prompt proves the refusal came before the security login as well as before
        // any box.
        QCOMPARE(rig.securityPrompts, 0);
        QCOMPARE(rig.ui.shown, QStringList());
        QCOMPARE(m_runner.commands(), QStringList());
    }

    // What stops an action before the host is asked: a declined security login, a No, a running
    // server, a clash with a listed server, a value that cannot be used.
    void stopsEarly_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("running");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shown"); // the last box or input box, "title|text"
        QTest::addColumn<QString>("text");  // the result's text
        // The status column holds TResultStatus values as int so they can sit in a data column.
        // The cases are Ignored, Cancelled and Failed.
        const int ignored = int(TResultStatus::Ignored);
        const int cancelled = int(TResultStatus::Cancelled);
        const int failed = int(TResultStatus::Failed);
        // Answering No to the confirm box cancels, and that box is the last thing shown.
        QTest::newRow("delete answered No")
            << "deleteNo" << QStringList() << false << cancelled << "Are you sure?|Delete the ENTIRE server?"
            << "";
        // A declined security login cancels with nothing shown, so the login comes before the
        // confirm box.
        QTest::newRow("delete declined login") << "deleteDeclined" << QStringList() << false << cancelled << ""
                                               << "";
        // With the server running, the question is still asked, and the action then ends as
        // Ignored with no text.
        QTest::newRow("delete running") << "delete" << QStringList() << true << ignored
                                        << "Are you sure?|Delete the ENTIRE server?"
                                        << "";
        // A new server whose folder or ID matches a listed server is ignored with no box and no
        // text.
        QTest::newRow("create clash folder") << "createFolderClash" << QStringList() << false << ignored << ""
                                             << "";
        QTest::newRow("create clash id") << "createIDClash" << QStringList() << false << ignored << ""
                                         << "";
        QTest::newRow("create comma") << "createComma" << QStringList() << false << failed << ""
                                      << "A server name cannot contain a comma or a line break.";
        // Installing on a running server fails with a message and no box.
        QTest::newRow("install running") << "install" << QStringList() << true << failed << ""
                                         << "Can't change server software while  server is running";
        // A running server stops ID and folder changes as Ignored before the input box appears,
        // even though a text is queued.
        QTest::newRow("id while running") << "id" << QStringList{"other"} << true << ignored << ""
                                          << "";
        QTest::newRow("folder while running") << "folder" << QStringList{"other"} << true << ignored << ""
                                              << "";
        // The shown value is "title|text|default", and the default is the current ID. "Lobby"
        // lowers to the selected server's own ID "lobby", which counts as already used.
        QTest::newRow("id current") << "id" << QStringList{"Lobby"} << false << failed
                                    << "Change Server ID|Please enter a new server ID|lobby"
                                    << "That ID is already used by another server";
        QTest::newRow("id taken") << "id" << QStringList{"Survival"} << false << failed
                                  << "Change Server ID|Please enter a new server ID|lobby"
                                  << "That ID is already used by another server";
        QTest::newRow("id cancelled") << "id" << QStringList() << false << cancelled
                                      << "Change Server ID|Please enter a new server ID|lobby"
                                      << "";
        QTest::newRow("id comma") << "id" << QStringList{"a,b"} << false << failed
                                  << "Change Server ID|Please enter a new server ID|lobby"
                                  << "A server ID cannot contain a comma or a line break.";
        // The folder messages say "Name"; "survival world" becomes "survival-world", the Survival
        // server's folder, and is refused.
        QTest::newRow("folder current") << "folder" << QStringList{"lobby"} << false << failed
                                        << "Change Server Folder Name|Please enter a new server folder name|lobby"
                                        << "That Name is already used by another server";
        QTest::newRow("folder taken") << "folder" << QStringList{"survival world"} << false << failed
                                      << "Change Server Folder Name|Please enter a new server folder name|lobby"
                                      << "That Name is already used by another server";
        QTest::newRow("folder Data") << "folder" << QStringList{"Data"} << false << failed
                                     << "Change Server Folder Name|Please enter a new server folder name|lobby"
                                     << "The folder name \"Data\" belongs to the ~/Servers tree itself; "
                                        "choose another one.";
        QTest::newRow("folder dots") << "folder" << QStringList{".."} << false << failed
                                     << "Change Server Folder Name|Please enter a new server folder name|lobby"
                                     << "A folder name must be a single folder directly under ~/Servers.";
        QTest::newRow("name comma") << "name" << QStringList{"Lobby, the"} << false << failed
                                    << "Change Server Name|Please enter a server name|Lobby"
                                    << "A server name cannot contain a comma or a line break.";
        // An empty name is ignored without a message, although CheckName refuses empty names, so
        // the dialog treats empty input as nothing to do.
        QTest::newRow("name empty") << "name" << QStringList{""} << false << ignored
                                    << "Change Server Name|Please enter a server name|Lobby"
                                    << "";
        // A URL ending in "/" proposes an empty file name, which is no jar.
        QTest::newRow("download folder url")
            << "download" << QStringList{"https://example.org/jars/", ""} << false << failed
            << "Download new server version - FileName|Enter the Filename for the downloaded server client.|"
            << "The downloaded server must be a valid JAR file.";
        // The proposed file name becomes the default of the second box. A name not ending in a jar
        // extension fails.
        QTest::newRow("download not jar")
            << "download" << QStringList{"https://example.org/paper.zip", "paper.zip"} << false << failed
            << "Download new server version - FileName|Enter the Filename for the "
               "downloaded server client.|paper.zip"
            << "The downloaded server must be a valid JAR file.";
        // A null second text cancels, while the empty but non-null text in the folder-URL row is
        // taken as entered and fails.
        QTest::newRow("download cancelled")
            << "download" << QStringList{"https://example.org/a.jar", QString()} << false << cancelled
            << "Download new server version - FileName|Enter the Filename for the "
               "downloaded server client.|a.jar"
            << "";
        // A path in the entered file name is refused, and the message quotes the entered value.
        QTest::newRow("download slash") << "download" << QStringList{"https://x/a.jar", "../a.jar"} << false << failed
                                        << "Download new server version - FileName|Enter the Filename for the "
                                           "downloaded server client.|a.jar"
                                        << "\"../a.jar\" is not an item of the server software library.";
    }
    // Two servers are registered, and Survival's folder differs from its ID so that ID and folder
    // clashes are tested apart.
    void stopsEarly()
    {
        QFETCH(QString, action);
        QFETCH(bool, running);
        ProvisionRig rig(m_runner);
        rig.registry.Servers = {server("Lobby", "lobby", "lobby", "paper_1.20.4.jar"),
                                server("Survival", "survival", "survival-world", "paper_1.20.4.jar")};
        rig.registry.SelectedIndex = 0;
        // A session for "lobby" makes the selected server running; LinkSessions must run after
        // Sessions is set so the registry links them.
        if (running) {
            rig.registry.Sessions = {{"lobby", QDateTime::currentDateTime()}};
            rig.registry.LinkSessions();
        }
        QFETCH(QStringList, texts);
        rig.ui.texts = texts;

        Result<> result;
        // An action matched by none of the branches leaves result default-constructed.
        if (action == "deleteNo") {
            rig.ui.confirms = {false};
            result = rig.provisioning.Delete();
        } else if (action == "deleteDeclined") {
            rig.securityLogin = false;
            result = rig.provisioning.Delete();
        } else if (action == "delete") {
            result = rig.provisioning.Delete();
        } else if (action == "createFolderClash") {
            result = rig.provisioning.CreateServer("New", "new", "survival-world", "paper_1.20.4.jar");
        } else if (action == "createIDClash") {
            result = rig.provisioning.CreateServer("New", "survival", "new", "paper_1.20.4.jar");
        } else if (action == "createComma") {
            result = rig.provisioning.CreateServer("New, old", "new", "new", "paper_1.20.4.jar");
        } else if (action == "install") {
            result = rig.software.InstallSoftware("vanilla_1.20.1.jar");
        } else if (action == "id") {
            result = rig.identity.ChangeID();
        } else if (action == "folder") {
            result = rig.identity.ChangeFolder();
        } else if (action == "name") {
            result = rig.identity.ChangeName();
        } else if (action == "download") {
            result = rig.software.ManualDownload();
        }
        QFETCH(int, status);
        QCOMPARE(int(result.status()), status);
        QFETCH(QString, text);
        QCOMPARE(result.text(), text);
        QFETCH(QString, shown);
        // value(size - 1) returns an empty string when nothing was shown, which is what rows with
        // an empty shown column expect.
        QCOMPARE(rig.ui.shown.value(rig.ui.shown.size() - 1), shown);
        QCOMPARE(m_runner.commands(), QStringList());
    }

    // A limited user is told that the new ID may take the server away from them.
    void limitedUserIsWarnedBeforeTheIDBox()
    {
        // Administrator with every settings bit, still passed through limited(), counts as a
        // limited user. No text is queued, so the ID box cancels after the warning, as in the "id
        // cancelled" row.
        ProvisionRig rig(m_runner);
        rig.access = limited({TMainPerms::Administrator}, TAccess::AllAccess().SettingsAccess);
        rig.registry.Servers = {server("Lobby", "lobby", "lobby", "paper_1.20.4.jar")};
        rig.registry.SelectedIndex = 0;
        QCOMPARE(int(rig.identity.ChangeID().status()), int(TResultStatus::Cancelled));
        QCOMPARE(rig.ui.shown, (QStringList{"Message|Changing this setting may not allow you to access the server "
                                            "anymore.",
                                            "Change Server ID|Please enter a new server ID|lobby"}));
    }

    // The text typed is turned into the ID and folder as stored, and only those reach the host.
    void enteredValuesReachTheHostConverted()
    {
        // Each queued reply comes back as the result's text "stop here", and the first recorded
        // command is then searched for the converted value.
        ProvisionRig rig(m_runner);
        rig.registry.Servers = {server("Lobby", "lobby", "lobby", "paper_1.20.4.jar")};
        rig.registry.SelectedIndex = 0;
        rig.ui.texts = QStringList{"New Lobby"};
        m_runner.queue(3, QString(), "stop here");
        QCOMPARE(rig.identity.ChangeID().text(), QString("stop here"));
        // The script assigns the EnteredID form "new-lobby" in single quotes on a line of its own,
        // not the typed "New Lobby".
        QVERIFY(m_runner.commands().value(0).contains("\nn='new-lobby'\n"));

        // Clearing between halves makes value(0) refer to ChangeFolder's command; the text is
        // queued again for the second call.
        m_runner.clear();
        rig.ui.texts = QStringList{"New Lobby"};
        m_runner.queue(3, QString(), "stop here");
        QCOMPARE(rig.identity.ChangeFolder().text(), QString("stop here"));
        // The folder keeps its case through TypedFolder, giving 'New-Lobby'.
        QVERIFY(m_runner.commands().value(0).contains("\nn='New-Lobby'\n"));
    }

    // Stored values that break the rules are shown but never acted on.
    void brokenStoredValuesAreLeftAlone_data()
    {
        // Each row stores an ID or folder that fails the ServerNames checks on an otherwise normal
        // server.
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("folder");
        QTest::newRow("empty folder") << "lobby"
                                      << "";
        QTest::newRow("dot") << "lobby"
                             << ".";
        QTest::newRow("dot dot") << "lobby"
                                 << "..";
        QTest::newRow("slash") << "lobby"
                               << "lobby/../..";
        QTest::newRow("Data") << "lobby"
                              << "Data";
        QTest::newRow("id slash") << "../../x"
                                  << "lobby";
    }
    // A valid 64 by 64 PNG on disk makes sure LoadNewPicture's failure comes from the stored
    // values, not from the picture file.
    void brokenStoredValuesAreLeftAlone()
    {
        ProvisionRig rig(m_runner);
        QFETCH(QString, id);
        QFETCH(QString, folder);
        rig.registry.Servers = {server("Lobby", id, folder, "paper_1.20.4.jar")};
        rig.registry.SelectedIndex = 0;
        QTemporaryDir dir;
        const QString png = dir.filePath("icon.png");
        QFile file(png);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(picture(64, 64, "PNG"));
        file.close();
        rig.ui.file = png;
        // Six rounds cover delete, clone, ID, folder, software and picture changes; the default
        // branch is round 5.
        for (int round = 0; round < 6; ++round) {
            rig.ui.texts = QStringList{"fresh"};
            Result<> result;
            switch (round) {
            case 0:
                result = rig.provisioning.Delete();
                break;
            case 1:
                result = rig.provisioning.Clone(true);
                break;
            case 2:
                result = rig.identity.ChangeID();
                break;
            case 3:
                result = rig.identity.ChangeFolder();
                break;
            case 4:
                result = rig.software.InstallSoftware("vanilla_1.20.1.jar");
                break;
            default:
                result = rig.identity.LoadNewPicture();
                break;
            }
            // The failure message prints the round number, naming the action that did not fail.
            QVERIFY2(result.status() == TResultStatus::Failed, qPrintable(QString::number(round)));
            QVERIFY2(result.text().contains("cannot be used safely"), qPrintable(result.text()));
        }
        // Checked once after all six rounds, so no round sent anything to the host.
        QCOMPARE(m_runner.commands(), QStringList());
    }
};

// Builds main() around a core application with no GUI. The moc include supplies the meta-object
// code for the Q_OBJECT class declared in this .cpp file.
QTEST_GUILESS_MAIN(ProvisionRulesTest)
#include "ProvisionRulesTest.moc"
