/*
 * Exercises the dialog toolkit: message boxes, input boxes and file dialogs are answered either
 * from their queued-answer hooks or by a polling timer that finds the real modal window and
 * presses its buttons. Every dialog call is recorded in a history that init empties before each
 * test, so counts, texts and kinds can be checked after the call returns. The action guard is
 * checked both as a direct call and wrapped into a signal slot. The splash status is routed to a
 * splash window and a login-line callback that the test installs and removes again.
 */
#include "core/platform/SilentAbort.h"
#include "gui/toolkit/ActionGuard.h"
#include "gui/toolkit/FileDialogs.h"
#include "gui/toolkit/Icons.h"
#include "gui/toolkit/InputBox.h"
#include "gui/toolkit/MessageBox.h"
#include "gui/toolkit/SplashStatus.h"
#include "gui/toolkit/SplashWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <functional>
#include <stdexcept>

namespace {

// Runs action on the modal window once it is up (the caller is inside its exec()).
void onModal(std::function<void(QWidget*)> action)
{
    // The timer has no parent because the caller goes straight into a blocking exec(); it then
    // fires every 10 ms from that nested event loop until a modal widget exists.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Stopping before the action means nested event loops inside the action cannot fire
            // this poller again, and deleteLater avoids destroying the timer and its connected
            // lambda while that lambda is still running.
            timer->stop();
            timer->deleteLater();
            action(modal);
        }
    });
    timer->start();
}

} // namespace

// The message box, input box and file dialogs with their test hooks, the action guard, the splash.
class ToolkitTest : public QObject
{
    Q_OBJECT

private slots:
    // Test mode off and empty histories at the start of each test, so records or queued answers
    // from an earlier row cannot leak into the next.
    void init()
    {
        MessageBox::setTestMode(false);
        MessageBox::clearHistory();
        InputBox::setTestMode(false);
        InputBox::clearHistory();
        FileDialogs::clearHistory();
    }

    void queuedAnswersAreUsedInOrder()
    {
        // Queued answers are used first in, first out: mrNo was queued first, so it answers the
        // first call.
        MessageBox::setNextAnswer(mrNo);
        MessageBox::setNextAnswer(mrYes);
        QCOMPARE(ShowDialog("Delete", "Really?", TDialogKind::Question, TDialogButtons::YesNo), mrNo);
        QCOMPARE(ShowDialog("Delete", "Sure?", TDialogKind::Question, TDialogButtons::YesNo), mrYes);
        // Both answers are consumed, yet each call still appears in the history with its own text
        // and kind.
        QCOMPARE(MessageBox::pendingAnswers(), 0);
        QCOMPARE(MessageBox::history().size(), 2);
        QCOMPARE(MessageBox::history().at(1).text, QString("Sure?"));
        QCOMPARE(MessageBox::history().at(1).kind, TDialogKind::Question);
    }

