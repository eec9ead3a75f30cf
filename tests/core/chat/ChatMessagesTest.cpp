/*
 * Checks how chat lines are parsed and written, how colour text is read and formatted, and how
 * UserChat turns the host's answers about the chat file into lists of added messages. FakeFile
 * plays the host: from the chat's read offset, identity and change stamp it builds an answer whose
 * first character picks a mode, followed by a header line and the bytes. The mode is '+' for
 * appended bytes, '=' for no change and '*' for the whole file. Each chat test feeds successive
 * answers to one UserChat, so call order matters: every look depends on the offset, identity and
 * stamp left by the previous load.
 */
#include "core/chat/ChatColors.h"
#include "core/chat/TUserMessage.h"
#include "core/chat/UserChat.h"

#include <QtTest>

namespace {

// The chat file as the host holds it.
struct FakeFile
{
    QByteArray bytes;
    // Compared with the chat's Identity to decide whether the chat still follows the same file;
    // tests change it to stand for a replaced file.
    QByteArray inode = "77";
    // Tests increment it whenever they change the file, because '=' is only sent while the chat's
    // ChangeStamp equals it.
    int stamp = 1715950000;

    // What the host prints for chat's state: the bytes past its offset, nothing, or the whole file.
    QByteArray look(const UserChat& chat) const
    {
        const QByteArray base = QByteArray::number(chat.ReadOffset());
        const QByteArray sizeText = QByteArray::number(bytes.size());
        const QByteArray stampText = QByteArray::number(stamp);
        // Header fields in order are the chat's offset, the file size, the stamp and the inode,
        // with the chat's identity after them. For example, a 21-byte file read to offset 21 gives
        // "= 21 21 1715950000 77 77".
        const QByteArray header = base + ' ' + sizeText + ' ' + stampText + ' ' + inode + ' ';
        // Until the chat holds an identity equal to inode, every look falls through to the '*'
        // answer.
        const bool sameFile = identity(chat) == inode;
        // The file grew, so only the bytes past the offset are sent.
        if (sameFile && bytes.size() > chat.ReadOffset())
            return "+ " + header + identity(chat) + '\n' + bytes.mid(chat.ReadOffset());
        // Same size and the same stamp as last read means there is nothing to send. A file of the
        // same size with a new stamp still gets '*'.
        if (sameFile && bytes.size() == chat.ReadOffset() && chat.ChangeStamp() == QString::number(stamp))
            return "= " + header + identity(chat) + '\n';
        // Covers shrunk, replaced and restamped files. For example, shortenedInPlace has 13 bytes
        // against an offset of 26.
        return "* " + header + identity(chat) + '\n' + bytes;
    }

    static QByteArray identity(const UserChat& chat) { return chat.Identity().toLatin1(); }
};

// Flattens messages to "user:text" so that a whole list compares in one QCOMPARE.
QStringList texts(const QList<TUserMessage>& messages)
{
    QStringList list;
    for (const TUserMessage& message : messages)
        list << message.User + ":" + message.Msg;
    return list;
}

} // namespace

