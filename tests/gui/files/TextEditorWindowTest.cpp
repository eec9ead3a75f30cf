/*
 * Tests TextEditorWindow against the test host, with RemoteFiles sending every command through a
 * CountingRunner. This lets each test check both the bytes that land in the host's file and how
 * many commands a save sent. open() uploads fixture bytes when it is given any, then builds, loads
 * and shows the window at 700x400. It resets the counter last, so counts cover only the test's own
 * keys and clicks. MessageBox runs in test mode: answers are queued with setNextAnswer and the
 * boxes shown are read back from history(). cleanup clears the modified flag before closing, so
 * closing raises no question that would use up answers or add history.
 */
#include "gui/files/TextEditorWindow.h"
#include "core/remotefs/RemoteFiles.h"
#include "CountingRunner.h"
#include "gui/files/EditorFindBar.h"
#include "gui/files/EditorHighlighter.h"
#include "gui/toolkit/MessageBox.h"
#include "gui/toolkit/Theme.h"
#include "TestSession.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QtTest>

#include <memory>

// The text editor window against the test host: what loading and saving write, the position text,
// the keys, the questions before unsaved changes are dropped or a changed file is replaced, and the
// colours.
class TextEditorWindowTest : public QObject
{
    Q_OBJECT

private:
    TestHost m_host;
    TestSession m_session;
    // Wraps the session's runner and counts the commands passing through it; m_files is built on
    // it, so every load and save is counted.
    std::unique_ptr<CountingRunner> m_counter;
    std::unique_ptr<RemoteFiles> m_files;
    // A QPointer turns null when the window is deleted, which the closing test reads as "the
    // window closed".
    QPointer<TextEditorWindow> m_editor;

    // The host shell expands the "~"; full paths are built as Folder + "/" + name.
    static constexpr const char* Folder = "~/Servers/lobby";

    QByteArray read(const QString& name) const
    {
        QByteArray out;
        // Reads the file with cat on the host, so comparisons see the exact bytes saved, line
        // endings included; the exit status is not checked.
        m_host.shell(QString("cat ~/Servers/lobby/") + name, &out);
        return out;
    }

    TextEditorWindow* open(const QString& name, const QByteArray& content = QByteArray())
    {
        // The default null array means "use the file already in the reset tree"; an empty but
        // non-null array, such as the "" that ctrlBackspace passes, still uploads an empty file.
        if (!content.isNull()) {
            // Upload takes a local path, so the bytes go through a temporary local file that is
            // removed once sent.
            QFile local(QDir::temp().filePath("velmora-editor-fixture"));
            local.open(QIODevice::WriteOnly);
            local.write(content);
            local.close();
            m_files->Upload(local.fileName(), QString(Folder) + "/" + name);
            local.remove();
        }
        m_editor = new TextEditorWindow(*m_files, QString(Folder) + "/" + name, name, Folder);
        const Result<TEditorLoad> loaded = m_editor->LoadFile();
        // A failed load only warns, so the test's own checks report what went wrong.
        if (!loaded.ok())
            qWarning() << loaded.text();
        m_editor->resize(700, 400);
        m_editor->show();
        // Resetting after the upload and load leaves the count at zero when the test begins
        // acting.
        m_counter->reset();
        return m_editor;
    }

    QPlainTextEdit* text() { return m_editor->TextArea(); }

    void caretAt(int position)
    {
        // Moves the caret by character offset without a key event; e.g. offset 3 in "one\ntwo"
        // sits just after "one".
        QTextCursor cursor = text()->textCursor();
        cursor.setPosition(position);
        text()->setTextCursor(cursor);
    }

    QColor colourAt(int blockNumber, int column)
    {
        // Reads what the highlighter applied through the block layout's format ranges. A range
        // covers columns start to start+length-1, so column 3 matches a range with start 2 and
        // length 4. Where no range covers the column, an invalid QColor comes back, and it equals
        // none of the highlighter colours.
        const QTextBlock block = text()->document()->findBlockByNumber(blockNumber);
        for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
            if (column >= range.start && column < range.start + range.length)
                return range.format.foreground().color();
        }
        return QColor();
    }

