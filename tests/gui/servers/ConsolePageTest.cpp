/*
 * Checks the Console tab's widgets on their own, without a host. ShowText must render a
 * TConsoleText parsed from ANSI with its colours and bold, read only, in a dark monospace view
 * scrolled to the end. Printable keys typed into the view go to the command box, while Ctrl and
 * Alt keys stay in the view. A CommandHistory set with SetHistory drives Up and Down, and Return
 * and the Run button emit runRequested. Only a user click on the keep-logs box emits
 * keepLogsToggled, and Copy logs puts plain text on the clipboard. OnlinePlayersPanel shows a
 * replay of join and leave lines.
 */
#include "gui/servers/ConsolePage.h"
#include "../../core/servers/LifecycleFixture.h"
#include "core/servers/JoinLeaveReplay.h"
#include "gui/servers/CommandBox.h"
#include "gui/servers/ConsoleView.h"
#include "gui/servers/OnlinePlayersPanel.h"
#include "TestSession.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QtTest>

// The Console tab's widgets: the coloured view, typing into it, the command box and its history.
class ConsolePageTest : public QObject
{
    Q_OBJECT

private:
    static TConsoleText sample()
    {
        const QString e = QString(QChar(0x1b));
        QString ansi;
        for (int i = 0; i < 80; ++i)
            ansi += QString("[10:00:%1] [Server thread/INFO]: line %2\n").arg(i % 60, 2, 10, QChar('0')).arg(i);
        ansi += e + "[33m[10:01:00] [Server thread/WARN]: careful" + e + "[0m\n";
        ansi += e + "[1;31mred bold" + e + "[0m plain\n\n\n";
        TConsoleText text = TConsoleText::FromAnsi(ansi);
        // The three trailing newlines are dropped, so the shown text must not end in a newline.
        text.RemoveTrailingEmptyLines();
        return text;
    }

    // A QTextCursor reports the format of the character before it, so the cursor is put one past
    // the position to read the character at that position.
    static QTextCharFormat formatAt(ConsoleView* view, int position)
    {
        QTextCursor cursor(view->document());
        cursor.setPosition(position + 1);
        return cursor.charFormat();
    }

private slots:
    void showsColoursAndScrollsToTheBottom()
    {
        ConsolePage page;
        page.resize(700, 300);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const TConsoleText text = sample();
        page.ShowText(text);
        ConsoleView* view = page.View();
        QCOMPARE(view->toPlainText(), text.Text);
        QVERIFY(view->isReadOnly());
        QVERIFY(!view->toPlainText().endsWith('\n'));
        // The view is scrolled to the bottom; requiring maximum > 0 keeps that check meaningful.
        QCOMPARE(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());
        QVERIFY(view->verticalScrollBar()->maximum() > 0);

        const int warn = text.Text.indexOf("[Server thread/WARN]");
        // SGR 33 maps to palette entry 3, and SGR 31 maps to entry 1.
        QCOMPARE(formatAt(view, warn).foreground().color(), ConsoleView::PaletteColor(3));
        const int red = text.Text.indexOf("red bold");
        QCOMPARE(formatAt(view, red).foreground().color(), ConsoleView::PaletteColor(1));
        QCOMPARE(formatAt(view, red).fontWeight(), int(QFont::Bold));
        const int plain = text.Text.indexOf("plain");
        // The reset before "plain" must end the bold.
        QCOMPARE(formatAt(view, plain).fontWeight(), int(QFont::Normal));
        QVERIFY(view->font().fixedPitch() || view->font().styleHint() == QFont::Monospace);
        // Lightness runs from 0 to 255, so a value under 60 means a dark background.
        QVERIFY(view->palette().color(QPalette::Base).lightness() < 60);
    }