// Chat lines and colours, and what each look at the file adds to the list.
class ChatMessagesTest : public QObject
{
    Q_OBJECT

private slots:
    // Lines are time stamp, user, colour and message joined by hyphens. The stamp, user and
    // message may hold hyphens themselves, so these rows check that the colour field is still
    // found. The previous column is the colour handed in from the message before.
    void parse_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<uint>("previous");
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<QString>("user");
        QTest::addColumn<uint>("color");
        QTest::addColumn<QString>("message");
        const QString ts = "17/05/2024 14:03:22";
        // Named colours keep red in the low byte: clRed is 0x0000FF, clLime 0x00FF00 and clNavy
        // 0x800000.
        QTest::newRow("named colour") << ts + "-alice-clRed-hello" << 0u << ts << "alice" << 0x0000FFu << "hello";
        QTest::newRow("hex colour") << ts + "-alice-$00FFBF00-hi" << 0u << ts << "alice" << 0x00FFBF00u << "hi";
        QTest::newRow("hex in lower case") << ts + "-alice-$00ffbf00-hi" << 0u << ts << "alice" << 0x00FFBF00u << "hi";
        // 16760576 equals 0x00FFBF00 (255×65536 + 191×256), the same value as the hex rows.
        QTest::newRow("decimal colour") << ts + "-alice-16760576-hi" << 0u << ts << "alice" << 16760576u << "hi";
        // System colour names read as values with 0xFF in the high byte, as clHighlight does in
        // readColour_data.
        QTest::newRow("system colour name") << ts + "-alice-clBtnFace-hi" << 0u << ts << "alice" << 0xFF00000Fu << "hi";
        QTest::newRow("hyphens in the message")
            << ts + "-alice-clLime-a-b--c-" << 0u << ts << "alice" << 0x00FF00u << "a-b--c-";
        QTest::newRow("empty message") << ts + "-alice-clLime-" << 0u << ts << "alice" << 0x00FF00u << "";
        // An unreadable colour field keeps the previous colour instead of failing the line.
        QTest::newRow("colour not readable: the one before")
            << ts + "-alice-purple-hi" << 0x123456u << ts << "alice" << 0x123456u << "hi";
        // A line with fewer than four fields comes back as an Error message in colour 255, with
        // the stamp "none".
        QTest::newRow("no hyphen") << "just text" << 0u << "none"
                                   << "Error" << 255u << "message is in invalid format!";
        QTest::newRow("three parts") << ts + "-alice-clRed" << 0u << "none"
                                     << "Error" << 255u << "message is in invalid format!";
        QTest::newRow("empty line") << "" << 0u << "none"
                                    << "Error" << 255u << "message is in invalid format!";
        // Older lines carry dates that contain hyphens. The whole date, with or without a time,
        // must still be split off before the user.
        QTest::newRow("older copy: ISO date") << "2024-05-17 14:03:22-bob-clGreen-hi" << 0u << "2024-05-17 14:03:22"
                                              << "bob" << 0x008000u << "hi";
        QTest::newRow("older copy: day first")
            << "17-05-2024 9:15:00-bob-$000080FF-hey-you" << 0u << "17-05-2024 9:15:00"
            << "bob" << 0x000080FFu << "hey-you";
        QTest::newRow("older copy: month name") << "17-May-24 10:00:00-bob-clAqua-x" << 0u << "17-May-24 10:00:00"
                                                << "bob" << 0xFFFF00u << "x";
        QTest::newRow("older copy: midnight, no time") << "2024-05-17-bob-clNavy-late" << 0u << "2024-05-17"
                                                       << "bob" << 0x800000u << "late";
        QTest::newRow("older copy: too few parts") << "2024-05-17 14:03:22-bob-clRed" << 0u << "none"
                                                   << "Error" << 255u << "message is in invalid format!";
        QTest::newRow("user name with a hyphen")
            << ts + "-mary-jane-clRed-hi" << 0u << ts << "mary-jane" << 0x0000FFu << "hi";
        // Although 007 would read as a decimal colour on its own, the expected user is agent-007.
        // The colour is therefore not simply the first field after the stamp that reads as one.
        QTest::newRow("user name with digits after a hyphen")
            << ts + "-agent-007-$00FFBF00-hi-there" << 0u << ts << "agent-007" << 0x00FFBF00u << "hi-there";
        // Combines a hyphenated ISO stamp and a hyphen inside the user name in one line.
        QTest::newRow("both") << "2024-05-17 14:03:22-administrator (jean-luc)-clTeal-a-b" << 0u
                              << "2024-05-17 14:03:22"
                              << "administrator (jean-luc)" << 0x808000u << "a-b";
    }

    void parse()
    {
        QFETCH(QString, line);
        QFETCH(uint, previous);
        const TUserMessage message = TUserMessage::ParseMessageContents(line, previous);
        // QTEST compares each field with the column of the same name in the current row.
        QTEST(message.TimeStamp, "stamp");
        QTEST(message.User, "user");
        QTEST(uint(message.Color), "color");
        QTEST(message.Msg, "message");
    }

    // ToString writes named colours as cl names and every other value as $ with eight hex digits.
    void toString_data()
    {
        QTest::addColumn<uint>("color");
        QTest::addColumn<QString>("line");
        // DefaultColor is written in hex, not as a name.
        QTest::newRow("default colour") << uint(ChatColors::DefaultColor) << "17/05/2024 14:03:22-alice-$00FFBF00-a-b";
        QTest::newRow("named") << 0xF0CAA6u << "17/05/2024 14:03:22-alice-clSkyBlue-a-b";
        QTest::newRow("black") << 0u << "17/05/2024 14:03:22-alice-clBlack-a-b";
        // 0x000001 lies next to clBlack but is not a named value, so it is written in hex.
        QTest::newRow("near a name") << 0x000001u << "17/05/2024 14:03:22-alice-$00000001-a-b";
        QTest::newRow("system colour") << 0xFF00000Fu << "17/05/2024 14:03:22-alice-$FF00000F-a-b";
    }

    void toString()
    {
        QFETCH(uint, color);
        TUserMessage message;
        message.TimeStamp = "17/05/2024 14:03:22";
        message.User = "alice";
        message.Color = color;
        message.Msg = "a-b";
        QTEST(message.ToString(), "line");
        // Each written line must parse back to an equal message.
        QCOMPARE(TUserMessage::ParseMessageContents(message.ToString()), message);
    }

    void namedColoursRoundTrip()
    {
        // All twenty values must format as cl names and read back to themselves.
        const uint named[] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000,
                              0x808080, 0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF,
                              0xFFFF00, 0xFFFFFF, 0xC0DCC0, 0xF0CAA6, 0xF0FBFF, 0xA4A0A0};
        for (const uint value : named) {
            const QString text = ChatColors::ColorToString(value);
            QVERIFY2(text.startsWith("cl"), qPrintable(text));
            // Starts at 1, a value not in the list, so a read that leaves it untouched fails the
            // compare.
            quint32 back = 1;
            QVERIFY(ChatColors::StringToColor(text, back));
            QCOMPARE(uint(back), value);
        }
    }

    void readColour_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<uint>("value");
        // Names match in any letter case. A leading $ takes one to eight hex digits. Plain text is
        // a decimal that may be negative and wraps, so -1 reads as 0xFFFFFFFF, while 4294967296 is
        // one past the 32-bit range and fails.
        QTest::newRow("name, any case") << "CLred" << true << 0xFFu;
        QTest::newRow("system name") << "clHighlight" << true << 0xFF00000Du;
        QTest::newRow("short hex") << "$FF" << true << 0xFFu;
        QTest::newRow("eight digits") << "$FF00000F" << true << 0xFF00000Fu;
        QTest::newRow("decimal") << "0" << true << 0u;
        QTest::newRow("negative decimal") << "-1" << true << 0xFFFFFFFFu;
        QTest::newRow("dollar alone") << "$" << false << 0u;
        QTest::newRow("nine digits") << "$123456789" << false << 0u;
        QTest::newRow("not hex") << "$12G" << false << 0u;
        QTest::newRow("hex with 0x") << "$0x12" << false << 0u;
        QTest::newRow("plus sign") << "+5" << false << 0u;
        QTest::newRow("blank before") << " 5" << false << 0u;
        QTest::newRow("too large") << "4294967296" << false << 0u;
        QTest::newRow("unknown name") << "clNope" << false << 0u;
        QTest::newRow("empty") << "" << false << 0u;
    }

    void readColour()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(uint, value);
        // Sentinel value: on failure StringToColor must leave the output unchanged.
        quint32 color = 0xABCDEF;
        QCOMPARE(ChatColors::StringToColor(text, color), ok);
        QCOMPARE(uint(color), ok ? value : 0xABCDEFu);
    }

    void timeStampHasNoHyphen_data()
    {
        QTest::addColumn<QString>("locale");
        // Includes locales whose short dates use hyphens; the stamp must still come out without
        // any.
        QTest::newRow("sv_SE (2024-05-17)") << "sv_SE";
        QTest::newRow("nl_NL (17-05-2024)") << "nl_NL";
        QTest::newRow("en_US") << "en_US";
        QTest::newRow("de_DE") << "de_DE";
        QTest::newRow("C") << "C";
    }

    void timeStampHasNoHyphen()
    {
        QFETCH(QString, locale);
        const QDateTime when(QDate(2024, 5, 17), QTime(14, 3, 22));
        const QString stamp = TUserMessage::TimeStampText(when, QLocale(locale));
        QVERIFY2(!stamp.contains('-'), qPrintable(stamp));
        QVERIFY2(stamp.endsWith(" 14:03:22"), qPrintable(stamp));
        QVERIFY2(stamp.contains("17"), qPrintable(stamp));
        // The message's own stamp is replaced by the locale's text before the round trip, so any
        // locale's stamp must parse back.
        const TUserMessage message = UserChat::NewMessage("alice", 0xFF, "x-y", when);
        TUserMessage stamped = message;
        stamped.TimeStamp = stamp;
        QCOMPARE(TUserMessage::ParseMessageContents(stamped.ToString()), stamped);
    }

    void newMessageIsOneLine()
    {
        const TUserMessage message =
            UserChat::NewMessage("alice", 0xFF, "one\ntwo\r\nthree", QDateTime(QDate(2024, 5, 17), QTime(1, 2, 3)));
        // Each line break becomes one space, so CR LF leaves two spaces between two and three.
        QCOMPARE(message.Msg, QString("one two  three"));
        QVERIFY(!message.ToString().contains('\n'));
        QVERIFY(!message.TimeStamp.contains('-'));
    }

    // The first load of a run announces nothing; later news is announced once per look.
    void firstLoadThenNews()
    {
        UserChat chat;
        FakeFile file;
        file.bytes = "\nts-alice-clRed-one\nts-bob-clBlue-two";
        // On the first look the chat has no identity, so FakeFile sends '*' with the whole file.
        Result<TChatUpdate> update = chat.LoadNewMessages(file.look(chat));
        QVERIFY2(update.ok(), qPrintable(update.error()));
        QCOMPARE(texts(update.value().Added), QStringList({"alice:one", "bob:two"}));
        QVERIFY(!update.value().Notify);
        // The offset moves to the file's end, so the next look sends only appended bytes.
        QCOMPARE(chat.ReadOffset(), qint64(file.bytes.size()));

        // The stamp changes with the content, as the host's would.
        file.stamp++;
        file.bytes += "\nts-bob-clBlue-three";
        update = chat.LoadNewMessages(file.look(chat));
        QCOMPARE(texts(update.value().Added), QStringList({"bob:three"}));
        QVERIFY(update.value().Notify);
        QVERIFY(!update.value().StartedOver);

        // Nothing changed: nothing added, nothing announced.
        update = chat.LoadNewMessages(file.look(chat));
        // Unchanged size and a matching stamp give '='.
        QVERIFY(file.look(chat).startsWith("= "));
        QVERIFY(update.value().Added.isEmpty());
        QVERIFY(!update.value().Notify);
        QCOMPARE(chat.Messages().size(), 3);
    }

    // Two identical lines (same second, same user, same text) are two messages, each shown once.
    void identicalLines()
    {
        UserChat chat;
        FakeFile file;
        file.bytes = "\nts-alice-clRed-hi\nts-alice-clRed-hi";
        // Both identical lines of the first load count.
        QCOMPARE(chat.LoadNewMessages(file.look(chat)).value().Added.size(), 2);
        file.bytes += "\nts-alice-clRed-hi";
        file.stamp++;
        // The appended copy is read from past the offset. It counts once more, although the same
        // text is already held twice.
        QCOMPARE(chat.LoadNewMessages(file.look(chat)).value().Added.size(), 1);
        file.bytes += "\nts-bob-clRed-ok";
        QCOMPARE(texts(chat.LoadNewMessages(file.look(chat)).value().Added), QStringList({"bob:ok"}));
        QCOMPARE(chat.Messages().size(), 4);
    }

    void replacedFile_data()
    {
        QTest::addColumn<QByteArray>("replacement");
        QTest::addColumn<QStringList>("added");
        // Each row replaces a file holding a, b and c; only lines beyond what the list already
        // holds are added.
        QTest::newRow("shorter, tail kept") << QByteArray("\nts-b-clRed-2\nts-c-clRed-3") << QStringList();
        QTest::newRow("shorter, tail kept, one new")
            << QByteArray("\nts-c-clRed-3\nts-d-clRed-4") << QStringList({"d:4"});
        QTest::newRow("emptied") << QByteArray() << QStringList();
        QTest::newRow("all new") << QByteArray("\nts-x-clRed-9") << QStringList({"x:9"});
        // The list holds a:1 once and the new file has it twice, so one copy is added. Lines are
        // matched by count, not just by text.
        QTest::newRow("a line held once comes twice")
            << QByteArray("\nts-a-clRed-1\nts-a-clRed-1") << QStringList({"a:1"});
    }

    // A file replaced by another (or cut short) is read again from its start; only lines the list
    // does not hold yet are added, and only they are announced.
    void replacedFile()
    {
        QFETCH(QByteArray, replacement);
        QFETCH(QStringList, added);
        UserChat chat;
        FakeFile file;
        file.bytes = "\nts-a-clRed-1\nts-b-clRed-2\nts-c-clRed-3";
        QCOMPARE(chat.LoadNewMessages(file.look(chat)).value().Added.size(), 3);

        file.bytes = replacement;
        // A new inode makes the next look send '*' with the whole file.
        file.inode = "78";
        file.stamp++;
        const Result<TChatUpdate> update = chat.LoadNewMessages(file.look(chat));
        QVERIFY(update.ok());
        QCOMPARE(texts(update.value().Added), added);
        QCOMPARE(update.value().Notify, !added.isEmpty());
        QVERIFY(update.value().StartedOver);
        // After the re-read the offset is the new file's size, so later appends arrive as '+'.
        QCOMPARE(chat.ReadOffset(), qint64(replacement.size()));
        QCOMPARE(chat.Messages().size(), 3 + added.size());

        // Appends to the new file go on from its end.
        file.bytes += "\nts-e-clRed-5";
        QCOMPARE(texts(chat.LoadNewMessages(file.look(chat)).value().Added), QStringList({"e:5"}));
    }

    // The same file cut short in place is read from its start too.
    void shortenedInPlace()
    {
        UserChat chat;
        FakeFile file;
        file.bytes = "\nts-a-clRed-1\nts-b-clRed-2";
        chat.LoadNewMessages(file.look(chat));
        file.bytes = "\nts-b-clRed-2";
        // The inode is the same, but 13 bytes against an offset of 26 makes FakeFile send the
        // whole file.
        QVERIFY(file.look(chat).startsWith("* "));
        const Result<TChatUpdate> update = chat.LoadNewMessages(file.look(chat));
        // Line b is already held, so nothing is added.
        QVERIFY(update.value().Added.isEmpty());
        QVERIFY(!update.value().Notify);
    }

    // A file that does not exist yet: the first look loads nothing, the messages of the new file are news.
    void missingThenMade()
    {
        UserChat chat;
        // The host's answer when the chat file does not exist.
        Result<TChatUpdate> update = chat.LoadNewMessages("missing\n");
        QVERIFY(update.ok());
        // A missing file still counts as the first load, so the new file's first messages are
        // announced.
        QVERIFY(chat.Loaded());
        FakeFile file;
        file.bytes = "\nts-a-clRed-first";
        update = chat.LoadNewMessages(file.look(chat));
        QCOMPARE(texts(update.value().Added), QStringList({"a:first"}));
        QVERIFY(update.value().Notify);
    }

    // Answers that do not fit the present state change nothing.
    void badAnswers_data()
    {
        QTest::addColumn<QByteArray>("output");
        // Every row targets a chat read to offset 21 of a 21-byte file with identity 77. They send
        // offset 5, identity 99, 2 bytes where 19 are announced (40 minus 21), or 2 bytes for a
        // whole file of 40. The rest send no header, an empty answer, an unknown mode character,
        // or a size that is not a number.
        QTest::newRow("made for another offset") << QByteArray("+ 5 40 1715950001 77 77\n0123456789");
        QTest::newRow("made for another file") << QByteArray("= 21 21 1715950000 77 99\n");
        QTest::newRow("cut short") << QByteArray("+ 21 40 1715950001 77 77\nab");
        QTest::newRow("whole file cut short") << QByteArray("* 21 40 1715950001 78 77\nab");
        QTest::newRow("no header") << QByteArray("garbage");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("unknown mode") << QByteArray("? 21 21 1715950000 77 77\n");
        QTest::newRow("not numbers") << QByteArray("+ 21 4x 1715950000 77 77\n");
    }

    void badAnswers()
    {
        QFETCH(QByteArray, output);
        UserChat chat;
        FakeFile file;
        file.bytes = "\nts-a-clRed-first1234";
        // 21 bytes, so after the first load the offsets and sizes in the bad rows' headers line up
        // with the chat.
        QCOMPARE(file.bytes.size(), 21);
        QVERIFY(chat.LoadNewMessages(file.look(chat)).ok());
        const Result<TChatUpdate> update = chat.LoadNewMessages(output);
        QVERIFY(!update.ok());
        // A rejected answer must leave the offset, messages and identity as they were.
        QCOMPARE(chat.ReadOffset(), qint64(21));
        QCOMPARE(chat.Messages().size(), 1);
        QCOMPARE(chat.Identity(), QString("77"));
    }

    // UTF-8 lines, lines of older copies in the single-byte code page, CR LF line ends.
    void encodings()
    {
        UserChat chat;
        FakeFile file;
        // The first line is UTF-8. The second is not valid UTF-8 and is read in the single-byte
        // code page, where 0x80 is the euro sign. The last two end in CR, which must not reach the
        // text.
        file.bytes = "\nts-j\xc3\xb6rg-clRed-\xe2\x82\xac \xe6\x97\xa5\xe6\x9c\xac"
                     "\nts-old-clRed-\x80 caf\xe9 \x93quoted\x94\r"
                     "\nts-win-clRed-crlf\r";
        const Result<TChatUpdate> update = chat.LoadNewMessages(file.look(chat));
        QCOMPARE(texts(update.value().Added),
                 QStringList({QString::fromUtf8("jörg:€ 日本"), QString::fromUtf8("old:€ café “quoted”"), "win:crlf"}));
    }

    // An unreadable colour takes the colour of the message before it in the same look; black first.
    void colourCarriesOver()
    {
        UserChat chat;
        FakeFile file;
        // a has no readable colour and nothing before it, so it gets 0. c follows b's clRed and
        // takes 0xFF.
        file.bytes = "\nts-a-bad-1\nts-b-clRed-2\nts-c-bad-3";
        const QList<TUserMessage> added = chat.LoadNewMessages(file.look(chat)).value().Added;
        QCOMPARE(added.size(), 3);
        QCOMPARE(uint(added[0].Color), 0u);
        QCOMPARE(uint(added[1].Color), 0xFFu);
        QCOMPARE(uint(added[2].Color), 0xFFu);
    }
};

// Runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(ChatMessagesTest)
#include "ChatMessagesTest.moc"
