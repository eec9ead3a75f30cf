#include "core/access/LoginState.h"
#include "core/app/UserSettings.h"
#include "core/chat/ChatColors.h"
#include "core/chat/UserChat.h"
#include "core/remotefs/RemoteFiles.h"
#include "CountingRunner.h"
#include "gui/chat/ChatController.h"
#include "gui/chat/ChatMessageDelegate.h"
#include "gui/chat/ChatMessageModel.h"
#include "gui/chat/ChatPage.h"
#include "gui/chat/ChatSound.h"
#include "gui/toolkit/MessageBox.h"
#include "TestSession.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <QVBoxLayout>

#include <memory>

namespace {

const QString Accounts = "Servers/Data/Accounts";

// One copy of the program as far as the chat goes: its session, its main window with the chat page
// and the side bar's indicator, its settings and its timers.
struct ChatCopy
{
    TestSession session;
    std::unique_ptr<CountingRunner> counting;
    std::unique_ptr<RemoteFiles> files;
    LoginState login;
    UserSettings settings;
    std::unique_ptr<QWidget> window;
    ChatPage* page = nullptr;
    QLabel* indicator = nullptr;
    QTimer messageUpdater;
    QTimer buttonCooldown;
    std::unique_ptr<ChatController> controller;

    bool open(const TestHost& host, const QString& name, quint32 color, QString* error)
    {
        if (!session.open(host, error))
            return false;
        counting = std::make_unique<CountingRunner>(*session.runner);
        files = std::make_unique<RemoteFiles>(*counting);
        login.SetSignedInName(name);
        settings.ChatColor = int(color);
        window = std::make_unique<QWidget>();
        window->resize(640, 480);
        auto* layout = new QVBoxLayout(window.get());
        indicator = new QLabel(window.get());
        indicator->hide();
        page = new ChatPage(window.get());
        layout->addWidget(page);
        controller =
            std::make_unique<ChatController>(*counting, *files, login, settings, page, indicator, window.get());
        controller->SetTimers(&messageUpdater, &buttonCooldown);
        return true;
    }

    // One look at the chat file, waited for.
    bool check()
    {
        QSignalSpy checked(controller.get(), &ChatController::messagesChecked);
        controller->CheckMessagesUpdate();
        return checked.wait(10000) && checked.constFirst().constFirst().toBool();
    }

    QStringList shown() const
    {
        QStringList rows;
        const ChatMessageModel* model = page->Model();
        for (int row = 0; row < model->rowCount(); ++row)
            rows << model->At(row).User + ":" + model->At(row).Msg;
        return rows;
    }
};

} // namespace

// The chat page and its controller against the test host: two copies chatting, the indicator and
// the sound, the poll's conditions, and what a look at the chat costs.
class ChatPageHostTest : public QObject
{
    Q_OBJECT

private:
    TestHost m_host;

    void resetFiles()
    {
        QCOMPARE(m_host.shell("mkdir -p ~/" + Accounts + " && cd ~/" + Accounts +
                              " && rm -f messages.log .messages.log.lock"),
                 0);
    }

    void append(const QString& user, const QString& text)
    {
        const QString line = "\n" + UserChat::NewMessage(user, 0x0000FF, text, QDateTime::currentDateTime()).ToString();
        QCOMPARE(m_host.shell("printf %s " + QString::fromLatin1(line.toUtf8().toBase64()) + " | base64 -d >> ~/" +
                              Accounts + "/messages.log"),
                 0);
    }

private slots:
    void initTestCase()
    {
        QString error;
        if (!TestHost::load(m_host, &error))
            QFAIL(qPrintable(error));
        MessageBox::setTestMode(true);
    }

    void init()
    {
        resetFiles();
        MessageBox::clearHistory();
    }

    void cleanupTestCase() { m_host.shell("cd ~/" + Accounts + " && rm -f messages.log .messages.log.lock"); }

