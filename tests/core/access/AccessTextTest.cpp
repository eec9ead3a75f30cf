/*
 * Tests the text form of access rights. A server rule is one line, "S:id:view:pages,:actions,". A
 * whole access is the user ID, the global-right bits, the default rule and the server rules,
 * enciphered with a password key into upper-case hex. Host mode inserts host, SSH user, enciphered
 * SSH password and port after the user line. The tests cover exact round trips, lenient reading of
 * line endings and odd items, the reset to an empty enabled access after any failure, and refusal
 * to write IDs or host fields that would break the line format.
 */
#include "core/access/TAccess.h"
#include "core/access/TextCipher.h"
#include "FileMode.h"

#include <QtTest>

Q_DECLARE_METATYPE(TServerAccess)

namespace {

// Arguments follow the order of the text form: ID, view flag, page set, action set.
TServerAccess rule(const QString& id, bool view, std::initializer_list<TServPageAccess> pages,
                   std::initializer_list<TServAccess> actions)
{
    TServerAccess r;
    r.ServerID = id;
    r.ViewServer = view;
    r.PagesAccess = TServPageAccessSet(pages);
    r.SettingsAccess = TServAccessSet(actions);
    return r;
}

TServerAccess lobbyRule()
{
    // Pages Information and Console are bits 0 and 1, and Start, Stop and ConsoleWrite are bits 0,
    // 1 and 2, which gives "S:lobby:true:0,1,:0,1,2,".
    return rule("lobby", true, {TServPageAccess::Information, TServPageAccess::Console},
                {TServAccess::Start, TServAccess::Stop, TServAccess::ConsoleWrite});
}

// alice: three global rights, a default rule that shows the Information tab, and two server rules.
TAccess knownAccess()
{
    TAccess a;
    a.Enabled = true;
    a.UserID = "alice";
    // These three rights are written as the bit list "0,2,4,", in ascending order.
    a.FPerms = TMainPermsSet({TMainPerms::Administrator, TMainPerms::ViewUsers, TMainPerms::GlobalChat});
    a.FDefaultAccess = rule(QString(), false, {TServPageAccess::Information}, {});
    a.FServers = {lobbyRule(), rule("survival", false, {}, {})};
    return a;
}

// Every bit list ends with a comma, including a single item such as "0,". An empty set leaves
// nothing between the colons, as in the survival rule.
const char* const KnownPlain = "alice\r\n"
                               "0,2,4,\r\n"
                               "S::false:0,:\r\n"
                               "S:lobby:true:0,1,:0,1,2,\r\n"
                               "S:survival:false::\r\n";

// Same as KnownPlain, with the four connection lines placed between the user line and the rights
// line.
const char* const KnownHostPlain = "alice\r\n"
                                   "mc.example.net\r\n"
                                   "quarryman\r\n"
                                   "736AB751B6F790374D27F23EA631194F\r\n" // the SSH password, host-password key
                                   "2222\r\n"
                                   "0,2,4,\r\n"
                                   "S::false:0,:\r\n"
                                   "S:lobby:true:0,1,:0,1,2,\r\n"
                                   "S:survival:false::\r\n";

ConnectionSettings knownHost()
{
    ConnectionSettings s;
    s.Host = "mc.example.net";
    s.Username = "quarryman";
    s.Password = QString::fromUtf8("s3cret pässword");
    s.Port = 2222;
    return s;
}

QString enciphered(const QString& plain, const QString& password)
{
    return TextCipher::Encipher(plain, TextCipher::PasswordKey(password));
}

// What every failed read leaves behind: Enabled is true, but there is no user, no rights and no
// rules.
TAccess emptyEnabledAccess()
{
    TAccess a;
    a.Enabled = true;
    return a;
}

} // namespace

class AccessTextTest : public QObject
{
    Q_OBJECT

private slots:
    void ruleToString_data();
    void ruleToString();
    void ruleFromString_data();
    void ruleFromString();
    void accessToString();
    void accessToStringHostMode();
    void accessFromString_data();
    void accessFromString();
    void accessFromStringHostMode();
    void nonRuleLines();
    void globalRightBits();
    void broken_data();
    void broken();
    void wrongPassword_data();
    void wrongPassword();
    void accessFiles();
    void unrepresentableIDs();
    void checkID_data();
    void checkID();
};

