/*
 * Edits one host file through an EditorFile: LoadFile and ShowText fill a QPlainTextEdit, and
 * SaveFile writes the text back, asking first when the host copy changed in the meantime. The
 * document's modified flag is the only dirty state. It enables Save through modificationChanged,
 * and MayDropChanges reads it before a close or a reload. An event filter on the text control and
 * its viewport takes over several shortcuts (Ctrl+W, Ctrl+F, Ctrl+S and Ctrl+Backspace, the last
 * two acting on release) and turns Shift+Enter into a real line break. After each key or click it
 * refreshes the line and column through PosUpdate. While a key is held, the updater timer repeats
 * PosUpdate every UpdaterIntervalMs. Find searches from the caret and wraps round once.
 */
#include "gui/files/TextEditorWindow.h"

#include "core/files/EditorText.h"
#include "gui/files/EditorFindBar.h"
#include "gui/files/EditorHighlighter.h"
#include "gui/toolkit/ActionGuard.h"
#include "gui/toolkit/MessageBox.h"

#include <QAbstractTextDocumentLayout>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

TextEditorWindow::TextEditorWindow(RemoteFiles& files, const QString& filePath, const QString& fileName,
                                   const QString& top, QWidget* parent)
    : QWidget(parent, Qt::Window), m_file(files, filePath, top), m_fileName(fileName)
{
    setObjectName(QStringLiteral("TextEditorWindow"));
    // A closed window that accepted its close is deleted, so anything that keeps a pointer to it
    // must be able to see that it is gone.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromLatin1(Title));
    resize(820, 600);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("EditorText"));
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // With the bar always shown, the viewport width, and so the wrapping that PosUpdate counts,
    // does not change when the text grows past one screen.
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->document()->setDocumentMargin(8);
    m_text->installEventFilter(this);
    // Keys go to the text control and mouse events to its viewport, so both need the filter.
    m_text->viewport()->installEventFilter(this);
    layout->addWidget(m_text, 1);

    m_findBar = new EditorFindBar(this);
    m_findBar->hide();
    layout->addWidget(m_findBar);

    auto* status = new QWidget(this);
    status->setObjectName(QStringLiteral("EditorStatusBar"));
    auto* statusLayout = new QHBoxLayout(status);
    statusLayout->setContentsMargins(10, 6, 10, 6);
    statusLayout->setSpacing(0);
    m_nameLabel = new QLabel(status);
    m_nameLabel->setObjectName(QStringLiteral("EditorFileName"));
    m_nameLabel->setTextFormat(Qt::PlainText);
    statusLayout->addWidget(m_nameLabel);
    statusLayout->addWidget(new QLabel(QStringLiteral(", "), status));
    // A placeholder until ShowText runs PosUpdate.
    m_position = new QLabel(QStringLiteral("Ln: 0, Col: 0"), status);
    m_position->setObjectName(QStringLiteral("EditorPosition"));
    statusLayout->addWidget(m_position);
    statusLayout->addStretch(1);
    m_save = new QPushButton(QStringLiteral("Save"), status);
    m_save->setObjectName(QStringLiteral("SaveButton"));
    // Save is enabled only by the document's modified flag, which is wired up below.
    m_save->setEnabled(false);
    m_save->setFocusPolicy(Qt::NoFocus);
    statusLayout->addWidget(m_save);
    statusLayout->addSpacing(6);
    m_reload = new QPushButton(QStringLiteral("Reload File"), status);
    m_reload->setObjectName(QStringLiteral("ReloadButton"));
    m_reload->setFocusPolicy(Qt::NoFocus);
    statusLayout->addWidget(m_reload);
    layout->addWidget(status);

    m_updater = new QTimer(this);
    m_updater->setObjectName(QStringLiteral("Updater"));
    m_updater->setInterval(UpdaterIntervalMs);
    connect(m_updater, &QTimer::timeout, this, &TextEditorWindow::PosUpdate);

    // The highlighting rules are chosen from the file name alone.
    m_highlighter = new EditorHighlighter(m_text->document(), EditorHighlighter::ForFileName(fileName));

    connect(m_text->document(), &QTextDocument::modificationChanged, m_save, &QPushButton::setEnabled);
    connect(m_text, &QPlainTextEdit::cursorPositionChanged, this, &TextEditorWindow::PosUpdate);
    connect(m_save, &QPushButton::clicked, this, &TextEditorWindow::OnSave);
    connect(m_reload, &QPushButton::clicked, this, &TextEditorWindow::OnReload);
    connect(m_findBar, &EditorFindBar::findRequested, this, &TextEditorWindow::Find);
    // Closing the find bar gives the keyboard back to the text.
    connect(m_findBar, &EditorFindBar::closed, m_text, [this] { m_text->setFocus(); });
}

TextEditorWindow::~TextEditorWindow() = default;

// A null window leaves the position unchanged. For example, a frame centred at (500, 400) with
// this window at 820x600 puts its top-left corner at (90, 100).
void TextEditorWindow::CentreOn(QWidget* window)
{
    if (!window)
        return;
    const QRect frame = window->frameGeometry();
    move(frame.center() - QPoint(width() / 2, height() / 2));
}