    // Two copies: one on the chat page sends with Enter, the other is elsewhere and is told.
    void twoCopiesChat()
    {
        ChatCopy alice;
        ChatCopy bob;
        QString error;
        QVERIFY2(alice.open(m_host, "alice", 0x0000FF, &error), qPrintable(error));
        QVERIFY2(bob.open(m_host, "bob", ChatColors::DefaultColor, &error), qPrintable(error));
        append("carol", "before anyone looked");

        // Opening the page: who the user chats as, in the chat colour, and the file so far.
        QSignalSpy aliceChecked(alice.controller.get(), &ChatController::messagesChecked);
        alice.page->PageShown();
        QVERIFY(aliceChecked.wait(10000));
        QCOMPARE(alice.page->ChattingAsName(), QString("alice"));
        QCOMPARE(alice.shown(), QStringList({"carol:before anyone looked"}));
        QVERIFY(alice.indicator->isHidden());
        QVERIFY(bob.check());
        QVERIFY(bob.indicator->isHidden()); // the first load of the run announces nothing
        QCOMPARE(bob.controller->Sound()->PlayCount(), 0);

        // Enter sends; the box is emptied and "Send!" rests for the cooldown.
        alice.page->MessageBox()->setText(QString::fromUtf8("hi-there — ü"));
        aliceChecked.clear();
        QTest::keyClick(alice.page->MessageBox(), Qt::Key_Return);
        QVERIFY(alice.page->MessageBox()->text().isEmpty());
        QVERIFY(!alice.page->SendButton()->isEnabled());
        // Enter while "Send!" rests does nothing.
        alice.page->MessageBox()->setText("too soon");
        QTest::keyClick(alice.page->MessageBox(), Qt::Key_Return);
        QCOMPARE(alice.page->MessageBox()->text(), QString("too soon"));
        QTRY_VERIFY_WITH_TIMEOUT(alice.page->SendButton()->isEnabled(), 2000);
        QTRY_COMPARE(alice.shown(),
                     QStringList({"carol:before anyone looked", QString::fromUtf8("alice:hi-there — ü")}));
        QVERIFY(alice.indicator->isHidden()); // own page: nothing to announce
        QCOMPARE(alice.controller->Sound()->PlayCount(), 0);

        // The other copy, elsewhere, gets the message once, the indicator and the sound.
        QVERIFY(bob.check());
        QCOMPARE(bob.shown(), alice.shown());
        QVERIFY(!bob.indicator->isHidden());
        QCOMPARE(bob.controller->Sound()->PlayCount(), 1);
        QVERIFY(bob.check());
        QCOMPARE(bob.shown().size(), 2);
        QCOMPARE(bob.controller->Sound()->PlayCount(), 1);

        // "Send!" with an empty box does nothing; the click sends.
        alice.page->MessageBox()->clear();
        QTest::mouseClick(alice.page->SendButton(), Qt::LeftButton);
        alice.page->MessageBox()->setText("second");
        QTest::mouseClick(alice.page->SendButton(), Qt::LeftButton);
        QTRY_COMPARE(alice.shown().size(), 3);

        // Opening the page takes the indicator away.
        bob.page->PageShown();
        QVERIFY(bob.indicator->isHidden());
        QTRY_COMPARE(bob.shown(), alice.shown());
        QCOMPARE(bob.page->ChattingAsName(), QString("bob"));
        QCOMPARE(bob.page->Model()->data(bob.page->Model()->index(1), ChatMessageModel::ColorRole).value<QColor>(),
                 QColor(255, 0, 0));
        QVERIFY(MessageBox::history().isEmpty());
    }

    // When a look that brings news announces it.
    void announcements_data()
    {
        QTest::addColumn<bool>("loadedBefore");
        QTest::addColumn<bool>("onChatPage");
        QTest::addColumn<bool>("sounds");
        QTest::addColumn<bool>("chatRight");
        QTest::addColumn<bool>("indicator");
        QTest::addColumn<bool>("played");
        QTest::newRow("news elsewhere") << true << false << true << true << true << true;
        QTest::newRow("sounds off") << true << false << false << true << true << false;
        QTest::newRow("on the chat page") << true << true << true << true << false << false;
        QTest::newRow("first load of the run") << false << false << true << true << false << false;
        QTest::newRow("without the chat right") << true << false << true << false << true << true;
    }