void AccessTextTest::ruleToString_data()
{
    QTest::addColumn<TServerAccess>("rule");
    QTest::addColumn<QString>("text");

    QTest::newRow("lobby example") << lobbyRule() << "S:lobby:true:0,1,:0,1,2,";
    // A default rule has an empty ID, view false and empty sets, so every field is present and
    // empty.
    QTest::newRow("default, nothing allowed") << TServerAccess() << "S::false::";
    // AllAccess sets all eight page bits, 0 to 7, and all eighteen action bits, 0 to 17.
    QTest::newRow("everything") << TAccess::AllAccess()
                                << "S::true:0,1,2,3,4,5,6,7,:0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,";
    // Sets are written in ascending bit order whatever order they were built in. Here Console is
    // 1, Management 7, Start 0 and ToggleMods 17.
    QTest::newRow("ascending order") << rule("x", false, {TServPageAccess::Management, TServPageAccess::Console},
                                             {TServAccess::ToggleMods, TServAccess::Start})
                                     << "S:x:false:1,7,:0,17,";
}

void AccessTextTest::ruleToString()
{
    QFETCH(TServerAccess, rule);
    QFETCH(QString, text);
    QCOMPARE(rule.ToString(), text);
}

void AccessTextTest::ruleFromString_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<TServerAccess>("expected");

    // Every row starts from this rule. Rows marked unchanged or error expect it back intact, so a
    // skipped or failed line never half-overwrites a rule.
    const TServerAccess before = rule("before", true, {TServPageAccess::World}, {TServAccess::Terminate});
    QTest::newRow("lobby example") << "S:lobby:true:0,1,:0,1,2," << true << lobbyRule();
    QTest::newRow("default example") << "S::false::" << true << TServerAccess();
    // The view flag is true for TRUE in any case, 1 or -1. Anything else, such as "yes", reads as
    // false without an error.
    QTest::newRow("TRUE in capitals") << "S:x:TRUE::" << true << rule("x", true, {}, {});
    QTest::newRow("view as 1") << "S:x:1::" << true << rule("x", true, {}, {});
    QTest::newRow("view as -1") << "S:x:-1::" << true << rule("x", true, {}, {});
    QTest::newRow("view as yes is false") << "S:x:yes::" << true << rule("x", false, {}, {});
    // Unknown bits are dropped silently: of the pages 0,8,99,-1 only 0 (Information) stays, and of
    // the actions 17,18,31,-1 only 17 (ToggleMods) stays.
    QTest::newRow("out-of-range bits have no effect")
        << "S:x:false:0,8,99,-1,:17,18,31,-1," << true
        << rule("x", false, {TServPageAccess::Information}, {TServAccess::ToggleMods});
    // Empty items between commas are skipped. A last item with no trailing comma is still read, so
    // "5" becomes BansChange and "2" becomes Configuration.
    QTest::newRow("empty items are skipped")
        << "S:x:false:,2,,:,,5" << true
        << rule("x", false, {TServPageAccess::Configuration}, {TServAccess::BansChange});
    QTest::newRow("parts after the fifth are ignored")
        << "S:x:true::1,:extra" << true << rule("x", true, {}, {TServAccess::Stop});
    // Only lines that start with an upper-case "S" as the first part are rules. Any other line
    // returns success and changes nothing.
    QTest::newRow("not S: unchanged") << "X:lobby:true::" << true << before;
    QTest::newRow("lower-case s: unchanged") << "s:lobby:true::" << true << before;
    QTest::newRow("empty line: unchanged") << "" << true << before;
    // A line that is a rule must have at least five colon-separated parts, and a bit that is not a
    // number fails the whole line.
    QTest::newRow("four parts: error, unchanged") << "S:lobby:true:0," << false << before;
    QTest::newRow("only S: error, unchanged") << "S" << false << before;
    QTest::newRow("page not a number: error, unchanged") << "S:x:true:a,:" << false << before;
    QTest::newRow("action not a number: error, unchanged") << "S:x:true:0,:1,two," << false << before;
}

void AccessTextTest::ruleFromString()
{
    QFETCH(QString, line);
    QFETCH(bool, ok);
    QFETCH(TServerAccess, expected);
    TServerAccess r = rule("before", true, {TServPageAccess::World}, {TServAccess::Terminate});
    QCOMPARE(r.FromString(line).ok(), ok);
    QCOMPARE(r, expected);
}

void AccessTextTest::accessToString()
{
    const QString text = knownAccess().ToString("pw");
    // The output holds only upper-case hex digits, with no line breaks or mark.
    QVERIFY(QRegularExpression("^[0-9A-F]+$").match(text).hasMatch());
    QCOMPARE(TextCipher::Decipher(text, TextCipher::PasswordKey("pw")), QString(KnownPlain));
}

void AccessTextTest::accessToStringHostMode()
{
    const QString text = knownAccess().ToString("pw", knownHost());
    QCOMPARE(TextCipher::Decipher(text, TextCipher::PasswordKey("pw")), QString(KnownHostPlain));
}