private slots:
    void initTestCase()
    {
        QString error;
        if (!TestHost::load(m_host, &error) || !m_session.open(m_host, &error))
            QFAIL(qPrintable(error));
        // In test mode boxes do not block: answers come from the queue and each box shown is
        // recorded.
        MessageBox::setTestMode(true);
        // Built once for the whole case; each open() resets the count.
        m_counter = std::make_unique<CountingRunner>(*m_session.runner);
        m_files = std::make_unique<RemoteFiles>(*m_counter);
    }

    void init()
    {
        // Restores the host's fixture files, so edits saved by one test do not reach the next.
        QVERIFY(m_host.resetTree());
        MessageBox::clearHistory();
    }

    void cleanup()
    {
        if (m_editor) {
            // Unmodified, the window closes without asking about unsaved changes.
            m_editor->TextArea()->document()->setModified(false);
            m_editor->close();
        }
        // Runs pending deleteLater calls, so the closed window is gone before the next test
        // starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void crlfSavedAsLf()
    {
        open("crlf.txt", "one\r\ntwo\r\n");
        // CRLF is shown as LF alone, and the loaded text leaves Save disabled.
        QCOMPARE(text()->toPlainText(), QString("one\ntwo\n"));
        QVERIFY(!m_editor->SaveButton()->isEnabled());
        QCOMPARE(m_editor->PosText(), QString("Ln: 1, Col: 1"));
        caretAt(3);
        // Shift+1 types "!" at offset 3, the end of "one"; the edit enables Save.
        QTest::keyClick(text(), Qt::Key_Exclam, Qt::ShiftModifier);
        QVERIFY(m_editor->SaveButton()->isEnabled());
        QTest::keyClick(text(), Qt::Key_S, Qt::ControlModifier);
        // Ctrl+S saves with exactly one command, and the host file gets LF endings, not the
        // original CRLF.
        QCOMPARE(m_counter->count(), 1);
        QCOMPARE(read("crlf.txt"), QByteArray("one!\ntwo\n"));
        QVERIFY(!m_editor->SaveButton()->isEnabled());
        QVERIFY(!m_editor->Dirty());
    }

    void ctrlS_data()
    {
        // Only plain Ctrl+S after an edit saves; with Shift or Alt added, nothing is sent and the
        // file keeps its bytes.
        QTest::addColumn<bool>("change");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("saved");
        QTest::newRow("nothing changed") << false << int(Qt::ControlModifier) << false;
        QTest::newRow("changed") << true << int(Qt::ControlModifier) << true;
        QTest::newRow("Ctrl+Shift+S") << true << int(Qt::ControlModifier | Qt::ShiftModifier) << false;
        QTest::newRow("Ctrl+Alt+S") << true << int(Qt::ControlModifier | Qt::AltModifier) << false;
    }

    void ctrlS()
    {
        QFETCH(bool, change);
        QFETCH(int, modifiers);
        QFETCH(bool, saved);
        open("eula.txt");
        const QByteArray before = read("eula.txt");
        if (change) {
            caretAt(0);
            QTest::keyClick(text(), Qt::Key_X);
        }
        m_counter->reset();
        QTest::keyClick(text(), Qt::Key_S, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(m_counter->count(), saved ? 1 : 0);
        QCOMPARE(read("eula.txt") != before, saved);
        // The typed "x" sits before the caret, so an "s" typed by a modified Ctrl+S would show as
        // "xs" or "Xs".
        QVERIFY(!text()->toPlainText().contains("xs") && !text()->toPlainText().contains("Xs"));
    }

    void ctrlBackspace_data()
    {
        // The "|" is removed before the text is set and put back at the cursor afterwards, so each
        // row compares one string. E.g. "say hello  |" drops the word and both blanks, giving "say
        // |".
        QTest::addColumn<QString>("before"); // "|" marks the caret
        QTest::addColumn<QString>("after");
        QTest::newRow("word and two blanks") << "say hello  |"
                                             << "say |";
        QTest::newRow("start of the second line") << "line1\n|line2"
                                                  << "line1|line2";
        QTest::newRow("middle of a word") << "hello wor|ld"
                                          << "hello |ld";
        QTest::newRow("at the start") << "|hello"
                                      << "|hello";
    }

    void ctrlBackspace()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        open("words.txt", "");
        // E.g. "hello wor|ld" gives 9; removing the bar leaves "hello world" with the caret
        // between "wor" and "ld".
        const int caret = before.indexOf('|');
        // Replaces the empty loaded text; the document is modified afterwards, which cleanup
        // clears.
        text()->setPlainText(QString(before).remove(caret, 1));
        caretAt(caret);
        QTest::keyClick(text(), Qt::Key_Backspace, Qt::ControlModifier);
        QString got = text()->toPlainText();
        got.insert(text()->textCursor().position(), '|');
        QCOMPARE(got, after);
    }

    void positionOnDisplayedLines()
    {
        // "first\n" is 6 characters, followed by 400 "w" with no break, so at 700 pixels wide the
        // long line wraps onto several displayed lines.
        open("long.txt", QByteArray("first\n") + QByteArray(400, 'w') + "\nlast");
        // Two characters into "last" is the third column, since Col counts from 1.
        caretAt(int(text()->toPlainText().indexOf("last")) + 2);
        // caretAt sends no key, so the position text is refreshed here by calling PosUpdate
        // directly.
        m_editor->PosUpdate();
        // The long line wraps at 700 pixels: "last" lies on a later displayed line than the third.
        const QString position = m_editor->PosText();
        // Takes "Ln: N" before the first comma and skips its four characters "Ln: " to get N.
        const int line = position.section(',', 0, 0).mid(4).toInt();
        QVERIFY2(line > 3, qPrintable(position));
        QVERIFY(position.endsWith("Col: 3"));
        // Offset 11 is column 6 of the long block; Right moves it to offset 12, shown as Ln 2, Col
        // 7 on the first displayed line of that block.
        caretAt(6 + 5);
        QTest::keyClick(text(), Qt::Key_Right);
        QCOMPARE(m_editor->PosText(), QString("Ln: 2, Col: 7"));
    }

    void updaterRunsWhileAKeyIsHeld()
    {
        open("eula.txt");
        QVERIFY(!m_editor->Updater()->isActive());
        // The 50 ms timer is idle until a key is pressed and stops on its release.
        QCOMPARE(m_editor->Updater()->interval(), 50);
        QTest::keyPress(text(), Qt::Key_Right);
        QVERIFY(m_editor->Updater()->isActive());
        QTest::keyRelease(text(), Qt::Key_Right);
        QVERIFY(!m_editor->Updater()->isActive());
    }

    void closing_data()
    {
        QTest::addColumn<bool>("dirty");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("written");
        // mrNone marks the clean row, where no question is expected and no answer is queued.
        QTest::newRow("clean: no question") << false << int(mrNone) << true << false;
        QTest::newRow("Cancel keeps it open") << true << int(mrCancel) << false << false;
        QTest::newRow("No discards") << true << int(mrNo) << true << false;
        QTest::newRow("Yes saves first") << true << int(mrYes) << true << true;
    }

    void closing()
    {
        QFETCH(bool, dirty);
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(bool, written);
        open("eula.txt");
        const QByteArray before = read("eula.txt");
        if (dirty)
            text()->appendPlainText("# mine");
        // Queues an answer only where a question is expected, so no answer is left over.
        if (answer != mrNone)
            MessageBox::setNextAnswer(TModalResult(answer));
        QTest::keyClick(text(), Qt::Key_W, Qt::ControlModifier);
        // Gives the event loop time to handle Ctrl+W; flushing deferred deletes then makes a
        // closed window's QPointer null.
        QTest::qWait(20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(m_editor.isNull(), closed);
        QCOMPARE(MessageBox::history().size(), dirty ? 1 : 0);
        if (dirty) {
            QCOMPARE(MessageBox::history().first().title, QString("Unsaved changes"));
            QCOMPARE(MessageBox::history().first().buttons, TDialogButtons::YesNoCancel);
        }
        // The file changes only when Yes saves before closing; No and Cancel leave the host's
        // bytes alone.
        QCOMPARE(read("eula.txt") != before, written);
    }

    void reloadAsksFirst()
    {
        open("eula.txt");
        const QString original = text()->toPlainText();
        text()->appendPlainText("# mine");
        // Cancel keeps the edit; No then reloads the host's text and disables Save.
        MessageBox::setNextAnswer(mrCancel);
        m_editor->ReloadButton()->click();
        QVERIFY(text()->toPlainText().endsWith("# mine"));
        QCOMPARE(MessageBox::history().last().text,
                 QString("\"eula.txt\" has changes that are not saved. Save them before reloading the file? No "
                         "discards them."));
        MessageBox::setNextAnswer(mrNo);
        m_editor->ReloadButton()->click();
        QCOMPARE(text()->toPlainText(), original);
        QVERIFY(!m_editor->SaveButton()->isEnabled());
    }

    void saveFailureStaysDirty()
    {
        open("eula.txt");
        text()->appendPlainText("# mine");
        // With write permission removed from the folder, the save fails and shows "Save Error".
        QCOMPARE(m_host.shell("chmod a-w ~/Servers/lobby"), 0);
        m_editor->SaveButton()->click();
        // Permission is restored straight after the click, before any check can fail, so later
        // tests and the second save can write.
        m_host.shell("chmod u+w ~/Servers/lobby");
        QCOMPARE(MessageBox::history().last().title, QString("Save Error"));
        QVERIFY(m_editor->Dirty());
        QVERIFY(m_editor->SaveButton()->isEnabled());
        m_editor->SaveButton()->click();
        QVERIFY(!m_editor->Dirty());
        QVERIFY(read("eula.txt").endsWith("# mine"));
    }

    void changedOnTheHostAsks()
    {
        open("eula.txt");
        // The host file is replaced after the window loaded it, so the save first asks whether to
        // replace it.
        QCOMPARE(m_host.shell("echo 'eula=false' > ~/Servers/lobby/eula.txt"), 0);
        text()->appendPlainText("# mine");
        // No keeps the host's version and leaves the edit unsaved; a second save answered Yes then
        // writes it.
        MessageBox::setNextAnswer(mrNo);
        m_editor->SaveButton()->click();
        QCOMPARE(MessageBox::history().last().title, QString("File changed on the host"));
        QCOMPARE(read("eula.txt"), QByteArray("eula=false\n"));
        QVERIFY(m_editor->Dirty());
        MessageBox::setNextAnswer(mrYes);
        m_editor->SaveButton()->click();
        QVERIFY(read("eula.txt").endsWith("# mine"));
        QVERIFY(!m_editor->Dirty());
    }

    void colours_data()
    {
        // Each row gives the file name, content, zero-based block and column, and expected colour.
        // Null content uses the file already in the reset tree. E.g. in the JSON line `  "name":
        // "Alex",`, column 3 is the "n" of the key and column 12 the "l" of "Alex".
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("properties key") << "server.properties" << QByteArray() << 2 << 1
                                        << EditorHighlighter::KeyColor();
        QTest::newRow("properties comment")
            << "server.properties" << QByteArray() << 0 << 3 << EditorHighlighter::CommentColor();
        QTest::newRow("json key") << "ops.json" << QByteArray("{\n  \"name\": \"Alex\",\n  \"level\": 4\n}") << 1 << 3
                                  << EditorHighlighter::KeyColor();
        QTest::newRow("json string") << "ops.json" << QByteArray("{\n  \"name\": \"Alex\",\n  \"level\": 4\n}") << 1
                                     << 12 << EditorHighlighter::StringColor();
        QTest::newRow("json number") << "ops.json" << QByteArray("{\n  \"name\": \"Alex\",\n  \"level\": 4\n}") << 2
                                     << 11 << EditorHighlighter::NumberColor();
        QTest::newRow("yaml key") << "config.yml" << QByteArray("settings:\n  debug: false # off\n") << 1 << 3
                                  << EditorHighlighter::KeyColor();
        QTest::newRow("yaml comment") << "config.yml" << QByteArray("settings:\n  debug: false # off\n") << 1 << 17
                                      << EditorHighlighter::CommentColor();
        // In `echo "$HOME" $1`, column 13 is the "$" of the bare $1. Column 7 is the "H" of $HOME
        // inside quotes, and that takes the string colour.
        QTest::newRow("shell variable") << "start.sh" << QByteArray("#!/bin/sh\necho \"$HOME\" $1\n") << 1 << 13
                                        << EditorHighlighter::VariableColor();
        QTest::newRow("shell string") << "start.sh" << QByteArray("#!/bin/sh\necho \"$HOME\" $1\n") << 1 << 7
                                      << EditorHighlighter::StringColor();
        QTest::newRow("ini section") << "bukkit.cfg" << QByteArray("[settings]\nspawn-limit=70\n") << 0 << 2
                                     << EditorHighlighter::SectionColor();
        // In "format = 15 # x", column 10 is the "5" of the number.
        QTest::newRow("toml number") << "pack.toml" << QByteArray("[pack]\nformat = 15 # x\n") << 1 << 10
                                     << EditorHighlighter::NumberColor();
    }

    void colours()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(QColor, colour);
        open(name, content);
        QCOMPARE(colourAt(line, column), colour);
    }

    void find()
    {
        open("server.properties");
        caretAt(0);
        // Ctrl+F shows the bar; Return in its field selects the next match in the text.
        QTest::keyClick(text(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(m_editor->FindBar()->isVisible());
        QLineEdit* field = m_editor->FindBar()->Field();
        QTest::keyClicks(field, "level-seed");
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(text()->textCursor().selectedText(), QString("level-seed"));
        // keyClicks appends to the field's text, so the second search is "level-seed-nothing",
        // which the file does not hold.
        QTest::keyClicks(field, "-nothing");
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(m_editor->FindBar()->findChild<QLabel*>("FindStatus")->text(), QString("Not found"));
        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(!m_editor->FindBar()->isVisible());
    }

    void screenshot()
    {
        // Runs only when the environment variable names a folder; otherwise the test is skipped.
        const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
        if (folder.isEmpty())
            QSKIP("VELMORA_SCREENSHOT_DIR is not set");
        Theme::Apply(*qApp);
        open("server.properties");
        m_editor->resize(820, 560);
        caretAt(120);
        QTest::keyClick(text(), Qt::Key_Right);
        QTest::qWait(200);
        QVERIFY(m_editor->grab().save(folder + "/text-editor-properties.png"));
        // The first window is closed before open() replaces m_editor; cleanup closes the second.
        m_editor->close();
        open("config.yml", "# Paper settings\nsettings:\n  debug: false\n  max-players: 20\n  motd: \"A # in quotes\"\n"
                           "worlds:\n  - world\n  - world_nether  # the nether\n");
        m_editor->resize(640, 300);
        QTest::keyClick(text(), Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(m_editor->FindBar()->Field(), "motd");
        QTest::keyClick(m_editor->FindBar()->Field(), Qt::Key_Return);
        QTest::qWait(200);
        QVERIFY(m_editor->grab().save(folder + "/text-editor-yaml.png"));
    }
};

QTEST_MAIN(TextEditorWindowTest)
#include "TextEditorWindowTest.moc"