    void announcements()
    {
        QFETCH(bool, loadedBefore);
        QFETCH(bool, onChatPage);
        QFETCH(bool, sounds);
        QFETCH(bool, chatRight);
        QFETCH(bool, indicator);
        QFETCH(bool, played);
        ChatCopy copy;
        QString error;
        QVERIFY2(copy.open(m_host, "dave", 0, &error), qPrintable(error));
        copy.settings.ChatSounds = sounds;
        copy.login.Access().Enabled = !chatRight; // an enabled access without rights has none
        append("erin", "first");
        if (loadedBefore)
            QVERIFY(copy.check());
        copy.controller->PageChanged(onChatPage);
        append("erin", "second");
        append("erin", "second");
        QVERIFY(copy.check());
        QCOMPARE(copy.shown(), QStringList({"erin:first", "erin:second", "erin:second"}));
        QCOMPARE(!copy.indicator->isHidden(), indicator);
        QCOMPARE(copy.controller->Sound()->PlayCount(), played ? 1 : 0);
    }

    // A tick of MessageUpdater looks only when the window is up and active, and when background
    // updates are on or the chat page shows.
    void tickConditions_data()
    {
        QTest::addColumn<bool>("background");
        QTest::addColumn<bool>("onChatPage");
        QTest::addColumn<bool>("windowShown");
        QTest::addColumn<bool>("looks");
        QTest::newRow("background on") << true << false << true << true;
        QTest::newRow("background off, elsewhere") << false << false << true << false;
        QTest::newRow("background off, chat page") << false << true << true << true;
        QTest::newRow("window hidden") << true << true << false << false;
    }

    void tickConditions()
    {
        QFETCH(bool, background);
        QFETCH(bool, onChatPage);
        QFETCH(bool, windowShown);
        QFETCH(bool, looks);
        ChatCopy copy;
        QString error;
        QVERIFY2(copy.open(m_host, "frank", 0, &error), qPrintable(error));
        copy.settings.AutoUpdateChat = background;
        copy.controller->PageChanged(onChatPage);
        if (windowShown) {
            copy.window->show();
            copy.window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(copy.window.get()));
        }
        QSignalSpy checked(copy.controller.get(), &ChatController::messagesChecked);
        copy.controller->MessageUpdaterTick();
        QCOMPARE(checked.wait(looks ? 10000 : 300), looks);
        QCOMPARE(copy.counting->count(), looks ? 1 : 0);
    }

    // The notification sound is a short wave sound in the program's resources.
    void soundInResources()
    {
        QFile sound(QString::fromLatin1(ChatSound::Source).mid(3));
        QVERIFY(sound.open(QIODevice::ReadOnly));
        const QByteArray bytes = sound.readAll();
        QVERIFY(bytes.startsWith("RIFF"));
        QCOMPARE(bytes.mid(8, 8), QByteArray("WAVEfmt "));
        QVERIFY(bytes.size() > 1000 && bytes.size() < 200000);
    }

    // An idle look is one command with a one-line answer; a message costs one command to send and
    // the look that follows it brings only the new line.
    void commandsPerLookAndSend()
    {
        ChatCopy copy;
        QString error;
        QVERIFY2(copy.open(m_host, "gina", 0x00FF00, &error), qPrintable(error));
        append("hank", "already there");
        QVERIFY(copy.check());
        copy.counting->reset();
        QVERIFY(copy.check());
        QCOMPARE(copy.counting->count(), 1);
        qInfo("idle poll: 1 command of %d bytes", int(copy.counting->commands().constFirst().toUtf8().size()));

        copy.page->PageShown();
        QTRY_VERIFY(!copy.controller->Chat().Checking(*copy.counting));
        copy.counting->reset();
        copy.page->MessageBox()->setText("counted");
        QSignalSpy checked(copy.controller.get(), &ChatController::messagesChecked);
        copy.controller->Send();
        QVERIFY(checked.wait(10000));
        QCOMPARE(copy.shown().last(), QString("gina:counted"));
        QCOMPARE(copy.counting->count(), 2); // the append, the look
        qInfo("send: %d commands", copy.counting->count());
    }
};

QTEST_MAIN(ChatPageHostTest)
#include "ChatPageHostTest.moc"