void AccessTextTest::accessFromString_data()
{
    QTest::addColumn<QString>("plain");

    // Reading accepts CR LF, LF alone or CR alone as line breaks, and the last line needs no
    // break.
    QTest::newRow("CR LF") << KnownPlain;
    QTest::newRow("LF only") << QString(KnownPlain).replace("\r\n", "\n");
    QTest::newRow("CR only") << QString(KnownPlain).replace("\r\n", "\r");
    QTest::newRow("no final line break") << QString(KnownPlain).chopped(2);
}

void AccessTextTest::accessFromString()
{
    QFETCH(QString, plain);
    TAccess a;
    QVERIFY(a.FromString(enciphered(plain, "pw"), "pw").ok());
    QCOMPARE(a, knownAccess());
    // The rule returned for a server that has its own rule is that rule, not the default.
    QCOMPARE(a.ServerPermissions("lobby").ToString(), QString("S:lobby:true:0,1,:0,1,2,"));
}

void AccessTextTest::accessFromStringHostMode()
{
    ConnectionSettings host;
    TAccess a;
    QVERIFY(a.FromString(enciphered(KnownHostPlain, "pw"), "pw", host).ok());
    QCOMPARE(a, knownAccess());
    QCOMPARE(host, knownHost());

    // Without host mode the connection lines are taken for rights and rules, which fails.
    TAccess b;
    QVERIFY(!b.FromString(enciphered(KnownHostPlain, "pw"), "pw").ok());
}

void AccessTextTest::nonRuleLines()
{
    // A default line that is not a rule keeps the previous default; a rule line that is not a rule
    // adds an empty rule.
    TAccess a;
    a.FDefaultAccess = lobbyRule();
    a.FServers = {lobbyRule()};
    // The text has user bob, an empty rights line, a default line that is not a rule, an empty
    // rule line, then one real rule.
    QVERIFY(a.FromString(enciphered("bob\r\n\r\nnot a rule\r\n\r\nS:a:true::\r\n", "pw"), "pw").ok());
    QVERIFY(a.Enabled);
    QCOMPARE(a.UserID, QString("bob"));
    QVERIFY(a.FPerms.IsEmpty());
    QCOMPARE(a.FDefaultAccess, lobbyRule());
    QCOMPARE(a.FServers, (QList<TServerAccess>{TServerAccess(), rule("a", true, {}, {})}));

    TAccess b;
    int index = -1;
    // AddServer from text treats a line that is not a rule as an empty rule, appends it and
    // reports its index. AddServer given a rule returns the index it was placed at.
    QVERIFY(b.AddServer("hello", &index).ok());
    QCOMPARE(index, 0);
    QCOMPARE(b.FServers.value(0), TServerAccess());
    QCOMPARE(b.AddServer(lobbyRule()), 1);
}

void AccessTextTest::globalRightBits()
{
    // Bits 0-7 are kept (5-7 have no meaning but survive a round trip); others are dropped.
    TAccess a;
    // From "7,0,8,-3,," only 0 and 7 remain: 8 and -3 fall outside bits 0 to 7, and the empty
    // items are skipped. They are written back sorted as "0,7,".
    QVERIFY(a.FromString(enciphered("u\r\n7,0,8,-3,,\r\nS::false::\r\n", "pw"), "pw").ok());
    QCOMPARE(a.FPerms.BitNumbers(), (QList<int>{0, 7}));
    QCOMPARE(TextCipher::Decipher(a.ToString("pw"), TextCipher::PasswordKey("pw")),
             QString("u\r\n0,7,\r\nS::false::\r\n"));
}

void AccessTextTest::broken_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<bool>("hostMode");

    // Each row fails at a different point of the read, from an empty text up to a bad bit in the
    // last server rule.
    QTest::newRow("empty") << "" << false;
    QTest::newRow("user only") << "alice\r\n" << false;
    QTest::newRow("no default rule") << "alice\r\n0,\r\n" << false;
    QTest::newRow("right not a number") << "alice\r\nx,\r\nS::false::\r\n" << false;
    QTest::newRow("short default rule") << "alice\r\n0,\r\nS::false\r\n" << false;
    QTest::newRow("short server rule") << "alice\r\n0,\r\nS::false::\r\nS:lobby:true\r\n" << false;
    QTest::newRow("bad bit in a server rule") << "alice\r\n0,\r\nS::false::\r\nS:lobby:true:x,:\r\n" << false;
    // In host mode the port must be a number from the host lines and may be at most 65535, so
    // 65536 fails.
    QTest::newRow("host lines missing") << "alice\r\nh\r\nu\r\n" << true;
    QTest::newRow("port not a number") << "alice\r\nh\r\nu\r\n\r\n22x\r\n0,\r\nS::false::\r\n" << true;
    QTest::newRow("port out of range") << "alice\r\nh\r\nu\r\n\r\n65536\r\n0,\r\nS::false::\r\n" << true;
}

