#include "core/chat/OnlineList.h"
#include "core/chat/UserChat.h"
#include "core/remotefs/RemoteFiles.h"
#include "CountingRunner.h"
#include "TestSession.h"

#include <QFile>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

const QString Accounts = "Servers/Data/Accounts";

QStringList texts(const QList<TUserMessage>& messages)
{
    QStringList list;
    for (const TUserMessage& message : messages)
        list << message.User + ":" + message.Msg;
    return list;
}

// One look at the chat file through runner, applied to chat.
Result<TChatUpdate> look(ICommandRunner& runner, UserChat& chat, QByteArray* output = nullptr)
{
    const TCommandResult result = runner.Run(chat.PollCommand(), true);
    if (output)
        *output = result.StdOut;
    if (!result.ok())
        return Result<TChatUpdate>::Failure(result.ErrorText());
    return chat.LoadNewMessages(result.StdOut);
}

TUserMessage message(const QString& user, const QString& text, quint32 color = 0xFF)
{
    return UserChat::NewMessage(user, color, text, QDateTime::currentDateTime());
}

} // namespace

// The chat file and the online list on the test host, shared by several sessions at once: nothing
// lost, nothing doubled, and a look at an unchanged chat costs a few dozen bytes.
class ChatHostTest : public QObject
{
    Q_OBJECT

private:
    TestHost m_host;
    TestSession m_session;
    std::unique_ptr<RemoteFiles> m_files;