    // present lists button object names in the order findChildren returns them; an empty press
    // closes the box with Escape, which yields Ok for an OK box, No for Yes/No and Cancel for
    // Yes/No/Cancel.
    void dialogButtons_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("press"); // empty: Escape
        QTest::addColumn<int>("result");
        const QStringList ok{"OkButton"};
        const QStringList yesNo{"YesButton", "NoButton"};
        const QStringList yesNoCancel{"YesButton", "NoButton", "CancelButton"};
        QTest::newRow("OK") << int(TDialogButtons::Ok) << ok << "OkButton" << int(mrOk);
        QTest::newRow("OK closed") << int(TDialogButtons::Ok) << ok << "" << int(mrOk);
        QTest::newRow("Yes") << int(TDialogButtons::YesNo) << yesNo << "YesButton" << int(mrYes);
        QTest::newRow("No") << int(TDialogButtons::YesNo) << yesNo << "NoButton" << int(mrNo);
        QTest::newRow("Yes-No closed is No") << int(TDialogButtons::YesNo) << yesNo << "" << int(mrNo);
        QTest::newRow("Cancel") << int(TDialogButtons::YesNoCancel) << yesNoCancel << "CancelButton" << int(mrCancel);
        QTest::newRow("Yes-No-Cancel closed is Cancel")
            << int(TDialogButtons::YesNoCancel) << yesNoCancel << "" << int(mrCancel);
    }

    void dialogButtons()
    {
        QFETCH(int, buttons);
        QFETCH(QStringList, present);
        QFETCH(QString, press);
        QFETCH(int, result);
        QStringList found;
        QString title;
        QString text;
        // The lambda captures locals by reference; it runs inside ShowDialog's exec(), before
        // ShowDialog returns, so the captured values are filled in by the time they are compared.
        onModal([&](QWidget* dialog) {
            title = dialog->windowTitle();
            text = dialog->findChild<QLabel*>("MessageText")->text();
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                found << button->objectName();
            if (press.isEmpty())
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                dialog->findChild<QPushButton*>(press)->click();
        });
        const TModalResult answer =
            ShowDialog("Title here", "Text here", TDialogKind::Warning, TDialogButtons(buttons));
        QCOMPARE(int(answer), result);
        QCOMPARE(found, present);
        QCOMPARE(title, QString("Title here"));
        QCOMPARE(text, QString("Text here"));
    }

    void sevenKindsLookDifferent()
    {
        QSet<QRgb> colors;
        // Kinds are walked as ints from 0 up to Star, so seven distinct colours holds only if that
        // range is exactly seven kinds and no two of them share a colour.
        for (int kind = 0; kind <= int(TDialogKind::Star); ++kind) {
            colors << Icons::DialogColor(TDialogKind(kind)).rgb();
            QVERIFY(!Icons::DialogIcon(TDialogKind(kind)).isNull());
        }
        QCOMPARE(colors.size(), 7);
        QVERIFY(!Icons::DefaultServerPicture().isNull());
        QVERIFY(!Icons::AppIcon().isNull());
    }

    void plainBoxIsRecordedAsPlain()
    {
        // The queued answer lets ShowPlain return without a window being clicked; the record's
        // plain flag separates it from a ShowDialog call.
        MessageBox::setNextAnswer(mrOk);
        MessageBox::ShowPlain("Server Error");
        QCOMPARE(MessageBox::history().size(), 1);
        QVERIFY(MessageBox::history().first().plain);
        QCOMPARE(MessageBox::history().first().text, QString("Server Error"));
    }

    // typed is keyed into the cleared field, so digits-only filtering happens per keystroke:
    // "a1b2" leaves "12". A cancelled box leaves the caller's string at "preset";
    // "Escape,OkButton" means Escape first, then OK on the box that comes back.
    void inputBox_data()
    {
        QTest::addColumn<bool>("digitsOnly");
        QTest::addColumn<bool>("masked");
        QTest::addColumn<bool>("hideCancel");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("press");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("value");
        QTest::newRow("plain text") << false << false << false << "abc 1"
                                    << "OkButton" << true << "abc 1";
        QTest::newRow("digits only") << true << false << false << "a1b2"
                                     << "OkButton" << true << "12";
        QTest::newRow("masked") << false << true << false << "secret"
                                << "OkButton" << true << "secret";
        QTest::newRow("cancel keeps the value") << false << false << false << "x"
                                                << "CancelButton" << false << "preset";
        QTest::newRow("without cancel Escape does nothing") << false << false << true << "y"
                                                            << "Escape,OkButton" << true << "y";
    }

    void inputBox()
    {
        QFETCH(bool, digitsOnly);
        QFETCH(bool, masked);
        QFETCH(bool, hideCancel);
        QFETCH(QString, typed);
        QFETCH(QString, press);
        QFETCH(bool, ok);
        QFETCH(QString, value);
        bool hasCancel = true;
        QLineEdit::EchoMode echo = QLineEdit::Normal;
        bool revealed = false;
        onModal([&](QWidget* dialog) {
            auto* edit = dialog->findChild<QLineEdit*>("InputText");
            echo = edit->echoMode();
            // A masked box shows its text while "Show" is down.
            if (auto* reveal = dialog->findChild<QAbstractButton*>("RevealButton")) {
                // Two clicks must show the text and then mask it again; without a reveal button
                // revealed stays false, which is what the unmasked rows expect.
                reveal->click();
                revealed = edit->echoMode() == QLineEdit::Normal;
                reveal->click();
                revealed = revealed && edit->echoMode() == QLineEdit::Password;
            }
            hasCancel = dialog->findChild<QPushButton*>("CancelButton") != nullptr;
            QCOMPARE(edit->text(), QString("preset"));
            edit->clear();
            QTest::keyClicks(edit, typed);
            // A second poller is started from inside this one, which works because this timer is
            // already stopped; it presses OK on the reopened box, so the typed "y" is what Ask
            // returns.
            if (press.startsWith("Escape")) {
                QTest::keyClick(dialog, Qt::Key_Escape);
                // The box comes back at once; answer the new one.
                onModal([](QWidget* again) { again->findChild<QPushButton*>("OkButton")->click(); });
                return;
            }
            dialog->findChild<QPushButton*>(press)->click();
        });
        // text is both input and output: Ask shows it as the starting value and, as the cancel row
        // shows, leaves it unchanged unless OK is pressed.
        QString text = "preset";
        TInputOptions options;
        options.DigitsOnly = digitsOnly;
        options.Masked = masked;
        options.HideCancel = hideCancel;
        QCOMPARE(InputBox::Ask("Port", "Enter the port", text, options), ok);
        QCOMPARE(text, value);
        QCOMPARE(hasCancel, !hideCancel);
        QCOMPARE(echo, masked ? QLineEdit::Password : QLineEdit::Normal);
        QCOMPARE(revealed, masked);
    }

    void inputAndFileHooks()
    {
        // Hooks queue results instead of showing a window: the text answers the first Ask with OK,
        // the cancel answers the second, and both calls are still counted in the history.
        InputBox::setNextText("hunter2");
        InputBox::setNextCancel();
        QString value = "old";
        QVERIFY(InputBox::Ask("Enter Password", "Please enter the access file password.", value));
        QCOMPARE(value, QString("hunter2"));
        // A cancelled Ask returns false and keeps the value from the previous successful call.
        QVERIFY(!InputBox::Ask("Enter Password", "Again", value));
        QCOMPARE(value, QString("hunter2"));
        QCOMPARE(InputBox::history().size(), 2);

        FileDialogs::setNextFileName("/tmp/admin.access");
        // An empty name is queued like any other and comes back as the second call's result; the
        // history holds dialog captions in call order across open and save.
        FileDialogs::setNextFileName(QString());
        QCOMPARE(FileDialogs::OpenFileName(nullptr, "Load Access key", "Access Files (*.access)"),
                 QString("/tmp/admin.access"));
        QCOMPARE(FileDialogs::SaveFileName(nullptr, "Save", "All (*)"), QString());
        QCOMPARE(FileDialogs::history(), QList<QString>({"Load Access key", "Save"}));
    }

    void actionGuard_data()
    {
        QTest::addColumn<int>("failure"); // 0 none, 1 silent abort, 2 other exception
        QTest::addColumn<bool>("completed");
        QTest::addColumn<int>("boxes");
        QTest::newRow("completes") << 0 << true << 0;
        QTest::newRow("silent abort shows nothing") << 1 << false << 0;
        QTest::newRow("any other failure is shown") << 2 << false << 1;
    }

    void actionGuard()
    {
        QFETCH(int, failure);
        QFETCH(bool, completed);
        QFETCH(int, boxes);
        // With test mode on, the error box raised for a failure is recorded without needing a
        // click.
        MessageBox::setTestMode(true);
        bool after = false;
        // Run returns true only when the callable finished; ESilentAbort ends it without a box,
        // while any other exception's message becomes the text of one Error box.
        const bool result = ActionGuard::Run([&] {
            if (failure == 1)
                throw ESilentAbort();
            if (failure == 2)
                throw std::runtime_error("disk full");
            after = true;
        });
        QCOMPARE(result, completed);
        QCOMPARE(after, completed);
        QCOMPARE(MessageBox::history().size(), boxes);
        if (boxes) {
            QCOMPARE(MessageBox::history().first().text, QString("disk full"));
            QCOMPARE(MessageBox::history().first().kind, TDialogKind::Error);
        }

        // The same through a signal connection.
        QPushButton button;
        int runs = 0;
        // Guarded wraps the lambda so the thrown abort is handled inside the slot; click()
        // returning and runs being 1 show the slot ran once and nothing escaped the signal
        // emission.
        QObject::connect(&button, &QPushButton::clicked, &button, ActionGuard::Guarded([&] {
            ++runs;
            throw ESilentAbort();
        }));
        button.click();
        QCOMPARE(runs, 1);
    }

    // While the splash is hidden a status reaches neither sink; once it is shown, the splash adds
    // "..." and the login callback gets the bare text.
    void splashStatus()
    {
        SplashWindow splash;
        SplashStatusSinks::SetSplash(&splash);
        QString loginLine;
        SplashStatusSinks::SetLoginStatus([&](const QString& text) { loginLine = text; });
        SplashStatus("Hidden");
        QCOMPARE(splash.Status(), QString());
        QCOMPARE(loginLine, QString());

        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        SplashStatus("Loading Server 1/4");
        QCOMPARE(splash.Status(), QString("Loading Server 1/4..."));
        QCOMPARE(loginLine, QString("Loading Server 1/4"));
        QCOMPARE(splash.findChild<QLabel*>("SplashEngine")->text(), QString("Engine Version R24"));
        QCOMPARE(splash.findChild<QLabel*>("SplashVersion")->text(), QString("Version 1.11.4"));
        // Both sinks are cleared before the stack objects they point at go out of scope.
        SplashStatusSinks::SetLoginStatus({});
        SplashStatusSinks::SetSplash(nullptr);
    }
};

// QTEST_MAIN supplies main(); the moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(ToolkitTest)
#include "ToolkitTest.moc"