void AccessTextTest::broken()
{
    QFETCH(QString, plain);
    QFETCH(bool, hostMode);
    // Starting from a filled access with Enabled false shows that a failure resets every field,
    // including setting Enabled back to true.
    TAccess a = knownAccess();
    a.Enabled = false;
    ConnectionSettings host = knownHost();
    const QString text = enciphered(plain, "pw");
    const Result<> result = hostMode ? a.FromString(text, "pw", host) : a.FromString(text, "pw");
    QVERIFY(!result.ok());
    QVERIFY(!result.error().isEmpty());
    // Nothing half-read survives: an Enabled access that allows nothing, and the host untouched.
    QCOMPARE(a, emptyEnabledAccess());
    // The reset access has no default rule left that could show a server.
    QVERIFY(!a.ServerPermissions("lobby").ViewServer);
    QCOMPARE(host, knownHost());
}

void AccessTextTest::wrongPassword_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("hostMode");

    QTest::newRow("other password") << "wrong" << false;
    QTest::newRow("empty password") << "" << false;
    QTest::newRow("off by one key") << "px" << false;
    QTest::newRow("host mode") << "wrong" << true;
}

// Whether the wrong key fails or is caught by a line check, reading must fail and host mode must
// not fill in the settings.
void AccessTextTest::wrongPassword()
{
    QFETCH(QString, password);
    QFETCH(bool, hostMode);
    ConnectionSettings host;
    const QString text = hostMode ? knownAccess().ToString("pw", knownHost()) : knownAccess().ToString("pw");
    TAccess a;
    QVERIFY(!(hostMode ? a.FromString(text, password, host) : a.FromString(text, password)).ok());
    QCOMPARE(host, ConnectionSettings());
}

void AccessTextTest::accessFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("rules.access");

    // Written files are the mark plus exactly the ToString text, and they must pass isPrivateFile.
    QVERIFY(knownAccess().WriteToFile(path, "pw", knownHost()).ok());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QCOMPARE(bytes.mid(3), knownAccess().ToString("pw", knownHost()).toLatin1());
    QVERIFY(isPrivateFile(path));

    TAccess read;
    ConnectionSettings host;
    QVERIFY(read.LoadFromFile(path, "pw", host).ok());
    QCOMPARE(read, knownAccess());
    QCOMPARE(host, knownHost());

    // A file without the byte-order mark reads the same; a missing file is an error.
    const QString bare = dir.filePath("bare.access");
    QFile out(bare);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(knownAccess().ToString("pw").toLatin1());
    out.close();
    TAccess fromBare;
    QVERIFY(fromBare.LoadFromFile(bare, "pw").ok());
    QCOMPARE(fromBare, knownAccess());
    // Even a missing file resets the access it was loaded into to the empty enabled state.
    TAccess missing = knownAccess();
    QVERIFY(!missing.LoadFromFile(dir.filePath("none.access"), "pw").ok());
    QCOMPARE(missing, emptyEnabledAccess());
}

void AccessTextTest::unrepresentableIDs()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("bad.access");

    // A colon in a server ID would split the rule line, so WriteToFile refuses and no file is
    // created.
    TAccess colon = knownAccess();
    colon.FServers.append(rule("a:b", true, {}, {}));
    QVERIFY(!colon.WriteToFile(path, "pw").ok());
    QVERIFY(!QFile::exists(path));

    TAccess userBreak = knownAccess();
    // A line break in the user ID would shift every following line on read, so it is refused too.
    userBreak.UserID = "ali\nce";
    QVERIFY(!userBreak.CheckRepresentable().ok());

    ConnectionSettings host = knownHost();
    // Host fields are checked only when settings are passed. The same access passes without them
    // and fails with a CR LF in the host.
    host.Host = "mc\r\nevil";
    QVERIFY(knownAccess().CheckRepresentable().ok());
    QVERIFY(!knownAccess().CheckRepresentable(&host).ok());
    QVERIFY(!knownAccess().WriteToFile(path, "pw", host).ok());
}

void AccessTextTest::checkID_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("ok");

    // Blanks and dashes are allowed in IDs. A colon, LF or CR is refused.
    QTest::newRow("plain") << "lobby" << true;
    QTest::newRow("blank and dash") << "my server-1" << true;
    QTest::newRow("colon") << "lobby:2" << false;
    QTest::newRow("line feed") << "lob\nby" << false;
    QTest::newRow("carriage return") << "lobby\r" << false;
}

void AccessTextTest::checkID()
{
    QFETCH(QString, id);
    QFETCH(bool, ok);
    QCOMPARE(TAccess::CheckID(id).ok(), ok);
}

QTEST_GUILESS_MAIN(AccessTextTest)
#include "AccessTextTest.moc"