// ---- Loading and saving ----

void TextEditorWindow::ShowText(const QString& fileText)
{
    m_nameLabel->setText(m_fileName);
    m_text->setPlainText(EditorText::ForDisplay(fileText));
    // After the text is set, so that loading does not count as a change.
    m_text->document()->setModified(false);
    // Also set directly, because modificationChanged fires only when the flag actually changes.
    m_save->setEnabled(false);
    PosUpdate();
}

Result<TEditorLoad> TextEditorWindow::LoadFile()
{
    const Result<TEditorLoad> loaded = m_file.Load();
    // Only Text content replaces what is shown; TooLarge and Binary leave the window as it was.
    // The result goes back to the caller without being reported.
    if (loaded.ok() && loaded.value().Content == TEditorLoad::Text)
        ShowText(loaded.value().File.Text);
    return loaded;
}

void TextEditorWindow::OpenCreated()
{
    // Marks the file as just created before showing empty text. Nothing is read from the host.
    m_file.SetCreated();
    ShowText(QString());
}

bool TextEditorWindow::SaveFile()
{
    // The text control's own separators become line feeds; no carriage return is written.
    QString text = m_text->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text = EditorText::ForSave(text);

    Result<> saved = m_file.Save(text);
    // On a conflict the user chooses. Anything but Yes returns false without reporting, and the
    // text stays modified. Yes saves again with the second argument set to true.
    if (saved.conflict()) {
        const QString question =
            QStringLiteral("\"%1\" was changed on the host since it was loaded. Replace it with the text in the "
                           "editor?")
                .arg(m_fileName);
        if (ShowDialog(QString::fromLatin1(ChangedTitle), question, TDialogKind::Warning, TDialogButtons::YesNo) !=
            mrYes)
            return false;
        saved = m_file.Save(text, true);
    }
    ActionGuard::Report(saved);
    if (!saved.ok())
        return false;
    // The modified flag is cleared only after a save that succeeded.
    m_text->document()->setModified(false);
    m_save->setEnabled(false);
    return true;
}

bool TextEditorWindow::Dirty() const
{
    return m_text->document()->isModified();
}

bool TextEditorWindow::MayDropChanges(const QString& what)
{
    // A clean document needs no question.
    if (!Dirty())
        return true;
    const QString question =
        QStringLiteral("\"%1\" has changes that are not saved. Save them before %2? No discards them.")
            .arg(m_fileName, what);
    switch (
        ShowDialog(QString::fromLatin1(UnsavedTitle), question, TDialogKind::Question, TDialogButtons::YesNoCancel)) {
    case mrYes: {
        bool saved = false;
        // saved stays false unless SaveFile returns true, so a declined or failed save stops the
        // close or the reload.
        ActionGuard::Run([&] { saved = SaveFile(); });
        return saved;
    }
    case mrNo:
        return true;
    // Cancel, or dismissing the box, means the caller does not go on.
    default:
        return false;
    }
}

void TextEditorWindow::OnSave()
{
    // This guard makes Ctrl+S on an unchanged document do nothing.
    if (!m_save->isEnabled())
        return;
    ActionGuard::Run([this] { SaveFile(); });
}

void TextEditorWindow::OnReload()
{
    if (!MayDropChanges(QStringLiteral("reloading the file")))
        return;
    ActionGuard::Run([this] {
        const Result<TEditorLoad> loaded = LoadFile();
        ActionGuard::Report(loaded);
        // When the file is no longer text, LoadFile shows nothing new, so the editor keeps its
        // previous text and modified flag and only this notice appears.
        if (loaded.ok() && loaded.value().Content != TEditorLoad::Text)
            ShowDialog(QString::fromLatin1(Title),
                       QStringLiteral("\"%1\" can no longer be edited here: it is too large or not a text file.")
                           .arg(m_fileName),
                       TDialogKind::Information);
    });
}

void TextEditorWindow::closeEvent(QCloseEvent* event)
{
    if (!MayDropChanges(QStringLiteral("closing"))) {
        // The window stays open, and its text and timer stay as they are.
        event->ignore();
        return;
    }
    m_updater->stop();
    event->accept();
}

// ---- Position text ----

QString TextEditorWindow::PosText() const
{
    return m_position->text();
}