    QByteArray read(const QString& name) const
    {
        QFile file(m_host.path(Accounts + "/" + name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    void put(const QString& name, const QByteArray& bytes) const
    {
        QCOMPARE(m_host.shell("printf %s " + QString::fromLatin1(bytes.toBase64()) + " | base64 -d > ~/" + Accounts +
                              "/" + name),
                 0);
    }

    // Runs work on its own session in another thread, as another copy of the program would.
    static QThread* otherCopy(const TestHost& host, std::function<void(ICommandRunner&, RemoteFiles&)> work,
                              QString* error)
    {
        return QThread::create([host, work, error] {
            TestSession session;
            if (!session.open(host, error))
                return;
            RemoteFiles files(*session.runner);
            work(*session.runner, files);
            session.close();
        });
    }

private slots:
    void initTestCase()
    {
        QString error;
        if (!TestHost::load(m_host, &error) || !m_session.open(m_host, &error))
            QFAIL(qPrintable(error));
        m_files = std::make_unique<RemoteFiles>(*m_session.runner);
    }

    void init()
    {
        QCOMPARE(m_host.shell("mkdir -p ~/" + Accounts + " && cd ~/" + Accounts +
                              " && rm -f messages.log online.log .messages.log.lock .online.log.lock"),
                 0);
    }

    void cleanupTestCase()
    {
        m_host.shell("cd ~/" + Accounts + " && rm -f messages.log online.log .messages.log.lock .online.log.lock");
    }

    // AddOnline and RemoveOnline on the file, with the commands each costs.
    void onlineList()
    {
        CountingRunner counting(*m_session.runner);
        RemoteFiles files(counting);
        put("online.log", "alice,\r\nbob,");

        QVERIFY(OnlineList::AddOnline(files, "carol").ok());
        QCOMPARE(read("online.log"), QByteArray("alice,bob,carol,"));
        QCOMPARE(counting.count(), 2); // read, write under the lock

        counting.reset();
        QCOMPARE(OnlineList::AddOnline(files, "bob").status(), TResultStatus::Ignored);
        QCOMPARE(read("online.log"), QByteArray("alice,bob,carol,"));
        QCOMPARE(counting.count(), 1);

        QCOMPARE(OnlineList::RemoveOnline(files, "dave").status(), TResultStatus::Ignored);
        QCOMPARE(read("online.log"), QByteArray("alice,bob,carol,"));

        QVERIFY(OnlineList::RemoveOnline(files, "alice").ok());
        QCOMPARE(read("online.log"), QByteArray("bob,carol,"));

        counting.reset();
        const Result<QStringList> loaded = OnlineList::LoadOnlineList(counting);
        QVERIFY(loaded.ok());
        QCOMPARE(loaded.value(), QStringList({"bob", "carol", ""}));
        QCOMPARE(counting.count(), 1);

        // A file of an older copy in the single-byte code page stays in it.
        put("online.log", "j\xf6rg,");
        QVERIFY(OnlineList::AddOnline(files, "anna").ok());
        QCOMPARE(read("online.log"), QByteArray("j\xf6rg,anna,"));

        // Leaving a list that does not exist makes no file; a name with a comma is not listed.
        QCOMPARE(m_host.shell("rm ~/" + Accounts + "/online.log"), 0);
        QCOMPARE(OnlineList::RemoveOnline(files, "anna").status(), TResultStatus::Ignored);
        QCOMPARE(read("online.log"), QByteArray("<missing>"));
        QVERIFY(!OnlineList::AddOnline(files, "a,b").ok());
        QCOMPARE(read("online.log"), QByteArray("<missing>"));
        QVERIFY(OnlineList::AddOnline(files, "anna").ok());
        QCOMPARE(read("online.log"), QByteArray("anna,"));
    }

    // Four copies log in and off at the same moments: every change survives.
    void loginsAndLogOffsAtOnce()
    {
        put("online.log", "stays,");
        const int copies = 4;
        QList<QThread*> threads;
        QStringList errors;
        QList<QString> threadErrors(copies);
        QList<QStringList> failed(copies);
        for (int i = 0; i < copies; ++i) {
            const QString name = "user" + QString::number(i);
            threads << otherCopy(
                m_host,
                [name, i, &failed](ICommandRunner&, RemoteFiles& files) {
                    const auto note = [&](const Result<>& result) {
                        if (!result.ok())
                            failed[i] << result.text();
                    };
                    for (int round = 0; round < 4; ++round) {
                        note(OnlineList::AddOnline(files, name));
                        note(OnlineList::RemoveOnline(files, name));
                    }
                    note(OnlineList::AddOnline(files, name));
                },
                &threadErrors[i]);
        }
        for (QThread* thread : threads)
            thread->start();
        for (QThread* thread : threads) {
            QVERIFY(thread->wait(240000));
            delete thread;
        }
        for (int i = 0; i < copies; ++i) {
            QVERIFY2(threadErrors[i].isEmpty(), qPrintable(threadErrors[i]));
            QVERIFY2(failed[i].isEmpty(), qPrintable(failed[i].join(" | ")));
        }
        QStringList names = OnlineList::Parse(QString::fromLatin1(read("online.log")));
        QCOMPARE(names.takeLast(), QString());
        names.sort();
        QCOMPARE(names, QStringList({"stays", "user0", "user1", "user2", "user3"}));
    }

    // Each look reads only what is new; an unchanged file answers with one short line.
    void looksReadOnlyWhatIsNew()
    {
        CountingRunner counting(*m_session.runner);
        RemoteFiles files(counting);
        UserChat chat;
        QByteArray output;

        QVERIFY(look(counting, chat, &output).ok());
        QCOMPARE(output, QByteArray("missing\n"));
        QVERIFY(chat.Loaded());

        counting.reset();
        QVERIFY(UserChat::SendMessage(files, message("alice", QString::fromUtf8("hello-world ü ✓"))).ok());
        QCOMPARE(counting.count(), 1);
        QVERIFY(read("messages.log").startsWith('\n'));
        QVERIFY(read("messages.log").endsWith(QString::fromUtf8("-alice-clRed-hello-world ü ✓").toUtf8()));

        counting.reset();
        Result<TChatUpdate> update = look(counting, chat, &output);
        QVERIFY2(update.ok(), qPrintable(update.error() + ": " + QString::fromUtf8(output)));
        QCOMPARE(texts(update.value().Added), QStringList({QString::fromUtf8("alice:hello-world ü ✓")}));
        QVERIFY(update.value().Notify); // the file was missing at the first look
        QCOMPARE(counting.count(), 1);

        // Two more within the same second are both seen, and only they travel.
        QVERIFY(UserChat::SendMessage(files, message("bob", "one")).ok());
        update = look(counting, chat);
        QCOMPARE(texts(update.value().Added), QStringList({"bob:one"}));
        const qint64 before = chat.ReadOffset();
        QVERIFY(UserChat::SendMessage(files, message("bob", "two")).ok());
        update = look(counting, chat, &output);
        QCOMPARE(texts(update.value().Added), QStringList({"bob:two"}));
        const QByteArray header = output.left(output.indexOf('\n') + 1);
        QCOMPARE(output.size() - header.size(), read("messages.log").size() - before);

        // Idle.
        counting.reset();
        update = look(counting, chat, &output);
        QVERIFY(update.ok());
        QVERIFY(update.value().Added.isEmpty());
        QVERIFY(output.startsWith("= "));
        QVERIFY2(output.size() < 64, output.constData());
        QCOMPARE(counting.count(), 1);
        qInfo("idle look: %d bytes sent, %d bytes received", int(counting.commands().constFirst().toUtf8().size()),
              int(output.size()));
        QCOMPARE(texts(chat.Messages()),
                 QStringList({QString::fromUtf8("alice:hello-world ü ✓"), "bob:one", "bob:two"}));
    }

    // A file replaced by a shorter one, or cut short in place, is read again without doubles.
    void replacedAndShortened()
    {
        UserChat chat;
        for (const char* text : {"one", "two", "three"})
            QVERIFY(UserChat::SendMessage(*m_files, message("alice", text)).ok());
        QCOMPARE(look(*m_session.runner, chat).value().Added.size(), 3);
        const QList<QByteArray> lines = read("messages.log").split('\n');
        QCOMPARE(lines.size(), 4);

        // Someone keeps only the last line and adds one, writing a new file over the old one.
        put("messages.new", "\n" + lines[3] + "\n" + message("bob", "fresh").ToString().toUtf8());
        QCOMPARE(m_host.shell("cd ~/" + Accounts + " && mv messages.new messages.log"), 0);
        Result<TChatUpdate> update = look(*m_session.runner, chat);
        QVERIFY(update.ok());
        QCOMPARE(texts(update.value().Added), QStringList({"bob:fresh"}));
        QVERIFY(update.value().StartedOver);
        QVERIFY(update.value().Notify);

        // Emptied in place, then written to again.
        QCOMPARE(m_host.shell("cd ~/" + Accounts + " && : > messages.log"), 0);
        update = look(*m_session.runner, chat);
        QVERIFY(update.ok());
        QVERIFY(update.value().Added.isEmpty());
        QVERIFY(!update.value().Notify);
        QVERIFY(UserChat::SendMessage(*m_files, message("carol", "after")).ok());
        update = look(*m_session.runner, chat);
        QCOMPARE(texts(update.value().Added), QStringList({"carol:after"}));
        QCOMPARE(texts(chat.Messages()),
                 QStringList({"alice:one", "alice:two", "alice:three", "bob:fresh", "carol:after"}));
    }

    // Lines of older copies: dates with hyphens, the single-byte code page, CR LF.
    void olderCopiesLines()
    {
        put("messages.log", "\n2024-05-17 14:03:22-bob-clGreen-hi-there"
                            "\n17-05-2024 9:15:00-caf\xe9-$000080FF-\x80 5\r");
        UserChat chat;
        QCOMPARE(texts(look(*m_session.runner, chat).value().Added),
                 QStringList({"bob:hi-there", QString::fromUtf8("café:€ 5")}));
        QCOMPARE(chat.Messages().at(0).TimeStamp, QString("2024-05-17 14:03:22"));
        QVERIFY(UserChat::SendMessage(*m_files, message("anna", QString::fromUtf8("ĳ"))).ok());
        QCOMPARE(texts(look(*m_session.runner, chat).value().Added), QStringList({QString::fromUtf8("anna:ĳ")}));
    }

    // Two copies chat at once, each looking after every message: both see every message once, in
    // the file's order, and no line is torn.
    void twoSessionsChatting()
    {
        const int count = 15;
        UserChat mine;
        UserChat theirs;
        QString error;
        QThread* other = otherCopy(
            m_host,
            [&theirs, count](ICommandRunner& runner, RemoteFiles& files) {
                for (int i = 0; i < count; ++i) {
                    UserChat::SendMessage(files, message("bob", "b" + QString::number(i), 0xFF0000));
                    look(runner, theirs);
                }
            },
            &error);
        other->start();
        for (int i = 0; i < count; ++i) {
            QVERIFY(UserChat::SendMessage(*m_files, message("alice", "a" + QString::number(i))).ok());
            QVERIFY(look(*m_session.runner, mine).ok());
        }
        QVERIFY(other->wait(240000));
        delete other;
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(look(*m_session.runner, mine).ok());

        const QStringList seen = texts(mine.Messages());
        QCOMPARE(seen.size(), 2 * count);
        QStringList alice = seen.filter("alice:");
        QStringList bob = seen.filter("bob:");
        QCOMPARE(alice.size(), count);
        QCOMPARE(bob.size(), count);
        for (int i = 0; i < count; ++i) {
            QCOMPARE(alice[i], "alice:a" + QString::number(i));
            QCOMPARE(bob[i], "bob:b" + QString::number(i));
        }
        // The other copy's list is the same, up to its last look.
        const QStringList theirSeen = texts(theirs.Messages());
        QCOMPARE(theirSeen, seen.mid(0, theirSeen.size()));
        QCOMPARE(read("messages.log").count('\n'), 2 * count);
        for (const TUserMessage& m : mine.Messages())
            QVERIFY(m.User != "Error");
    }

    // CheckMessagesUpdate queues the look and delivers it later; one look at a time.
    void checkMessagesUpdateQueues()
    {
        QVERIFY(UserChat::SendMessage(*m_files, message("alice", "queued")).ok());
        UserChat chat;
        int answers = 0;
        Result<TChatUpdate> last = Result<TChatUpdate>::Ignored();
        auto done = [&](const Result<TChatUpdate>& update) {
            ++answers;
            last = update;
        };
        QVERIFY(chat.CheckMessagesUpdate(*m_session.runner, done));
        QVERIFY(!chat.CheckMessagesUpdate(*m_session.runner, done));
        QTRY_COMPARE(answers, 1);
        QVERIFY(last.ok());
        QCOMPARE(texts(last.value().Added), QStringList({"alice:queued"}));
        QVERIFY(chat.CheckMessagesUpdate(*m_session.runner, done));
        QTRY_COMPARE(answers, 2);
        QVERIFY(last.value().Added.isEmpty());
    }
};

QTEST_GUILESS_MAIN(ChatHostTest)
#include "ChatHostTest.moc"