    void typingIntoTheViewMovesToTheCommandBox_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("box");
        // The box starts as "x". Printable keys are appended to it; a Ctrl or Alt key leaves it at
        // "x".
        QTest::newRow("letters") << "say" << Qt::KeyboardModifiers() << "xsay";
        QTest::newRow("shifted letters") << "S" << Qt::KeyboardModifiers(Qt::ShiftModifier) << "xS";
        QTest::newRow("ctrl keys stay in the view") << "c" << Qt::KeyboardModifiers(Qt::ControlModifier) << "x";
        QTest::newRow("alt keys stay in the view") << "a" << Qt::KeyboardModifiers(Qt::AltModifier) << "x";
    }

    void typingIntoTheViewMovesToTheCommandBox()
    {
        QFETCH(QString, keys);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, box);
        ConsolePage page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.Box()->setText("x");
        page.View()->setFocus();
        for (const QChar c : keys)
            QTest::keyClick(page.View(), c.toLatin1(), modifiers);
        QCOMPARE(page.Box()->text(), box);
    }

    void historyKeys_data()
    {
        QTest::addColumn<QStringList>("run");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("keys"); // U for Up, D for Down
        QTest::addColumn<QStringList>("shown");
        // The second row stores "list" then "say hi". Up shows the newest entry, then the older
        // one; Down steps back and finally restores the half-typed "hal".
        QTest::newRow("up on an empty history") << QStringList() << ""
                                                << "U" << QStringList{""};
        QTest::newRow("up, up, down keeps the half-typed line")
            << QStringList{"list", "say hi"} << "hal"
            << "UUDD" << QStringList{"say hi", "list", "say hi", "hal"};
    }

    void historyKeys()
    {
        QFETCH(QStringList, run);
        QFETCH(QString, typed);
        QFETCH(QString, keys);
        QFETCH(QStringList, shown);
        ConsolePage page;
        CommandHistory history;
        page.SetHistory(&history);
        for (const QString& command : run)
            history.Store(command);
        page.Box()->setText(typed);
        for (int i = 0; i < keys.size(); ++i) {
            QTest::keyClick(page.Box(), keys[i] == 'U' ? Qt::Key_Up : Qt::Key_Down);
            // The box is checked after every key, against the entry in shown with the same index.
            QCOMPARE(page.Box()->text(), shown[i]);
        }
    }

    void runAndOptions()
    {
        ConsolePage page;
        QSignalSpy run(&page, &ConsolePage::runRequested);
        QSignalSpy keep(&page, &ConsolePage::keepLogsToggled);
        page.Box()->setText("list");
        QTest::keyClick(page.Box(), Qt::Key_Return);
        page.findChild<QPushButton*>("ConsoleRunButton")->click();
        // Both Return and the Run button emit, each with the box text.
        QCOMPARE(run.count(), 2);
        QCOMPARE(run[0][0].toString(), QString("list"));

        // Setting the state in code does not emit; only the click does, carrying the new state
        // false.
        page.SetKeepLogs(true);
        QCOMPARE(keep.count(), 0);
        page.findChild<QCheckBox*>("KeepLogsCheckBox")->click();
        QCOMPARE(keep.count(), 1);
        QCOMPARE(keep[0][0].toBool(), false);
        QCOMPARE(page.findChild<QCheckBox*>("KeepLogsCheckBox")->text(), QString("Keep logs after shutdown"));
        QCOMPARE(page.Box()->placeholderText(), QString("Type a command here then press Enter"));
    }

    void copyLogsTakesThePlainText()
    {
        ConsolePage page;
        page.ShowText(sample());
        page.findChild<QPushButton*>("CopyLogsButton")->click();
        // The clipboard gets the parsed text, with no escape characters left.
        QCOMPARE(QGuiApplication::clipboard()->text(), sample().Text);
        QVERIFY(!QGuiApplication::clipboard()->text().contains(QChar(0x1b)));
    }

    void onlinePlayersPanel()
    {
        OnlinePlayersPanel panel;
        auto* status = panel.findChild<QLabel*>("OnlineStatusLabel");
        auto* offline = panel.findChild<QLabel*>("OnlineOfflineLabel");
        QCOMPARE(status->text(), QString("Join Count: X, Leave Count: Y"));
        panel.show();
        QVERIFY(offline->isVisible());
        QCOMPARE(offline->text(), QString("Server is currently offline."));

        // Replay counts "joined the game" and "left the game" lines and keeps the names still
        // online.
        TOnlinePlayers online = JoinLeaveReplay::Replay("]: Steve joined the game\n]: Alex joined the game\n"
                                                        "]: Steve left the game");
        panel.ShowPlayers(online);
        QVERIFY(!offline->isVisible());
        QCOMPARE(status->text(), QString("Status: 2 joins, 1 disconnects"));
        QCOMPARE(panel.List()->count(), 1);
        QCOMPARE(panel.List()->item(0)->text(), QString("Alex"));

        // An empty player set shows the offline label again.
        panel.ShowPlayers(TOnlinePlayers());
        QVERIFY(offline->isVisible());
    }
};

QTEST_MAIN(ConsolePageTest)
#include "ConsolePageTest.moc"