// The line number counts displayed lines, not blocks, and the column is measured from the start of
// the displayed line. For example, a first block wrapped over 3 lines, then a one-line block, then
// the caret 5 characters into the third block's first line gives 3 + 1 + 0 and shows "Ln: 5, Col:
// 6".
void TextEditorWindow::PosUpdate()
{
    // Displayed lines: a block wrapped over several lines counts each of them.
    const QTextCursor cursor = m_text->textCursor();
    const QTextBlock current = cursor.block();
    QAbstractTextDocumentLayout* layout = m_text->document()->documentLayout();
    int line = 0;
    for (QTextBlock block = m_text->document()->begin(); block.isValid() && block != current; block = block.next()) {
        layout->blockBoundingRect(block); // lays the block out if it was not yet
        // Without a layout the block counts as one line; qMax makes an empty layout count as one
        // line too.
        line += qMax(1, block.layout() ? block.layout()->lineCount() : 1);
    }
    layout->blockBoundingRect(current);
    const int inBlock = cursor.positionInBlock();
    int column = inBlock;
    // Without a layout for the current block, the column stays the offset in the block and the
    // line stays at the block's start.
    if (QTextLayout* blockLayout = current.layout()) {
        const QTextLine textLine = blockLayout->lineForTextPosition(inBlock);
        if (textLine.isValid()) {
            line += textLine.lineNumber();
            column = inBlock - textLine.textStart();
        }
    }
    m_position->setText(QStringLiteral("Ln: %1, Col: %2").arg(QString::number(line + 1), QString::number(column + 1)));
}

// ---- Keys ----

void TextEditorWindow::DeleteWordBefore()
{
    QTextCursor cursor = m_text->textCursor();
    // A selection is removed just as plain Backspace would remove it.
    if (cursor.hasSelection()) {
        cursor.removeSelectedText();
        return;
    }
    // The rule counts over the text with "\n" for each line break.
    const int caret = cursor.position();
    QTextCursor before(m_text->document());
    before.setPosition(0);
    before.setPosition(caret, QTextCursor::KeepAnchor);
    // selectedText marks block breaks with ParagraphSeparator. Swapping each one for "\n" keeps
    // the length unchanged, so the caret offset still indexes this text.
    QString text = before.selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    const int start = EditorText::WordDeleteStart(text, caret);
    // No earlier start means nothing to delete, for example with the caret at 0.
    if (start >= caret)
        return;
    cursor.setPosition(start);
    cursor.setPosition(caret, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // Puts the caret where the deleted word began.
    m_text->setTextCursor(cursor);
}

bool TextEditorWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_text->viewport()) {
        // The zero-delay call runs after the control has moved the caret, so the new position is
        // read.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove)
            QTimer::singleShot(0, this, &TextEditorWindow::PosUpdate);
        return QWidget::eventFilter(watched, event);
    }
    if (watched != m_text)
        return QWidget::eventFilter(watched, event);

    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is dropped so that keypad keys compare like the main keys.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        // Each press (re)starts the timer, so held keys keep the position current between repeats.
        m_updater->start();
        if (key->key() == Qt::Key_W && modifiers == Qt::ControlModifier) {
            // Deferred so the window is not closed, and with WA_DeleteOnClose deleted, while this
            // filter is still running.
            QTimer::singleShot(0, this, &QWidget::close);
            return true;
        }
        if (key->key() == Qt::Key_F && modifiers == Qt::ControlModifier) {
            OpenFind();
            return true;
        }
        // Done on release; the control's own word deletion and save shortcut must not run.
        if (key->key() == Qt::Key_Backspace && modifiers == Qt::ControlModifier)
            return true;
        // Any press with Ctrl held and S is swallowed, such as Ctrl+Shift+S. Only a release with
        // Ctrl alone saves, below.
        if (key->key() == Qt::Key_S && (modifiers & Qt::ControlModifier))
            return true;
        // A soft line break would be saved as a character of its own: a line break is a line break.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (modifiers & Qt::ShiftModifier)) {
            // Inserts a real block, where the control's own Shift+Enter would insert a soft break.
            m_text->textCursor().insertBlock();
            PosUpdate();
            return true;
        }
        const bool handled = QWidget::eventFilter(watched, event);
        // Zero delay, so the position is read after the control has handled the key.
        QTimer::singleShot(0, this, &TextEditorWindow::PosUpdate);
        return handled;
    }
    if (event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        // Auto-repeat sends release events too; only the real release stops the timer.
        if (!key->isAutoRepeat())
            m_updater->stop();
        PosUpdate();
        if (key->key() == Qt::Key_S && modifiers == Qt::ControlModifier) {
            OnSave();
            return true;
        }
        if (key->key() == Qt::Key_Backspace && modifiers == Qt::ControlModifier) {
            DeleteWordBefore();
            PosUpdate();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Find ----

void TextEditorWindow::OpenFind()
{
    // The find bar opens with the current selection as its text.
    m_findBar->Open(m_text->textCursor().selectedText());
}

void TextEditorWindow::Find(const QString& text, bool backward)
{
    // An empty search is ignored and the find bar's state stays as it was.
    if (text.isEmpty())
        return;
    const QTextDocument::FindFlags flags = backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    // Searches from the caret and selects the match it finds.
    bool found = m_text->find(text, flags);
    if (!found) {
        // Once round from the other end.
        const QTextCursor kept = m_text->textCursor();
        QTextCursor wrap(m_text->document());
        wrap.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
        m_text->setTextCursor(wrap);
        // The second try also finds a match lying only on the far side of the caret, for example
        // above it in a forward search.
        found = m_text->find(text, flags);
        if (!found)
            m_text->setTextCursor(kept);
    }
    m_findBar->SetFound(found);
    PosUpdate();
}
